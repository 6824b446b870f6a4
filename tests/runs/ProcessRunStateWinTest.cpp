// The progress dialog in this process, for what another process cannot
// reach: the program's pictures it shows, and the end request of the
// program (idle timer, removed drive) while the buttons wait for the user
// or while the run works.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CryptLoopTestUtil.h"
#include "ReportWinTestUtil.h"
#include "app/HandOverWin.h"
#include "platform/Path.h"
#include "runs/EndReportIds.h"
#include "runs/ProgressDialogIds.h"
#include "platform/UniqueHandleWin.h"
#include "settings/IniFile.h"
#include "ui/ProgramShellWin.h"
#include "ui/UiDriver.h"

using namespace looptest;

namespace {

void InitRunControls() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
}

// Waits for this process's run dialog with its Encrypt button on; d is the
// dialog found last.
bool WaitForEncrypt(HWND& d) {
    return ui::WaitUntil([&] {
        d = ui::FindTopWindow({L"#32770", L"Morvantide", GetCurrentProcessId()});
        return d && ui::FindControl(d, IDB_RUN_ENCRYPT) && IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT));
    });
}

// The handed-in run on a thread of its own, as the program runs it; done
// turns true once it has returned.
std::thread RunHandedIn(MainState& state, std::atomic<bool>& done) {
    return std::thread([&state, &done] {
        // What the run did shows in its windows and files.
        platform::Ignore(ProcessHandedInPath(state, nullptr));
        done = true;
    });
}

TEST(ProcessRunState, AWaitingDialogClosesWhenTheProgramMustEnd) {
    InitRunControls();
    Harness h;
    const std::wstring file = h.dir + L"\\wait.txt";
    WriteBytes(file, PatternBytes(100, 1));
    h.ini.I_VIEWSTATUSMB(0);
    MainState state;
    h.Bind(state.Run);
    state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);

    // What the run did shows in its windows and files.
    std::thread gui([&] { platform::Ignore(ProcessHandedInPath(state, nullptr)); });
    HWND d = nullptr;
    const bool waiting = WaitForEncrypt(d);
    EXPECT_TRUE(waiting);
    // The program's own pictures of the run and of its status, not the
    // system's application and information icons.
    const HMODULE self = GetModuleHandleW(nullptr);
    const auto shown = [&](int id) {
        return reinterpret_cast<HICON>(SendMessageW(ui::FindControl(d, id), STM_GETICON, 0, 0));
    };
    const HICON run = static_cast<HICON>(
        LoadImageW(self, MAKEINTRESOURCEW(905), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    // The status tick at the system's small-icon size (24 pixels at 144 DPI).
    const int small = GetSystemMetrics(SM_CXSMICON);
    const HICON status = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(906), IMAGE_ICON, small, small, LR_SHARED));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(shown(IDI_RUN_ICON), run);
    EXPECT_EQ(shown(IDI_RUN_STATUS), status);
    state.Dialogs.EndRequested = true;
    const bool gone = d && ui::WaitForWindowGone(d);
    if (!gone && d) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    gui.join();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(state.Run.parameterText.empty());
}

