// The secure-deletion dialog in this process, driven like a user: the
// erase cycles, the confirmation with Cancel as its default, a cancel at the
// confirmation and during the run, device events, and the drive routes
// against a stand-in device with the recycle bin and the format dialog
// behind seams.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <thread>

#include "CryptLoopTestUtil.h"
#include "engine/FileFormat.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "app/HandOverWin.h"
#include "runs/EndReportIds.h"
#include "ScanWinTestUtil.h"
#include "runs/SecDeleteWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "ui/UiDriver.h"

using namespace looptest;

namespace {

const wchar_t kCaption[] = L"Permanent deletion";

// A file that stands in for a whole volume; nothing is protected here, so
// only the run's own refusal keeps a drive safe.
class StandInDevice final : public WipeDeviceAccess {
  public:
    explicit StandInDevice(std::wstring path) : path_(std::move(path)) {}
    std::wstring ProtectedDrives() override { return L""; }
    bool OpenVolume(wchar_t drive, platform::File& out, std::uint64_t& size, std::uint32_t& err) override {
        opened += drive;
        if (!out.Open(path_, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                      err))
            return false;
        return out.Size(size, err);
    }
    std::wstring opened;

  private:
    std::wstring path_;
};

// A device whose open raises the cancel and then fails hard, as a bug or a
// lack of memory would, on the run's worker.
class FaultingDevice final : public WipeDeviceAccess {
  public:
    explicit FaultingDevice(CancelWord& cancel) : cancel_(cancel) {}
    std::wstring ProtectedDrives() override { return L""; }
    bool OpenVolume(wchar_t, platform::File&, std::uint64_t&, std::uint32_t&) override {
        cancel_ = 1;
        throw std::runtime_error("device fault");
    }

  private:
    CancelWord& cancel_;
};

struct DialogFixture : ::testing::Test {
    Harness h;
    MainState state;
    RunSession& c = state.Run;
    DialogState& dialogs = state.Dialogs;
    std::thread gui;
    std::atomic<bool> guiDone{false};
    int recycleCalls = 0, formatCalls = 0;
    UINT formattedDrive = 99;
    RecycleBinSeam bin;
    FormatDriveSeam format;

    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        h.Bind(c);
        c.bound.freeSpace = &h.freeSpace;
        c.bound.windowsDrive = L"C:";
        c.bound.programDrive = L"P:";
        c.bound.dataFolder = L"D:\\MVTDATA\\";
        c.bound.recycleBin = &bin;
        c.bound.format = &format;
        bin.query = [this](const wchar_t*, SHQUERYRBINFO* info) {
            info->i64NumItems = 1;
            info->i64Size = 10;
            return S_OK;
        };
        bin.empty = [this](HWND, const wchar_t*, DWORD) {
            ++recycleCalls;
            return S_OK;
        };
        format.driveType = [](const std::wstring&) { return static_cast<UINT>(DRIVE_REMOVABLE); };
        format.formatDialog = [this](HWND, UINT drive, UINT, UINT) {
            ++formatCalls;
            formattedDrive = drive;
            return static_cast<DWORD>(0);
        };
    }
    void TearDown() override {
        if (gui.joinable()) {
            // A failed test may leave a box open: answer everything until the dialog has gone.
            dialogs.CancelRequested = 1;
            ui::WaitUntil([&] {
                for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                return guiDone.load();
            });
            gui.join();
        }
    }
    HWND FindDialog() { return ui::FindTopWindow({L"#32770", kCaption, GetCurrentProcessId()}); }
    HWND WaitDialog() {
        HWND d = nullptr;
        ui::WaitUntil([&] { return (d = FindDialog()) != nullptr && ui::FindControl(d, IDC_SEC_CYCLES) != nullptr; });
        return d;
    }
    // The selection through the entry, as the main window hands it in.
    void OpenFor(const std::wstring& selection) {
        c.parameterText = selection;
        gui = std::thread([this] {
            // What the run did shows in its windows and files.
            platform::Ignore(ProcessHandedInPathForDeletion(state, nullptr));
            guiDone = true;
        });
    }
    // A drive selection straight into the dialog: the stand-in drives are not mapped.
    void OpenForDrive(const std::wstring& root) {
        c.objects.RESET();
        c.objects.DIMOBJECTS(0, 0, 1);
        c.objects.SETOBJECT(0, root, 3, 0, 0, 0);
        guiDone = false;
        gui = std::thread([this] {
            EXPECT_FALSE(ShowSecDeleteDialog(nullptr, c).Failed());
            guiDone = true;
        });
    }
    // Presses the button and answers the security question; checks that
    // Cancel is its default.
    void Press(HWND d, int button, int answer) {
        ASSERT_TRUE(ui::PostCommand(d, button));
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Security question");
        ASSERT_TRUE(box);
        HWND cancel = ui::FindControl(box, IDCANCEL);
        ASSERT_TRUE(cancel);
        EXPECT_EQ(GetWindowLongW(cancel, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        ASSERT_TRUE(ui::ClickById(box, answer));
    }
    std::wstring In(const std::wstring& name) { return h.dir + L"\\" + name; }
    // Reads the message box of this caption and closes it with OK.
    std::wstring AnswerBox(const wchar_t* caption) {
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), caption);
        const auto info = box ? ui::ReadMessageBox(box) : std::nullopt;
        if (box) ui::ClickById(box, IDOK);
        return info ? info->text : L"<no box>";
    }
    // Waits for the end report with its rows, or for the dialog to close
    // without one (then null).
    HWND WaitReport(HWND d, std::vector<ui::ListViewRow>& rows) {
        HWND report = nullptr;
        std::optional<std::vector<ui::ListViewRow>> found;
        ui::WaitUntil([&] {
            report = ui::FindTopWindow({L"#32770", L"Morvantide", GetCurrentProcessId()});
            HWND list = report ? ui::FindControl(report, IDC_REPORT_LIST) : nullptr;
            return (list && (found = ui::ListViewRows(list)) && !found->empty() && IsWindowEnabled(report)) ||
                   !IsWindow(d);
        });
        if (found) rows = *found;
        return report && found ? report : nullptr;
    }
    static bool Lists(const std::vector<ui::ListViewRow>& rows, const std::wstring& name) {
        for (const auto& r : rows)
            for (const auto& cell : r.cells)
                if (cell.find(name) != std::wstring::npos) return true;
        return false;
    }
};

