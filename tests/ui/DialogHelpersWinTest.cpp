/*
 * Drives the dialog helpers against real windows, menus and the shell, or through seams where the
 * real call would format a drive, empty a bin or need a device event. Message boxes and the folder
 * dialog block their caller, so they run on a second thread while the test thread finds them by
 * class and caption, inspects them and posts a button. Seams are structs of callables that record
 * what they were asked and return scripted answers, so one test can walk every answer a system
 * call can give. Tests that change the current folder or the message queue restore or consume that
 * change before ending.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <chrono>
#include <thread>

#include "WindowsInfoTestUtil.h"
#include "resources/version/Version.h"
#include "ui/DialogHelpersWin.h"
#include "ui/HtmlHelp.h"
#include "ui/UiDriver.h"

using namespace witest;

namespace {

// Putting L"" before the narrow macro makes the adjacent literals join into one wide string.
const std::wstring kProduct = L"" MVT_PRODUCT;

// A STATIC window with an overlapped style serves as a visible top-level owner or parent, so no
// window class of its own is registered.
HWND MakeTopWindow(const wchar_t* caption, int x, int y, int w, int h, HWND owner = nullptr) {
    return CreateWindowExW(0, L"STATIC", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Screen coordinates, so a box and its top-level owner can be compared directly.
RECT RectOfWindow(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// Runs `show` on its own thread (a message box blocks its caller), waits for
// the box, hands it to `look`, then closes it.
void WithMessageBox(const std::wstring& caption, const std::function<void(HWND)>& showOnThread,
                    const std::function<void(HWND)>& look) {
    // The show callback gets a null handle; the callbacks here create their own owner on this
    // thread, where the box then runs its loop.
    std::thread t([&] { showOnThread(nullptr); });
    HWND box = nullptr;
    // Polls until a dialog-class window of this process carries the caption; look and the closing
    // OK run only for a box that was found.
    const bool seen = WaitFor([&] { return (box = FindOwnWindow(L"#32770", caption)) != nullptr; });
    if (seen) {
        look(box);
        // Posted rather than sent, so the box's own thread handles OK and the blocked show call
        // returns before the join.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    t.join();
    EXPECT_TRUE(seen) << "no message box captioned as expected";
}

// Builds a device-change payload; bit 0 of the unit mask is drive A, bit 1 drive B, and so on.
DEV_BROADCAST_VOLUME VolumeEvent(DWORD mask, DWORD type = DBT_DEVTYP_VOLUME) {
    DEV_BROADCAST_VOLUME v = {};
    v.dbcv_size = sizeof(v);
    v.dbcv_devicetype = type;
    v.dbcv_unitmask = mask;
    return v;
}

}  // namespace

TEST(CenteredMessageBox, CentresOnItsOwnerWithTheProductCaption) {
    const struct {
        int x, y, w, h;
        bool centred;
    } owners[] = {{300, 200, 640, 480, true}, {0, 0, 120, 90, false}};
    for (const auto& o : owners) {
        SCOPED_TRACE(o.x);
        RECT ownerRect{}, boxRect{};
        int result = 0;
        WithMessageBox(
            kProduct,
            [&](HWND) {
                // The owner is made on the box's thread, since a window belongs to the thread that
                // creates it.
                HWND owner = MakeTopWindow(L"owner", o.x, o.y, o.w, o.h);
                ownerRect = RectOfWindow(owner);
                result = CenteredMessageBox(owner, L"The file does not exist.", kProduct, MB_OK | MB_ICONINFORMATION);
                DestroyWindow(owner);
            },
            [&](HWND box) { boxRect = RectOfWindow(box); });
        EXPECT_EQ(result, IDOK);
        if (o.centred) {
            // Centre points are compared within a pixel, as halving an odd width can round either
            // way.
            EXPECT_NEAR((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
            EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
        } else {
            // Centring would push it against the corner; it keeps its distance.
            EXPECT_EQ(boxRect.left, 60);
            EXPECT_EQ(boxRect.top, 60);
        }
    }
}

TEST(ShowHelpOrInfo, KoreanShowsAMessageBoxCaptionedInfo) {
    cHtmlHelp help;
    std::wstring text;
    // Both calls are expected to show a box captioned Info; for the first, the tip text is looked
    // for among the box's child controls.
    WithMessageBox(
        L"Info", [&](HWND) { ShowHelpOrInfo(&help, true, nullptr, L"Tip 279", -1, -1); },
        [&](HWND box) {
            // Walks the box's child windows to find one whose text is the tip.
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (WindowText(c) == L"Tip 279") text = L"Tip 279";
        });
    EXPECT_EQ(text, L"Tip 279");
    // Without a help control at all, the same.
    WithMessageBox(L"Info", [&](HWND) { ShowHelpOrInfo(nullptr, false, nullptr, L"Tip", 10, 10); }, [](HWND) {});
}

TEST(CenterWindow, OverAParentInTheCornerStaysOnScreen) {
    HWND parent = MakeTopWindow(L"parent", 0, 0, 100, 80);
    HWND w = MakeTopWindow(L"child", 500, 500, 400, 300, parent);
    CenterWindow(w);
    RECT r = RectOfWindow(w);
    // Centring 400x300 over a 100x80 parent at the origin would go off screen to the top left; the
    // test expects 10,10 and an unchanged width.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 400);

    MoveWindow(parent, 100, 100, 800, 600, FALSE);
    CenterWindow(w);
    r = RectOfWindow(w);
    // Horizontally: the parent's centre is 100 + 800/2 = 500, less half of 400 gives 300.
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 262);
    DestroyWindow(w);
    DestroyWindow(parent);
}

TEST(IsOwnDriveRemoved, SyntheticDeviceChangeEvents) {
    // Bit n of the unit mask is the drive n letters after A, so E is bit 4 and F bit 5.
    constexpr DWORD E = 1u << 4, F = 1u << 5;
    DEV_BROADCAST_VOLUME v = VolumeEvent(E | F);
    // data points at v, so each later assignment to v changes what the following calls read.
    const LPARAM data = reinterpret_cast<LPARAM>(&v);
    EXPECT_TRUE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data, L"E:"));  // with a higher drive
    EXPECT_TRUE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data, L"F:"));
    v = VolumeEvent(E);
    // A full path in lower case is accepted; only its drive letter is compared.
    EXPECT_TRUE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data, L"e:\\apps\\mvt.exe"));  // alone
    v = VolumeEvent(F);
    EXPECT_FALSE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data, L"E:"));  // without it
    v = VolumeEvent(E);
    // Only a completed removal counts: an arrival, a null payload and a non-volume device type all
    // give false.
    EXPECT_FALSE(IsOwnDriveRemoved(DBT_DEVICEARRIVAL, data, L"E:"));
    EXPECT_FALSE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, 0, L"E:"));
    v = VolumeEvent(E, DBT_DEVTYP_PORT);
    EXPECT_FALSE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data, L"E:"));

    // The drive of the running program.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t letter = DriveLetterOf(self);
    ASSERT_NE(letter, 0);
    // The shift counts from L'A', so the letter is taken to be upper case.
    const DWORD own = 1u << (letter - L'A');
    v = VolumeEvent(own | 1u);
    // Without a path argument, the running program's own drive is the one compared.
    EXPECT_TRUE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data));
    // Every drive except the program's: no match.
    v = VolumeEvent(~own);
    EXPECT_FALSE(IsOwnDriveRemoved(DBT_DEVICEREMOVECOMPLETE, data));
}

TEST(SetMenuItemMark, DefaultItemAndRightJustified) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, L"Open");
    AppendMenuW(menu, MF_STRING, 101, L"Help");
    // With -1 the test expects position 0 to be the default item.
    SetMenuItemMark(menu, -1);
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u);
    // Mark 2 is checked on the item at position 1: right-justified, not the default, its text
    // unchanged.
    SetMenuItemMark(menu, 2);
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    wchar_t text[32] = {};
    mi.dwTypeData = text;
    mi.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &mi));
    EXPECT_TRUE(mi.fType & MFT_RIGHTJUSTIFY);
    EXPECT_FALSE(mi.fState & MFS_DEFAULT);
    EXPECT_STREQ(text, L"Help");
    SetMenuItemMark(menu, 0);
    SetMenuItemMark(menu, 9);  // no such item: nothing happens
    DestroyMenu(menu);
}

TEST(FormatDrive, GoesThroughTheSeamWithTheRightDriveAndOption) {
    using platform::Ending;
    struct Call {
        UINT drive = 0, id = 0, options = 0;
        int count = 0;
    } call;
    std::wstring askedRoot;
    UINT type = DRIVE_REMOVABLE;
    DWORD answer = 0;
    FormatDriveSeam seam;
    // Comma operator: records the root asked for, then returns the scripted type.
    seam.driveType = [&](const std::wstring& root) { return askedRoot = root, type; };
    seam.formatDialog = [&](HWND, UINT d, UINT id, UINT opt) -> DWORD {
        // Each dialog call overwrites the recorded arguments and bumps the count, so later checks
        // see the last call and the total.
        call = {d, id, opt, call.count + 1};
        return answer;
    };
    EXPECT_EQ(FormatDrive(nullptr, 'E', 2, true, &seam).Is(), Ending::Done);
    EXPECT_EQ(askedRoot, L"E:\\");
    // E becomes 'E' - 'A' = 4, the zero-based drive number the dialog takes.
    EXPECT_EQ(call.drive, 4u);
    EXPECT_EQ(call.id, static_cast<UINT>(SHFMT_ID_DEFAULT));
    EXPECT_EQ(call.options, 1u);

    // DRIVE_UNKNOWN, DRIVE_REMOTE, DRIVE_CDROM and DRIVE_RAMDISK are refused before the dialog, so
    // the count stays at 1 from the first call.
    for (UINT refusedType : {0u, 4u, 5u, 6u}) {
        type = refusedType;
        const platform::Outcome refused = FormatDrive(nullptr, 'E', 0, false, &seam);
        EXPECT_EQ(refused.Is(), Ending::Refused) << refusedType;
        EXPECT_EQ(refused.Path(), L"E:\\");
    }
    EXPECT_EQ(call.count, 1);

    // What the dialog answers: the id of the format it made, or its own
    // three values.
    type = DRIVE_REMOVABLE;
    const struct {
        DWORD answer;
        Ending ending;
    } answers[] = {
        {0x1234, Ending::Done},
        {static_cast<DWORD>(SHFMT_CANCEL), Ending::Cancelled},
        {static_cast<DWORD>(SHFMT_ERROR), Ending::Failed},
        {static_cast<DWORD>(SHFMT_NOFORMAT), Ending::Failed},
    };
    for (const auto& a : answers) {
        answer = a.answer;
        const platform::Outcome ended = FormatDrive(nullptr, 'F', 0, false, &seam);
        EXPECT_EQ(ended.Is(), a.ending) << a.answer;
        if (a.ending == Ending::Failed) {
            EXPECT_EQ(ended.Path(), L"F:\\");
        }
    }
    // The one earlier call plus the four answers gives 5.
    EXPECT_EQ(call.count, 5);

    // No letter: drive A without a type test; a letter out of range: A, tested.
    answer = 0;
    askedRoot.clear();
    // Letter 0 skips the type query, so askedRoot stays empty and drive 0 is passed.
    EXPECT_TRUE(FormatDrive(nullptr, 0, 0, false, &seam).Ok());
    EXPECT_EQ(askedRoot, L"");
    EXPECT_EQ(call.drive, 0u);
    type = DRIVE_FIXED;
    EXPECT_TRUE(FormatDrive(nullptr, 'e', 1, false, &seam).Ok());
    EXPECT_EQ(askedRoot, L"A:\\");
    EXPECT_EQ(call.count, 7);
}

TEST(EmptyRecycleBin, EmptiesOnlyABinWithItems) {
    long long items = 0;
    HRESULT queryResult = S_OK;
    int empties = 0;
    DWORD flags = 0;
    std::wstring root;
    RecycleBinSeam seam;
    seam.query = [&](const wchar_t* r, SHQUERYRBINFO* info) {
        root = r;
        info->i64NumItems = items;
        return queryResult;
    };
    seam.empty = [&](HWND, const wchar_t*, DWORD f) {
        ++empties;
        flags = f;
        return S_OK;
    };
    // Zero items: the bin is queried for the given root but not emptied.
    EmptyRecycleBin(nullptr, L"R:\\", &seam);
    EXPECT_EQ(root, L"R:\\");
    EXPECT_EQ(empties, 0);
    items = 3;
    EmptyRecycleBin(nullptr, L"R:\\", &seam);
    EXPECT_EQ(empties, 1);
    // Emptying asks for neither a confirmation nor a sound.
    EXPECT_EQ(flags, static_cast<DWORD>(SHERB_NOCONFIRMATION | SHERB_NOSOUND));
    queryResult = E_FAIL;
    // A failed query empties nothing, even though the item count from the last run is still 3.
    EmptyRecycleBin(nullptr, L"R:\\", &seam);
    EXPECT_EQ(empties, 1);
}

TEST(ShellExecuteVerb, PassesLongParametersWholeAndRefusesLongPaths) {
    TempDir dir;
    const std::wstring probe = ProgramFolder() + L"\\settings_probe_mvt.exe";
    const std::wstring out = dir / L"cmdline.txt";
    // 2000 characters of parameters; the probe writes its command line to the file named first,
    // and the wait looks for the whole tail there.
    const std::wstring tail(2000, L'p');
    ASSERT_TRUE(ShellExecuteVerb(nullptr, L"open", probe, L"\"" + out + L"\" " + tail, dir.path, SW_HIDE).Ok());
    std::wstring line;
    EXPECT_TRUE(WaitFor([&] { return (line = ReadWide(out)).find(tail) != std::wstring::npos; }));

    // 3 + 260 + 4 = 267 characters, past MAX_PATH; the second case has a 263-character folder
    // instead.
    const std::wstring longPath = L"C:\\" + std::wstring(260, L'x') + L".exe";
    const struct {
        std::wstring verb, file, folder;
    } tooLong[] = {{L"open", longPath, L""}, {L"", probe, L"C:\\" + std::wstring(260, L'd')}};
    for (const auto& c : tooLong) {
        const platform::Outcome refused = ShellExecuteVerb(nullptr, c.verb, c.file, L"", c.folder, SW_HIDE);
        EXPECT_EQ(refused.Is(), platform::Ending::Failed);
        EXPECT_EQ(refused.System(), platform::SystemError(ERROR_FILENAME_EXCED_RANGE));
        // The outcome names the file even when the folder was the long part.
        EXPECT_EQ(refused.Path(), c.file);
    }
}

TEST(StartSuiteProgram, StartsWithTheParametersWholeOrSaysWhyNot) {
    TempDir dir;
    const std::wstring probe = ProgramFolder() + L"\\settings_probe_mvt.exe";
    const std::wstring out = dir / L"cmdline.txt";
    const std::wstring tail(2000, L'q');
    EXPECT_TRUE(StartSuiteProgram(probe, L"\"" + out + L"\" " + tail, dir.path).Ok());
    EXPECT_TRUE(WaitFor([&] { return ReadWide(out).find(tail) != std::wstring::npos; }));

    // A program that is not there: the system's reason and the file, for
    // the caller's message.
    const std::wstring missing = dir / L"gone.exe";
    const platform::Outcome failed = StartSuiteProgram(missing, L"", dir.path);
    EXPECT_EQ(failed.Is(), platform::Ending::Failed);
    EXPECT_EQ(failed.System(), platform::SystemError(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(failed.Path(), missing);
    EXPECT_EQ(failed.Shown(), 0);
}

TEST(ListExeFiles, ProgramFilesOnlyAndTheQuitRequestSurvives) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"a.exe", AsBytes("MZ")));
    ASSERT_TRUE(WriteBytes(dir / L"B.EXE", AsBytes("MZ")));
    ASSERT_TRUE(WriteBytes(dir / L"notes.txt", AsBytes("x")));
    // A folder whose name ends in .exe must not be listed.
    ASSERT_TRUE(CreateDirectoryW((dir / L"folder.exe").c_str(), nullptr));
    std::vector<std::wstring> list;
    // The quit message is posted before listing; the peek afterwards shows the listing left it in
    // the queue with its code 7.
    PostQuitMessage(7);
    const platform::Outcome listed = ListExeFiles(dir.path, list);
    EXPECT_TRUE(listed.Ok());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // Sorted by code unit, so upper-case B.EXE comes before a.exe.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::wstring>{dir / L"B.EXE", dir / L"a.exe"}));

    TempDir empty;
    list.clear();
    const platform::Outcome none = ListExeFiles(empty.path, list);
    EXPECT_TRUE(none.Ok());
    EXPECT_TRUE(list.empty());
}

// A listing that stops part-way, at its first further entry or later, is
// a failure with its reason and folder, and adds nothing: a caller that
// took part of the files for all of them would miss the rest. A stop
// that says "no more files" is the end.
TEST(ListExeFiles, AListingThatStopsPartWayFailsAndAddsNothing) {
    TempDir dir;
    for (const wchar_t* name : {L"a.exe", L"b.exe", L"c.exe"}) ASSERT_TRUE(WriteBytes(dir / name, AsBytes("MZ")));
    const struct {
        std::size_t at;
        DWORD error;
        bool fails;
    } kCases[] = {{1, ERROR_DEV_NOT_EXIST, true}, {2, ERROR_NOT_READY, true}, {2, ERROR_NO_MORE_FILES, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.error);
        std::vector<std::wstring> patterns;
        // The stop callback sees the search pattern and how many entries were read so far, and
        // returns a system error to cut the listing there or 0 to go on.
        const platform::ListingStop stop = [&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
            patterns.push_back(pattern);
            return read == c.at ? c.error : 0;
        };
        // Starting with one entry shows that a failed listing adds nothing and a finished one
        // appends.
        std::vector<std::wstring> list{L"kept"};
        const platform::Outcome listed = ListExeFiles(dir.path, list, &stop);
        ASSERT_FALSE(patterns.empty());
        EXPECT_EQ(patterns[0], dir / L"*.exe");
        if (c.fails) {
            EXPECT_EQ(listed.Is(), platform::Ending::Failed);
            EXPECT_EQ(listed.System().code, c.error);
            EXPECT_EQ(listed.Path(), dir / L"");
            EXPECT_EQ(list, std::vector<std::wstring>{L"kept"});
        } else {
            EXPECT_TRUE(listed.Ok());
            // ERROR_NO_MORE_FILES at read 2 ends the listing normally: kept plus two files gives
            // 3.
            EXPECT_EQ(list.size(), 1 + c.at);
            EXPECT_EQ(list.size(), c.at + 1);
        }
    }
}

TEST(ChangeToDrive, MakesTheDriveCurrent) {
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
    // An empty path leaves the current folder as it was.
    ChangeToDrive(L"");
    wchar_t now[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_STREQ(now, L"C:\\windows");
    // Any path on the drive will do: only its drive becomes current, checked by letter.
    ChangeToDrive(std::wstring(1, before[0]) + L":\\somewhere");
    GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_EQ(DriveLetterOf(now), DriveLetterOf(before));
    // Puts back the folder the process started the test with.
    SetCurrentDirectoryW(before);
}

TEST(DialogHelpers, FontsIconsTimestampAndVisibility) {
    HFONT bold = CreateBoldFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    ASSERT_NE(bold, nullptr);
    LOGFONTW lf = {};
    GetObjectW(bold, sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    DeleteObject(bold);

    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    // On a fresh list the test expects the folder's icon at index 1 and notepad's at index 2.
    EXPECT_EQ(PathSmallIcon(L"C:\\windows", images), 1);
    EXPECT_EQ(PathSmallIcon(L"C:\\windows\\notepad.exe", images), 2);
    ImageList_Destroy(images);

    const std::wstring ts = TimestampText();
    // Fifteen characters: eight digits, an underscore, six digits; only the shape is checked.
    ASSERT_EQ(ts.size(), 15u);
    EXPECT_EQ(ts[8], L'_');
    EXPECT_EQ(ts.find_first_not_of(L"0123456789_"), std::wstring::npos);

    HWND hidden = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A window not yet shown gives null; after SW_SHOWNOACTIVATE it gives itself back.
    EXPECT_EQ(VisibleWindowOrZero(hidden), nullptr);
    ShowWindow(hidden, SW_SHOWNOACTIVATE);
    EXPECT_EQ(VisibleWindowOrZero(hidden), hidden);
    DestroyWindow(hidden);
}

TEST(FitControlToText, LongerTextGivesAWiderControl) {
    HWND parent = MakeTopWindow(L"fit", 50, 50, 600, 200);
    HWND label = CreateWindowExW(0, L"STATIC", L"Key", WS_CHILD | WS_VISIBLE, 5, 5, 300, 30, parent,
                                 reinterpret_cast<HMENU>(8013), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The returned width is the one given to the control found by id 8013 under the parent.
    const int narrow = FitControlToText(parent, 8013, false);
    RECT r{};
    GetWindowRect(label, &r);
    EXPECT_EQ(r.right - r.left, narrow);
    SetWindowTextW(label, L"Key length of the passphrase");
    const int wide = FitControlToText(parent, 8013, false);
    EXPECT_GT(wide, narrow);
    // With the third argument true, only a positive width is checked.
    EXPECT_GT(FitControlToText(parent, 8013, true), 0);
    DestroyWindow(parent);
}

// A picture fills its slot at any DPI: a slot of 48 pixels (21 x 20 units
// at 144 DPI) gets the 48-pixel icon, centred, not the 32-pixel one in its
// corner; a slot one pixel off a carried size takes that size.
TEST(SetSlotIcon, LoadsTheSlotsSizeCentred) {
    const struct {
        RECT slot;
        int size;
    } cases[] = {{{10, 10, 60, 59}, 48}, {{10, 10, 110, 70}, 60}, {{4, 6, 35, 38}, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        HWND parent = MakeTopWindow(L"slot", 50, 50, 300, 200);
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, c.slot.left, c.slot.top,
                        c.slot.right - c.slot.left, c.slot.bottom - c.slot.top, parent,
                        reinterpret_cast<HMENU>(8014), nullptr, nullptr);
        const HICON icon = SetSlotIcon(parent, 8014, nullptr, 32512);  // IDI_APPLICATION
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        // An icon without a colour bitmap carries its width in the mask.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, c.size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        RECT r{};
        GetWindowRect(GetDlgItem(parent, 8014), &r);
        // Back to the parent's client coordinates, to compare with the slot the control was made
        // at.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.right - r.left, c.size);
        // Sums of opposite edges within a pixel: the resized control keeps the slot's centre.
        EXPECT_NEAR(r.left + r.right, c.slot.left + c.slot.right, 1);
        EXPECT_NEAR(r.top + r.bottom, c.slot.top + c.slot.bottom, 1);
        DestroyWindow(parent);
        DestroyIcon(icon);
    }
}

TEST(BrowseForFolder, GreysOutOkForARefusedFolder) {
    TempDir dir;
    const std::wstring data = dir / L"Data";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        BrowseFolderRequest request;
        // Only when refusing is the data folder marked refused; the same folder is selected in
        // both runs.
        if (refuse) request.refused.dataFolder = data;
        std::wstring chosen;
        bool result = true;
        // BrowseForFolder blocks until its dialog closes, so it runs on its own thread.
        std::thread t([&] { result = BrowseForFolder(nullptr, data, L"Choose a folder", request, chosen); });
        HWND dlg = nullptr;
        HWND ok = nullptr;
        const bool shown = WaitFor([&] {
            dlg = FindOwnWindow(L"#32770", L"");
            ok = dlg ? GetDlgItem(dlg, IDOK) : nullptr;
            return ok != nullptr;
        }, ui::kSystemDialogTimeout) && ui::SelectInFolderDialog(dlg, data);
        EXPECT_TRUE(shown);
        // When the dialog did not come up as expected, each child's text is reported to show what
        // it held.
        if (!shown && dlg) {
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                ADD_FAILURE() << "child text: " << testing::PrintToString(WindowText(c));
        }
        if (ok && refuse) {
            // Greying may follow the selection after a delay, hence the wait.
            EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(ok); }));
        } else if (ok) {
            EXPECT_TRUE(IsWindowEnabled(ok));
        }
        if (dlg) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        t.join();
        // The dialog is cancelled in both runs, so the result is false.
        EXPECT_FALSE(result);
    }
}