// The key line shows its whole text in both languages, "(1-fach)" at
// the end of the German one, at the session's DPI and at 144 DPI: as the
// label draws itself, the ink of its last glyph ends inside it with a
// blank column after it, and the text stays on one line. The 144-DPI
// drawing is the label's with a font made for 144 DPI, the pixel size a
// session of that DPI gives it (a test program cannot change its own
// session's DPI); the fit follows its font at the next text.
TEST(ProcessRunState, TheKeyLineShowsItsWholeTextInBothLanguages) {
    InitRunControls();
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        Harness h;
        h.texts.SetCurrentLanguage(language);
        const std::wstring file = h.dir + L"\\big.dat";
        WriteBytes(file, PatternBytes(96u << 20, 9));
        h.ini.I_VIEWSTATUSMB(0);
        h.ini.I_VIEWMSGREADY(0);
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
        MainState state;
        h.Bind(state.Run);
        state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);
        std::atomic<bool> done{false};
        std::thread gui([&] {
            // What the run did shows in its windows and files.
            platform::Ignore(ProcessHandedInPath(state, nullptr));
            done = true;
        });
        HWND d = nullptr;
        const bool waiting = WaitForEncrypt(d);
        EXPECT_TRUE(waiting);
        if (waiting) {
            EXPECT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
        }
        const HWND line = waiting ? ui::FindControl(d, IDT_RUN_KEYLINE) : nullptr;
        std::wstring text;
        const bool shown = line && ui::WaitUntil([&] {
            text = ui::GetText(line).value_or(L"");
            return IsWindowVisible(line) && text.find(L")") != std::wstring::npos;
        });
        EXPECT_TRUE(shown);
        platform::UniqueGdiObject<HFONT> font144;
        if (shown) {
            EXPECT_NE(text.find(language == 0 ? L"(1-fach)" : L"(1-pass)"), std::wstring::npos);
            LOGFONTW logical{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)), sizeof(logical), &logical);
            {
                const platform::ScopedWindowDC screen(nullptr);
                logical.lfHeight = MulDiv(logical.lfHeight, 144, GetDeviceCaps(screen.get(), LOGPIXELSY));
            }
            font144.reset(CreateFontIndirectW(&logical));
            EXPECT_TRUE(font144);
        }
        for (const bool at144 : {false, true}) {
            if (!shown || !font144) break;
            SCOPED_TRACE(at144 ? "a font made for 144 DPI" : "the session's font");
            if (at144) {
                SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(font144.get()), TRUE);
                SendMessageW(line, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
            const std::optional<ui::DrawnInk> ink = ui::DrawnInkOf(line);
            EXPECT_TRUE(ink);
            if (!ink) break;
            EXPECT_GE(ink->lastColumn, 0) << "nothing drawn";
            EXPECT_LT(ink->lastColumn, ink->width - 1) << testing::PrintToString(text) << " is cut at its end";
            // The label lies inside the dialog.
            RECT placed{}, client{};
            GetWindowRect(line, &placed);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&placed), 2);
            GetClientRect(d, &client);
            EXPECT_LE(placed.right, client.right);
            // One line: measured with the label's font, as the label breaks it.
            RECT need{0, 0, ink->width, ink->height};
            TEXTMETRICW metrics{};
            const platform::ScopedWindowDC dc(line);
            const HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
            GetTextMetricsW(dc.get(), &metrics);
            DrawTextW(dc.get(), text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            SelectObject(dc.get(), old);
            EXPECT_EQ(need.bottom - need.top, metrics.tmHeight) << "the line wrapped";
            // The label's height is the session's: the larger font is only
            // measured across.
            if (!at144) {
                EXPECT_LE(metrics.tmHeight, ink->height);
            }
        }
        state.Dialogs.CancelRequested = 1;
        // Whatever the run says as it stops is answered.
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(GetCurrentProcessId()))
                if (w != d) ui::ClickById(w, IDOK);
            return done.load();
        }, ui::Millis(60000));
        gui.join();
    }
}

// An object scan whose worker fails is told, never taken for a cancel,
// and no file is touched.
TEST(ProcessRunState, AFailedObjectScanIsToldAndTouchesNothing) {
    InitRunControls();
    Harness h;
    const std::wstring file = h.dir + L"\\scan.txt";
    WriteBytes(file, PatternBytes(100, 1));
    h.ini.I_VIEWSTATUSMB(0);
    MainState state;
    h.Bind(state.Run);
    state.Run.bound.listObjects = [](cMvtScanObjects&) { throw std::runtime_error("scan failed"); };
    state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);
    std::atomic<bool> done{false};
    std::thread gui = RunHandedIn(state, done);
    HWND box = nullptr;
    std::optional<ui::MessageBoxInfo> info;
    const bool told = ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId()))
            if ((info = ui::ReadMessageBox(w)) && info->text.find(L"Unexpected error") != std::wstring::npos) box = w;
        return box != nullptr;
    });
    EXPECT_TRUE(told);
    if (box) ui::ClickById(box, IDOK);
    if (!ui::WaitUntil([&] { return done.load(); }))
        for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    gui.join();
    EXPECT_TRUE(Exists(file));
    EXPECT_FALSE(Exists(file + L".mvt"));
    EXPECT_EQ(state.Dialogs.CancelRequested.load(), 0);
}