TEST_F(DialogFixture, CyclesConfirmationAndDeletionOfAFolder) {
    h.ini.SETCONST(L"Morvantide", -1, 6, 64);
    h.ini.I_SAVEKILLMENUROUND(3);
    C_MVT_INIFILE file;
    file.InitIniFile(In(L"mvt.ini"), 0);
    file.SetSettingsObject(&h.ini);
    c.bound.iniFile = &file;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(In(L"tree\\sub"), err));
    // What broken-off runs left may hold plain data: deleted like the files.
    const std::vector<std::wstring> files = {
        In(L"tree\\a.txt"), In(L"tree\\sub\\b.bin"), In(L"tree\\sub\\c.dat"),
        mvtformat::RunTempName(In(L"tree\\d.txt"), mvtformat::TempKind::Target, 0),
        mvtformat::RunTempName(In(L"tree\\sub\\e.doc.mvt"), mvtformat::TempKind::Source, 2)};
    for (std::size_t i = 0; i < files.size(); ++i) WriteBytes(files[i], PatternBytes(3000 * (i + 1), 5));
    OpenFor(L"\"" + In(L"tree") + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    const auto items = ui::ComboItems(ui::FindControl(d, IDC_SEC_CYCLES));
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<std::wstring>{L"1-pass", L"3-pass", L"7-pass"}));
    EXPECT_EQ(ui::ComboSelection(ui::FindControl(d, IDC_SEC_CYCLES)), 1);
    EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDB_SEC_FREESPACE)));

    // By keyboard: the focus on the list of passes, Enter takes Delete, the
    // default button, to the question; Enter there takes its default,
    // Cancel, and nothing changes.
    HWND cycles = ui::FindControl(d, IDC_SEC_CYCLES);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) == cycles; }));
    ui::Screenshot(d, L"secdelete");
    ASSERT_TRUE(ui::PressKey(d, VK_RETURN));
    HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Security question");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::PressKey(box, VK_RETURN));
    ASSERT_TRUE(ui::WaitForWindowGone(box));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) == cycles; }));
    EXPECT_TRUE(IsWindowVisible(ui::FindControl(d, IDB_SEC_DELETE)));
    for (const auto& f : files) EXPECT_TRUE(Exists(f));

    ASSERT_TRUE(ui::SelectComboItem(ui::FindControl(d, IDC_SEC_CYCLES), 2));
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    for (const auto& f : files) EXPECT_FALSE(Exists(f));
    EXPECT_TRUE(platform::DirectoryExists(In(L"tree\\sub")));
    EXPECT_EQ(h.ini.I_SAVEKILLMENUROUND(), 7);
    // The confirmed choice reached the settings file.
    C_MVT_INI_DATA stored;
    stored.SETCONST(L"Morvantide", -1, 6, 64);
    C_MVT_INIFILE back;
    back.InitIniFile(In(L"mvt.ini"), 0);
    back.SetSettingsObject(&stored);
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(back.ReadIniFile()));
    EXPECT_EQ(stored.I_SAVEKILLMENUROUND(), 7);
    // Nothing of the run is left behind.
    EXPECT_EQ(c.files.P_COUNT(), 0);
    EXPECT_EQ(c.stats.done, 0);
    EXPECT_TRUE(c.parameterText.empty());
}