// A folder whose listing stops part-way: the files read before the stop
// are encrypted, the rest stays as it was, and the run ends in its report,
// which names the folder as not read to its end, never in "Data encrypted.".
TEST(ProcessRunState, AFolderListingThatStopsPartWayEndsInTheReportNotAsDone) {
    InitRunControls();
    Harness h;
    const std::wstring tree = h.dir + L"\\tree";
    ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
    std::vector<std::wstring> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(tree + L"\\f" + std::to_wstring(i) + L".txt");
        WriteBytes(files.back(), PatternBytes(100, i + 1));
    }
    h.ini.I_VIEWSTATUSMB(0);
    h.ini.I_VIEWMSGREADY(1);
    MainState state;
    h.Bind(state.Run);
    state.Run.bound.listingStop = [&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
        return UpperPath(pattern) == UpperPath(tree + L"\\*") && read == 4 ? ERROR_DEV_NOT_EXIST : 0;
    };
    state.Run.SetParameterText(L"\"" + tree + L"\"", RunOrigin::Direct);
    std::atomic<bool> done{false};
    std::thread gui = RunHandedIn(state, done);
    HWND d = nullptr;
    ASSERT_TRUE(WaitForEncrypt(d));
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    HWND report = nullptr;
    std::wstring doneBox;
    std::optional<std::vector<ui::ListViewRow>> rows;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId())) {
            if (const auto box = ui::ReadMessageBox(w); box && box->text.find(L"Data encrypted.") != std::wstring::npos) {
                doneBox = box->text;
                ui::ClickById(w, IDOK);
            }
        }
        report = reportwin::WaitFilledReport({L"#32770", L"", GetCurrentProcessId()}, ui::Millis(0));
        if (report) rows = ui::ListViewRows(ui::FindControl(report, IDC_REPORT_LIST));
        return rows.has_value() || done.load();
    }, ui::Millis(60000));
    EXPECT_EQ(doneBox, L"");
    EXPECT_TRUE(rows);
    bool heading = false, folder = false;
    for (const auto& r : rows.value_or(std::vector<ui::ListViewRow>{})) {
        if (r.cells.empty()) continue;
        heading = heading || r.cells[0] == L"Following folders could not be read completely:";
        folder = folder || UpperPath(r.cells[0]) == UpperPath(tree + L"\\");
    }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(folder);
    if (report) ui::ClickById(report, IDB_REPORT_OK);
    EXPECT_TRUE(ui::WaitUntil([&] { return done.load(); }, ui::Millis(30000)));
    gui.join();
    int encrypted = 0;
    for (int i = 0; i < 6; ++i) {
        if (Exists(files[i] + L".mvt"))
            ++encrypted;
        else
            EXPECT_EQ(ReadBytes(files[i]), PatternBytes(100, i + 1));
    }
    EXPECT_GE(encrypted, 1);  // what was read is worked on
    EXPECT_LT(encrypted, 6);
}