// An item far longer than any cycle text is read whole, not into a fixed buffer.
TEST_F(DialogFixture, ALongCyclesItemIsReadWhole) {
    h.ini.I_SAVEKILLMENUROUND(7);
    const std::wstring file = In(L"long.txt");
    WriteBytes(file, PatternBytes(2000, 3));
    OpenFor(L"\"" + file + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    HWND combo = ui::FindControl(d, IDC_SEC_CYCLES);
    const std::wstring item = L"3-pass" + std::wstring(6000, L'x');
    ASSERT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())), 0);
    ASSERT_TRUE(ui::SelectComboItem(combo, 0));
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(h.ini.I_SAVEKILLMENUROUND(), 3);
}

TEST_F(DialogFixture, FolderWithoutFilesSaysSo) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(In(L"hollow\\inner"), err));
    OpenFor(L"\"" + In(L"hollow") + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_NE(AnswerBox(L"Note").find(L"No files found."), std::wstring::npos);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_TRUE(platform::DirectoryExists(In(L"hollow\\inner")));
}

// A scan whose worker fails lists nothing, says so, and leaves the cancel
// down for the next command.
TEST_F(DialogFixture, AFailedScanIsToldAndDeletesNothing) {
    const std::wstring file = In(L"kept.txt");
    WriteBytes(file, PatternBytes(100, 1));
    c.bound.listObjects = [](cMvtScanObjects&) { throw std::runtime_error("scan failed"); };
    OpenFor(L"\"" + file + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_NE(AnswerBox(L"Morvantide").find(L"Unexpected error"), std::wstring::npos);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(dialogs.CancelRequested.load(), 0);
}

// A folder whose listing stops part-way: what was read is deleted, the
// rest stays, and the report names the folder as not read to its end.
TEST_F(DialogFixture, AFolderListingThatStopsPartWayIsReportedAndItsUnreadFilesStay) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(In(L"tree"), err));
    for (int i = 0; i < 6; ++i) WriteBytes(In(L"tree\\f" + std::to_wstring(i)), PatternBytes(100, i + 1));
    const std::wstring pattern = UpperPath(In(L"tree\\*"));
    c.bound.listingStop = [&](const std::wstring& p, std::size_t read) -> std::uint32_t {
        return UpperPath(p) == pattern && read == 4 ? ERROR_DEV_NOT_EXIST : 0;
    };
    OpenFor(L"\"" + In(L"tree") + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    std::vector<ui::ListViewRow> rows;
    HWND report = WaitReport(d, rows);
    ASSERT_TRUE(report);
    EXPECT_TRUE(Lists(rows, L"Following folders could not be read completely:"));
    EXPECT_TRUE(Lists(rows, In(L"tree\\")));
    ASSERT_TRUE(ui::ClickById(report, IDB_REPORT_OK));
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    int left = 0;
    for (int i = 0; i < 6; ++i) left += Exists(In(L"tree\\f" + std::to_wstring(i))) ? 1 : 0;
    EXPECT_GE(left, 1);
    EXPECT_LT(left, 6);
}

TEST_F(DialogFixture, ASelectionInTheDataFolderIsRefusedWithoutADialog) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(In(L"data"), err));
    const std::wstring settings = In(L"data\\mvt.ini"), other = In(L"other.txt");
    WriteBytes(settings, PatternBytes(100, 1));
    WriteBytes(other, PatternBytes(100, 2));
    c.bound.dataFolder = In(L"data\\");
    OpenFor(L"\"" + other + L"\" \"" + settings + L"\"");
    EXPECT_NE(AnswerBox(L"Note").find(L"program folder"), std::wstring::npos);
    ASSERT_TRUE(ui::WaitUntil([&] { return guiDone.load(); }));
    gui.join();
    EXPECT_EQ(FindDialog(), nullptr);
    EXPECT_TRUE(Exists(settings));
    EXPECT_TRUE(Exists(other));
    // Nothing of the refused selection is left for the next command.
    EXPECT_EQ(c.objects.P_COUNT(), 0);
    EXPECT_TRUE(c.parameterText.empty());
}

TEST_F(DialogFixture, RefusedFileShowsTheEndReportAndStays) {
    const std::wstring ro = In(L"ro.txt"), plain = In(L"plain.txt");
    WriteBytes(ro, PatternBytes(100, 1));
    WriteBytes(plain, PatternBytes(100, 2));
    SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY);
    OpenFor(L"\"" + ro + L"\" \"" + plain + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    std::vector<ui::ListViewRow> rows;
    HWND report = WaitReport(d, rows);
    ASSERT_TRUE(report);
    EXPECT_TRUE(Lists(rows, L"ro.txt"));
    // The pictures at the system's small-icon size (24 pixels at 144 DPI).
    EXPECT_EQ(ui::ListViewIconWidth(ui::FindControl(report, IDC_REPORT_LIST)), GetSystemMetrics(SM_CXSMICON));
    ASSERT_TRUE(ui::ClickById(report, IDB_REPORT_OK));
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_TRUE(Exists(ro));
    EXPECT_FALSE(Exists(plain));
    SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DialogFixture, ASelectedFolderLinkIsDeletedAloneAndItsTargetStays) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(In(L"target"), err));
    const std::wstring kept = In(L"target\\kept.txt");
    const Bytes content = PatternBytes(4000, 6);
    WriteBytes(kept, content);
    if (!scanwin::MakeSiblingLink(h.dir, L"link", L"target"))
        GTEST_SKIP() << "no directory link could be made here";
    OpenFor(L"\"" + In(L"link") + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    // Windows removes the link itself. Wine resolves a link even when asked
    // to hold it, so there the link is kept and the end report lists it.
    std::vector<ui::ListViewRow> rows;
    HWND report = WaitReport(d, rows);
    const bool linkLeft = scanwin::IsLinkAttr(In(L"link"));
    if (report) {
        EXPECT_TRUE(Lists(rows, L"link"));
        ASSERT_TRUE(ui::ClickById(report, IDB_REPORT_OK));
    }
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_EQ(linkLeft, report != nullptr);
    EXPECT_EQ(ReadBytes(kept), content);
    scanwin::RemoveLink(In(L"link"));
}

// The close box and Esc both ask whether to stop the run.
TEST_F(DialogFixture, ConfirmedCancelHalfWayHoldsAgainstAnUnrelatedDeviceEvent) {
    h.ini.I_SAVEKILLMENUROUND(7);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "close box");
        const std::wstring big = In(L"a_big.dat"), later = In(L"z_later.txt");
        WriteBytes(big, PatternBytes(48u << 20, 3));
        WriteBytes(later, PatternBytes(100, 4));
        guiDone = false;
        dialogs.CancelRequested = 0;  // the cancel of the first way
        OpenFor(L"\"" + big + L"\" \"" + later + L"\"");
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        Press(d, IDB_SEC_DELETE, IDOK);
        HWND bar = ui::FindControl(d, IDC_SEC_BAR);
        ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }));
        if (escape) {
            PostMessageW(d, WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
            PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        HWND box = nullptr;
        ASSERT_TRUE(ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", kCaption, GetCurrentProcessId()}))
                if (w != d) box = w;
            return box != nullptr;
        }));
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        EXPECT_NE(info->text.find(L"Process stopped."), std::wstring::npos);
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        ASSERT_TRUE(ui::WaitUntil([&] { return dialogs.CancelRequested.load() != 0; }));
        ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        EXPECT_NE(dialogs.CancelRequested.load(), 0);
        EXPECT_TRUE(ui::WaitForWindowGone(d));
        gui.join();
        EXPECT_TRUE(Exists(big));
        EXPECT_TRUE(Exists(later));
    }
}