// While the run works, the close box asks whether to cancel. When the
// program's drive is pulled while that question is open, the question goes
// by itself (the end must not wait for an answer nobody gives), the run
// stops or completes as I_PROCESSCANCEL says, and the dialog ends only
// once the run has ended.
TEST(ProcessRunState, ARemovedDriveAnswersTheCancelQuestionAndTheDialogEndsAfterTheRun) {
    InitRunControls();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t ownDrive = static_cast<wchar_t>(towupper(self[0]));
    ASSERT_TRUE(ownDrive >= L'A' && ownDrive <= L'Z');
    for (const int processCancel : {1, 0}) {
        SCOPED_TRACE(processCancel);
        Harness h;
        const std::wstring file = h.dir + L"\\big.dat";
        const Bytes content = PatternBytes(96u << 20, 7);
        WriteBytes(file, content);
        h.ini.I_VIEWSTATUSMB(0);
        h.ini.I_VIEWMSGREADY(0);
        h.ini.I_PROCESSCANCEL(processCancel);
        MainState state;
        h.Bind(state.Run);
        state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);
        std::atomic<bool> done{false};
        std::thread gui = RunHandedIn(state, done);
        HWND d = nullptr;
        ASSERT_TRUE(WaitForEncrypt(d));
        ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
        HWND bar = ui::FindControl(d, IDC_RUN_FILEBAR);
        ASSERT_TRUE(ui::WaitUntil([&] { return bar && SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }));
        PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Encrypt");
        ASSERT_NE(box, nullptr);
        EXPECT_NE(ui::ReadMessageBox(box).value_or(ui::MessageBoxInfo{}).text.find(L"Process stopped."),
                  std::wstring::npos);
        DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << (ownDrive - L'A'), 0};
        ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
        const bool questionGone = ui::WaitForWindowGone(box);
        EXPECT_TRUE(questionGone);
        if (!questionGone) ui::ClickById(box, IDCANCEL);
        // The dialog goes once the run has ended.
        ASSERT_TRUE(ui::WaitForWindowGone(d, ui::Millis(60000)));
        EXPECT_TRUE(state.Dialogs.EndRequested);
        EXPECT_FALSE(state.Dialogs.RunInProgress);
        ASSERT_TRUE(ui::WaitUntil([&] { return done.load(); }));
        gui.join();
        if (processCancel == 1) {
            EXPECT_FALSE(Exists(file + L".mvt"));
            EXPECT_TRUE(ReadBytes(file) == content);
        } else {
            EXPECT_TRUE(Exists(file + L".mvt"));
        }
    }
}

// A run cancelled after it deleted a source unwiped on a drive whose free
// space it was to wipe (the program's USB drive; no free-space engine
// here, so the wipe cannot run): the end report names that drive although
// the run was cancelled. The report answers F1 and Enter.
TEST(ProcessRunState, ACancelledRunStillReportsTheDriveLeftUnwiped) {
    InitRunControls();
    Harness h;
    const std::wstring small = h.dir + L"\\a.txt", big = h.dir + L"\\z.dat";
    WriteBytes(small, PatternBytes(100, 1));
    WriteBytes(big, PatternBytes(96u << 20, 2));
    h.ini.I_VIEWSTATUSMB(0);
    h.ini.I_VIEWMSGREADY(0);
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    h.ini.I_ADFS(1);
    MainState state;
    h.Bind(state.Run);
    state.Run.bound.usbMode = true;
    state.Run.bound.programDrive = h.dir.substr(0, 2);
    state.Run.SetParameterText(L"\"" + small + L"\" \"" + big + L"\"", RunOrigin::Direct);
    // What the run did shows in its windows and files.
    std::thread gui([&] { platform::Ignore(ProcessHandedInPath(state, nullptr)); });
    HWND d = nullptr;
    const bool waiting = WaitForEncrypt(d);
    EXPECT_TRUE(waiting);
    if (waiting) {
        EXPECT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    }
    EXPECT_TRUE(ui::WaitUntil([&] { return !Exists(small); }, ui::Millis(30000)));
    state.Dialogs.CancelRequested = 1;
    const HWND report = reportwin::WaitFilledReport({L"#32770", L"", GetCurrentProcessId()}, ui::Millis(30000));
    const bool shown = report != nullptr;
    EXPECT_TRUE(shown);
    // The list is read once the report's thread answers: on a busy machine
    // that can take a moment after it shows.
    std::optional<std::vector<ui::ListViewRow>> rows;
    if (shown) {
        ui::WaitUntil([&] { return (rows = ui::ListViewRows(ui::FindControl(report, IDC_REPORT_LIST))).has_value(); },
                      ui::Millis(30000));
        EXPECT_TRUE(rows);
    }
    if (rows) {
        bool drive = false;
        for (const auto& r : *rows) drive = drive || (!r.cells.empty() && r.cells[0] == L"Drive " + h.dir.substr(0, 2));
        EXPECT_TRUE(drive);
        // The report's help is F1's; Enter ends it.
        HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, IDC_REPORT_LIST, nullptr, 0, {0, 0}};
        std::thread f1([&] { SendMessageW(report, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)); });
        const HWND info = ui::WaitForMessageBox(GetCurrentProcessId(), L"Info");
        EXPECT_NE(info, nullptr);
        if (info) {
            const auto box = ui::ReadMessageBox(info);
            EXPECT_TRUE(box && box->text == L"No help topic is assigned to this entry.");
            ui::ClickById(info, IDOK);
            EXPECT_TRUE(ui::WaitForWindowGone(info));
        }
        f1.join();
        PostMessageW(ui::FindControl(report, IDC_REPORT_LIST), WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_TRUE(ui::WaitForWindowGone(report));
    }
    if (!ui::WaitUntil([&] { return !ui::FindTopWindow({L"#32770", L"", GetCurrentProcessId()}); })) {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) PostMessageW(w, WM_CLOSE, 0, 0);
    }
    gui.join();
}