TEST_F(DialogFixture, RemovalOfTheProgramsDriveClosesTheWaitingDialog) {
    const std::wstring file = In(L"keep.txt");
    WriteBytes(file, PatternBytes(100, 1));
    c.bound.programDrive = L"Q:";
    OpenFor(L"\"" + file + L"\"");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    DEV_BROADCAST_VOLUME other{sizeof(other), DBT_DEVTYP_VOLUME, 0, 1u << (L'R' - L'A'), 0};
    ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&other));
    EXPECT_TRUE(FindDialog());
    DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << (L'Q' - L'A'), 0};
    ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_TRUE(Exists(file));
}

TEST_F(DialogFixture, WholeDriveIsOverwrittenThroughTheStandInThenFormatted) {
    const std::wstring volume = In(L"volume.img");
    const Bytes content = PatternBytes(3 * 1048576, 9);
    WriteBytes(volume, content);
    StandInDevice device(volume);
    C_WIPE_ENGINE wipe(device);
    c.bound.wipe = &wipe;
    h.ini.I_SAVEKILLMENUROUND(1);
    OpenForDrive(L"M:\\");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(IsWindowVisible(ui::FindControl(d, IDB_SEC_FREESPACE)));
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_SEC_PATH)).value_or(L""), L"Drive M:");
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_EQ(device.opened, L"M");
    EXPECT_EQ(recycleCalls, 1);
    EXPECT_EQ(formatCalls, 1);
    EXPECT_EQ(formattedDrive, static_cast<UINT>(L'M' - L'A'));
    const Bytes after = ReadBytes(volume);
    ASSERT_EQ(after.size(), content.size());
    EXPECT_NE(after, content);
}

TEST_F(DialogFixture, WholeDriveRefusesTheSystemProgramAndDataDrives) {
    const std::wstring volume = In(L"volume.img");
    const Bytes content = PatternBytes(65536, 9);
    WriteBytes(volume, content);
    for (const wchar_t* root : {L"C:\\", L"P:\\", L"D:\\"}) {
        SCOPED_TRACE(root);
        StandInDevice device(volume);
        C_WIPE_ENGINE wipe(device);
        c.bound.wipe = &wipe;
        OpenForDrive(root);
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        Press(d, IDB_SEC_DELETE, IDOK);
        EXPECT_NE(AnswerBox(L"Error").find(L"Error while permanently deleting."), std::wstring::npos);
        EXPECT_TRUE(ui::WaitForWindowGone(d));
        gui.join();
        EXPECT_TRUE(device.opened.empty());
        EXPECT_EQ(recycleCalls + formatCalls, 0);
        EXPECT_EQ(ReadBytes(volume), content);
        c.bound.wipe = &h.wipe;
    }
}

// A cancel says nothing of how far a wipe came: a worker that failed is
// told after one too, and the drive is not formatted.
TEST_F(DialogFixture, AWholeDriveWipeWhoseWorkerFailedIsToldEvenAfterACancel) {
    FaultingDevice device(dialogs.CancelRequested);
    C_WIPE_ENGINE wipe(device);
    c.bound.wipe = &wipe;
    OpenForDrive(L"M:\\");
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_DELETE, IDOK);
    EXPECT_NE(AnswerBox(L"Error").find(L"Error while permanently deleting."), std::wstring::npos);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    EXPECT_EQ(formatCalls, 0);
    c.bound.wipe = &h.wipe;
}

// Why root is no scratch drive a free-space wipe may fill, or null when it
// is one; freeBefore is its free space.
const char* ScratchDriveUnfit(const wchar_t* root, ULARGE_INTEGER& freeBefore) {
    ULARGE_INTEGER total{};
    if (GetDriveTypeW(root) != DRIVE_FIXED || !GetDiskFreeSpaceExW(root, &freeBefore, &total, nullptr))
        return "T: is not mapped in this Wine prefix (use a private prefix started by scripts/wine-env.sh)";
    if (total.QuadPart > (64ull << 20)) return "T: is larger than the scratch drive; not wiped";
    if (freeBefore.QuadPart < (1ull << 20)) return "T: lacks the room for a free-space wipe";
    return nullptr;
}