// The serial number of the volume in drive ("C:") as mvt.ini keeps it.
std::wstring SerialText(const std::wstring& drive) {
    DWORD serial = 0;
    EXPECT_TRUE(GetVolumeInformationW((drive + L"\\").c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    wchar_t text[10];
    swprintf(text, 10, L"%04X-%04X", static_cast<unsigned>(serial >> 16), static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

// A run whose source is deleted unwiped on a drive whose free space it was
// to wipe (the program's USB drive; no free-space engine here, so the wipe
// cannot run). mvt.ini beside the test's files; read back by Stored.
struct UnwipedRun {
    Harness h;
    MainState state;
    C_MVT_INIFILE file;
    std::wstring drive = h.dir.substr(0, 2);
    std::wstring before = drive == L"U:" ? L"V:" : L"U:";  // kept by an earlier end
    std::atomic<bool> done{false};
    std::thread gui;

    explicit UnwipedRun(const std::vector<std::wstring>& names) {
        InitRunControls();
        std::wstring selection;
        for (const std::wstring& name : names) {
            const std::wstring path = h.dir + L"\\" + name;
            WriteBytes(path, PatternBytes(name == L"z.dat" ? 96u << 20 : 100, 1));
            selection += L"\"" + path + L"\" ";
        }
        h.ini.SETCONST(L"Morvantide", -1, 6, 64);
        h.ini.I_VIEWSTATUSMB(0);
        h.ini.I_VIEWMSGREADY(0);
        h.ini.I_KILLAFTERENCRYPTFILE(0);
        h.ini.I_ADFS(1);
        h.ini.I_UNWIPEDDRIVES(before);
        file.InitIniFile(h.dir + L"\\mvt.ini", 1);
        file.SetSettingsObject(&h.ini);
        EXPECT_TRUE(file.WriteIniFile().Ok());
        h.Bind(state.Run);
        state.Run.bound.iniFile = &file;
        state.Run.bound.usbMode = true;
        state.Run.bound.programDrive = drive;
        state.Run.SetParameterText(selection, RunOrigin::Direct);
    }
    ~UnwipedRun() {
        if (!gui.joinable()) return;
        // Everything goes by itself; a failed test may leave a window open.
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) PostMessageW(w, WM_CLOSE, 0, 0);
            return done.load();
        });
        gui.join();
        SetFileAttributesW((h.dir + L"\\mvt.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // Starts the run and presses Encrypt.
    bool Encrypt() {
        gui = RunHandedIn(state, done);
        HWND d = nullptr;
        return WaitForEncrypt(d) && ui::ClickById(d, IDB_RUN_ENCRYPT);
    }
    bool Ended() { return ui::WaitUntil([&] { return done.load(); }, ui::Millis(60000)); }
    std::wstring Stored() {
        C_MVT_INI_DATA stored;
        stored.SETCONST(L"Morvantide", -1, 6, 64);
        C_MVT_INIFILE back;
        back.InitIniFile(h.dir + L"\\mvt.ini", 1);
        back.SetSettingsObject(&stored);
        EXPECT_TRUE(C_MVT_INIFILE::WasRead(back.ReadIniFile()));
        return stored.I_UNWIPEDDRIVES();
    }
};

// The program's end (its timer run out, an exit request: the main window
// raises the end and the cancel) during such a run: the end closes the
// report at once, so the drive, with its volume's serial number, is kept in
// mvt.ini for the next start, beside one kept before. Where mvt.ini cannot
// be written, the drive is left for the program to name before it ends.
TEST(ProcessRunState, TheEndDuringARunKeepsTheDriveLeftUnwipedInTheSettings) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "mvt.ini read-only" : "mvt.ini writable");
        UnwipedRun r({L"a.txt", L"z.dat"});
        const std::wstring small = r.h.dir + L"\\a.txt";
        if (readOnly) {
            ASSERT_TRUE(SetFileAttributesW((r.h.dir + L"\\mvt.ini").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        ASSERT_TRUE(r.Encrypt());
        EXPECT_TRUE(ui::WaitUntil([&] { return !Exists(small); }, ui::Millis(30000)));
        r.state.Dialogs.EndRequested = true;
        r.state.Dialogs.CancelRequested = 1;
        // Everything goes by itself: nobody is there to close the report.
        EXPECT_TRUE(r.Ended());
        const std::wstring kept = r.before + L";" + r.drive + SerialText(r.drive);
        EXPECT_EQ(r.Stored(), readOnly ? r.before : kept);
        EXPECT_EQ(r.state.Run.unkeptDrives,
                  readOnly ? std::vector<std::wstring>{r.drive} : std::vector<std::wstring>{});
    }
}

// A run that ended by itself shows its report, which names the drive; the
// program's end that closes the report before anyone read it keeps the
// drive in mvt.ini as an end during the run does.
TEST(ProcessRunState, TheEndThatClosesTheReportKeepsTheDriveLeftUnwiped) {
    UnwipedRun r({L"a.txt"});
    ASSERT_TRUE(r.Encrypt());
    const HWND report = reportwin::WaitFilledReport({L"#32770", L"", GetCurrentProcessId()}, ui::Millis(30000));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(r.Stored(), r.before);  // the report tells it for now
    r.state.Dialogs.EndRequested = true;
    PostMessageW(report, WM_NULL, 0, 0);  // a tick: the report looks at the end
    EXPECT_TRUE(r.Ended());
    EXPECT_EQ(r.Stored(), r.before + L";" + r.drive + SerialText(r.drive));
    EXPECT_TRUE(r.state.Run.unkeptDrives.empty());
}

// A run's window that faults leaves the run in no known state: the fault is
// the program's unexpected error, and the program's end is asked for.
TEST(ProcessRunState, AFaultOfTheRunsWindowIsTheProgramsUnexpectedError) {
    UnwipedRun r({L"a.txt"});
    r.state.Run.bound.cryptWorker = [](CryptRun&, const std::function<void()>&) -> platform::WorkerOutcome {
        throw std::runtime_error("the window's handler failed");
    };
    platform::Outcome ended = platform::Outcome::Done();
    r.gui = std::thread([&] {
        ended = ProcessHandedInPath(r.state, nullptr);
        r.done = true;
    });
    HWND d = nullptr;
    ASSERT_TRUE(WaitForEncrypt(d));
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    ASSERT_TRUE(r.Ended());
    r.gui.join();
    EXPECT_EQ(ended.Is(), platform::Ending::Failed);
    EXPECT_TRUE(UnexpectedErrorNoted());
    EXPECT_TRUE(r.state.Dialogs.EndRequested);
    EXPECT_TRUE(Exists(r.h.dir + L"\\a.txt"));
}

// The drive icon the final free-space wipe shows stays valid while the
// message after the run still shows it. Only on the small scratch drive: a
// free-space wipe fills the whole drive, and never runs on the real disk.
TEST(ProcessRunState, TheWipedDrivesIconOutlivesTheRunWhileTheMessageShows) {
    const wchar_t* root = L"T:\\";
    ULARGE_INTEGER freeBytes{}, total{};
    if (GetDriveTypeW(root) != DRIVE_FIXED || !GetDiskFreeSpaceExW(root, &freeBytes, &total, nullptr))
        GTEST_SKIP() << "drive T: is not mapped: run the tests through scripts/test, or in a shell where "
                        "scripts/wine-env.sh ran wine_env_start";
    if (total.QuadPart > (64ull << 20))
        GTEST_SKIP() << "drive T: is a folder on the real disk, not the 16 MiB tmpfs that scripts/wine-env.sh "
                        "mounts where mount is allowed: run the tests as root or with CAP_SYS_ADMIN (sudo "
                        "scripts/test, or a container started with that capability) to run this free-space wipe";
    if (freeBytes.QuadPart < (1ull << 20))
        GTEST_SKIP() << "drive T: has less than 1 MiB free for a free-space wipe: empty the scratch tmpfs "
                        "($MVT_DRIVE_T) and run again";
    InitRunControls();
    Harness h;
    const std::wstring file = std::wstring(root) + L"icon_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    WriteBytes(file, PatternBytes(100, 1));
    h.ini.I_VIEWSTATUSMB(0);
    h.ini.I_VIEWMSGREADY(1);
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    h.ini.I_ADFS(1);
    MainState state;
    h.Bind(state.Run);
    state.Run.bound.freeSpace = &h.freeSpace;
    state.Run.bound.usbMode = true;
    state.Run.bound.programDrive = L"T:";
    state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);
    // What the run did shows in its windows and files.
    std::thread gui([&] { platform::Ignore(ProcessHandedInPath(state, nullptr)); });
    HWND d = nullptr;
    const bool waiting = WaitForEncrypt(d);
    EXPECT_TRUE(waiting);
    if (waiting) {
        EXPECT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    }
    HWND box = nullptr;
    EXPECT_TRUE(ui::WaitUntil(
        [&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Morvantide", GetCurrentProcessId()})) {
                const auto info = w != d ? ui::ReadMessageBox(w) : std::nullopt;
                if (info && info->text.find(L"Data encrypted.") != std::wstring::npos) box = w;
            }
            return box != nullptr;
        },
        ui::Millis(60000)));
    if (box) {
        const HICON run = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(905), IMAGE_ICON,
                                                         0, 0, LR_SHARED | LR_DEFAULTSIZE));
        const auto shown = reinterpret_cast<HICON>(SendMessageW(ui::FindControl(d, IDI_RUN_ICON), STM_GETICON, 0, 0));
        EXPECT_NE(shown, run);  // the drive's, set by the wipe
        ICONINFO icon{};
        EXPECT_TRUE(shown && GetIconInfo(shown, &icon));
        if (icon.hbmMask) DeleteObject(icon.hbmMask);
        if (icon.hbmColor) DeleteObject(icon.hbmColor);
        ui::ClickById(box, IDOK);
    }
    if (!ui::WaitUntil([&] { return !ui::FindTopWindow({L"#32770", L"", GetCurrentProcessId()}); })) {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) PostMessageW(w, WM_CLOSE, 0, 0);
    }
    gui.join();
    EXPECT_GT(h.freeSpace.GetReservedBytes(), 0u);
    DeleteFileW(file.c_str());
    DeleteFileW((file + L".mvt").c_str());
}

}  // namespace