// Only on the small scratch drive: a free-space wipe fills the whole drive.
TEST_F(DialogFixture, FreeSpaceOfTheScratchDriveIsWipedAndReleased) {
    const wchar_t* root = L"T:\\";
    ULARGE_INTEGER freeBefore{};
    if (const char* why = ScratchDriveUnfit(root, freeBefore)) GTEST_SKIP() << why;
    h.ini.I_SAVEKILLMENUROUND(3);
    OpenForDrive(root);
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    Press(d, IDB_SEC_FREESPACE, IDOK);
    HWND error = nullptr;
    ASSERT_TRUE(ui::WaitUntil(
        [&] {
            error = ui::FindTopWindow({L"#32770", L"Error", GetCurrentProcessId()});
            return error || !IsWindow(d);
        },
        std::chrono::milliseconds(60000)));
    if (error) ui::ClickById(error, IDOK);
    EXPECT_FALSE(error);
    ASSERT_TRUE(ui::WaitForWindowGone(d));
    gui.join();
    // The fill files have gone with the run; other tests may use the drive meanwhile.
    ULARGE_INTEGER freeAfter{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(root, &freeAfter, nullptr, nullptr));
    EXPECT_GT(h.freeSpace.GetReservedBytes(), 0u);
    EXPECT_GE(freeAfter.QuadPart + (2ull << 20), freeBefore.QuadPart);
    EXPECT_EQ(recycleCalls + formatCalls, 0);
}

}  // namespace

namespace {

// The serial number of the volume in drive ("R:").
DWORD SerialOf(const std::wstring& drive) {
    DWORD serial = 0;
    EXPECT_TRUE(GetVolumeInformationW((drive + L"\\").c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    return serial;
}

std::wstring SerialText(DWORD serial) {
    wchar_t text[10];
    swprintf(text, 10, L"%04X-%04X", static_cast<unsigned>(serial >> 16), static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

// The last column in which a message box's text draws a pixel, and the
// width of its label: drawn in this process through WM_PRINTCLIENT, as the
// label draws itself on screen. A measured width can fit while the glyphs
// are cut; the pixels cannot.
struct DrawnText {
    int lastColumn = -1;
    int width = 0;
};
DrawnText DrawnTextOf(HWND box) {
    DrawnText out;
    const HWND label = GetDlgItem(box, 0xFFFF);
    RECT rc{};
    if (!label || !GetClientRect(label, &rc)) return out;
    const int width = rc.right, height = rc.bottom;
    out.width = width;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC mem = CreateCompatibleDC(nullptr);
    const HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (mem && bmp && bits) {
        const HGDIOBJ old = SelectObject(mem, bmp);
        DWORD_PTR r = 0;
        SendMessageTimeoutW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND,
                            SMTO_NORMAL, 5000, &r);
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        std::map<std::uint32_t, int> seen;
        for (int i = 0; i < width * height; ++i) ++seen[px[i] & 0xFFFFFF];
        std::uint32_t background = 0;
        int most = 0;
        for (const auto& [colour, n] : seen)
            if (n > most) background = colour, most = n;
        for (int x = width - 1; x >= 0 && out.lastColumn < 0; --x)
            for (int y = 0; y < height; ++y)
                if ((px[y * width + x] & 0xFFFFFF) != background) {
                    out.lastColumn = x;
                    break;
                }
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    return out;
}

// Drives kept in the settings because a run that the program's end broke
// off left deleted sources readable there: each volume that is there is
// named once in a question with its wipe offered, whether kept with its
// serial number or by its letter alone. No keeps it for the next start;
// Yes wipes its free space at once, without a further question, and
// forgets the volume. A drive that is not there, and another volume under
// a kept letter (sticks often reuse one), are kept without a word. The
// question shows its whole text in both languages. The wipe itself wipes
// nothing here: R: is a folder on the real disk.
TEST_F(DialogFixture, KeptUnwipedDrivesAreOfferedTheirFreeSpaceWipe) {
    const std::wstring drive = L"R:";
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE)
        GTEST_SKIP() << "R: is not mapped in this Wine prefix (use a private prefix started by scripts/wine-env.sh)";
    std::wstring gone;
    for (wchar_t letter = L'Q'; letter >= L'H' && gone.empty(); --letter)
        if (GetDriveTypeW((std::wstring(1, letter) + L":\\").c_str()) == DRIVE_NO_ROOT_DIR) gone = {letter, L':'};
    ASSERT_FALSE(gone.empty());
    const DWORD serial = SerialOf(drive);
    const std::wstring other = drive + SerialText(serial ^ 0x00010001u);
    const std::wstring asked = drive + L";" + drive + SerialText(serial);

    h.ini.SETCONST(L"Morvantide", -1, 6, 64);
    h.ini.I_SAVEKILLMENUROUND(1);
    C_MVT_INIFILE file;
    file.InitIniFile(In(L"mvt.ini"), 1);
    file.SetSettingsObject(&h.ini);
    c.bound.iniFile = &file;
    c.bound.freeSpace = nullptr;
    std::vector<std::wstring> wiped;
    c.bound.wipeFreeSpace = [&](const std::wstring& root, int) {
        wiped.push_back(root.substr(0, 2));
        return platform::Outcome::Done();
    };
    const std::wstring before = gone + L";" + other + L";" + asked;
    h.ini.I_UNWIPEDDRIVES(before);
    ASSERT_EQ(h.ini.I_UNWIPEDDRIVES(), before);
    ASSERT_TRUE(file.WriteIniFile().Ok());
    const auto stored = [&] {
        C_MVT_INI_DATA back;
        back.SETCONST(L"Morvantide", -1, 6, 64);
        C_MVT_INIFILE read;
        read.InitIniFile(In(L"mvt.ini"), 1);
        read.SetSettingsObject(&back);
        EXPECT_TRUE(C_MVT_INIFILE::WasRead(read.ReadIniFile()));
        return back.I_UNWIPEDDRIVES();
    };

    const struct {
        int answer;
        int language;
        const wchar_t* shot;
    } rows[] = {{IDNO, 0, L"mvt_unwiped_drive_question_de"},
                {IDNO, 1, L"mvt_unwiped_drive_question_en"},
                {IDYES, 1, nullptr}};
    for (const auto& row : rows) {
        const int answer = row.answer;
        SCOPED_TRACE(answer == IDYES ? "yes" : row.language == 0 ? "no, German" : "no");
        h.texts.SetCurrentLanguage(row.language);
        const std::wstring head = h.texts.GetText(40) + L" " + drive;
        guiDone = false;
        gui = std::thread([this] {
            OfferUnwipedDriveWipes(nullptr, c);
            guiDone = true;
        });
        // Each question is answered; a second one, or any other box, is a fault.
        int questions = 0;
        std::wstring unexpected;
        const bool done = ui::WaitUntil(
            [&] {
                for (HWND w : ui::FindDialogs(GetCurrentProcessId())) {
                    const auto box = ui::ReadMessageBox(w);
                    if (!box || box->caption == kCaption) continue;
                    if (box->caption == L"Morvantide" && box->text.find(head) == 0 && IsWindowEnabled(w)) {
                        EXPECT_NE(box->text.find(h.texts.GetText(302)), std::wstring::npos);
                        EXPECT_NE(box->text.find(h.texts.GetText(99) + L"?"), std::wstring::npos);
                        // The ends of the lines are drawn whole, with room after them.
                        const DrawnText drawn = DrawnTextOf(w);
                        EXPECT_GE(drawn.lastColumn, 0);
                        EXPECT_LT(drawn.lastColumn, drawn.width - 1) << testing::PrintToString(box->text);
                        if (++questions == 1 && row.shot) ui::Screenshot(w, row.shot);
                        EnableWindow(w, FALSE);  // answered once
                        PostMessageW(w, WM_COMMAND, static_cast<WPARAM>(answer), 0);
                        continue;
                    }
                    unexpected += box->caption + L": " + box->text + L"\n";
                    PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                }
                return guiDone.load();
            },
            ui::Millis(60000));
        EXPECT_TRUE(done);
        if (done) gui.join();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(unexpected, L"");
        EXPECT_EQ(wiped, answer == IDYES ? std::vector<std::wstring>{drive} : std::vector<std::wstring>{});
        EXPECT_EQ(stored(), answer == IDYES ? gone + L";" + other : before);
        EXPECT_EQ(h.ini.I_UNWIPEDDRIVES(), stored());
        EXPECT_TRUE(c.parameterText.empty());
    }
}

}  // namespace
