// The backup dialog in this process, driven like a user: the list of the
// installation's files, the real folder dialog, the copy with its
// verification, a retry into a folder that already holds the files, the
// end request; and the copy thread against a full disk.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/CopyFiles.h"
#include "app/MainProgram.h"
#include "app/SaveProgramFilesIds.h"
#include "app/SaveProgramFilesWin.h"
#include "platform/File.h"
#include "ui/DialogHelpersWin.h"
#include "SaveFilesTestUtil.h"
#include "tests/util/BoundProgram.h"
#include "tests/util/TestFiles.h"
#include "ui/UiDriver.h"

using namespace testutil;
using savetest::kOldStamp;
using savetest::LastWrite;

namespace {

// A portable installation: the program folder is its data folder. The PAD
// generator and the copy program are not installed.
struct SaveProgramFilesWin : ::testing::Test {
    TempDir dir;
    std::wstring prog, backups;
    std::unique_ptr<MainProgram> program;
    SaveProgramFilesData data;  // built from the program at each Open
    std::thread gui;
    std::atomic<bool> guiDone{false};
    std::atomic<bool> shown{false};  // the dialog's result, once it ended
    HWND dialog = nullptr;

    // name in the program folder, name in the backup (the list names the
    // initialisation program as start-up does, whatever case the disk shows)
    const std::vector<std::pair<std::wstring, std::wstring>> kFiles = {
        {L"mvt.exe", L"mvt.ex_"}, {L"INIT.EXE", L"init.ex_"}, {L"mvt.bmp", L"mvt.bmp"},
        {L"mvt.ini", L"mvt.ini"}, {L"mvt.phr", L"mvt.phr"},   {L"PAD", L"PAD"},
    };

    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        prog = dir / L"prog";
        backups = dir / L"backups";
        ASSERT_TRUE(CreateDirectoryW(prog.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(backups.c_str(), nullptr));
        // Data in the program folder, as start-up finds it for a program outside Program Files.
        program = testutil::BindProgram(prog, prog + L"\\mvt.exe");
    }
    void MakeInstallation() {
        std::uint32_t seed = 1;
        for (const auto& f : kFiles) {
            ASSERT_TRUE(WriteBytes(prog + L"\\" + f.first, PatternBytes(f.first == L"PAD" ? 200000 : 3001, seed++)));
            ASSERT_TRUE(savetest::SetLastWrite(prog + L"\\" + f.first, kOldStamp));
        }
    }
    void TearDown() override {
        if (gui.joinable()) {
            // A failed test may leave a box open: answer everything until the dialog has gone.
            ui::WaitUntil([&] {
                for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                return guiDone.load();
            });
            gui.join();
        }
    }
    std::wstring Text(int id) const { return program->Objects.Texts.GetText(id); }
    // The dialog with what the main window gives it; the pause before the
    // copy is the test's.
    void Open() {
        data.files = savetest::SourcesOf(*program);
        data.programVersion = program->State.ProgramVersion;
        data.programDrive = program->State.Paths.ProgramDrive;
        guiDone = false;
        shown = false;
        gui = std::thread([this] {
            shown = ShowSaveProgramFilesDialog(nullptr, data, program->State.Dialogs, program->Objects.Texts).Ok();
            guiDone = true;
        });
        const std::wstring caption = Text(txt::kSaveProgramFilesTitle);
        ASSERT_TRUE(ui::WaitUntil([&] {
            dialog = ui::FindTopWindow({L"#32770", caption, GetCurrentProcessId()});
            return dialog && ui::FindControl(dialog, IDC_SAVEFILES_LIST);
        }));
    }
    void WaitClosed() {
        EXPECT_TRUE(ui::WaitUntil([&] { return guiDone.load(); }));
        if (guiDone) gui.join();
        EXPECT_TRUE(shown);
    }
    HWND Control(int id) const { return ui::FindControl(dialog, id); }
    std::vector<ui::ListViewRow> Rows() const {
        auto rows = ui::ListViewRows(Control(IDC_SAVEFILES_LIST));
        return rows ? *rows : std::vector<ui::ListViewRow>{};
    }
    bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

    // "Save as..." through the real folder dialog: the folder is selected
    // the way a user would and OK pressed. The edit then names the dated folder.
    std::wstring ChooseFolder(const std::wstring& parent) {
        const std::wstring before = ui::GetText(Control(IDE_SAVEFILES_FOLDER)).value_or(L"");
        // On a busy machine Wine's tree can stay busy filling and miss the
        // selection: the dialog is then closed and opened again, as a user
        // would.
        HWND browse = nullptr;
        bool selected = false;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
            EXPECT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_SAVEAS));
            browse = nullptr;
            EXPECT_TRUE(ui::WaitUntil([&] {
                for (HWND w : ui::FindDialogs(GetCurrentProcessId()))
                    if (w != dialog && GetDlgItem(w, IDOK)) browse = w;
                return browse != nullptr;
            }, ui::kSystemDialogTimeout)) << "no folder dialog";
            if (!browse) return {};
            selected = ui::SelectInFolderDialog(browse, parent, std::chrono::seconds(25));
            if (!selected) {
                EXPECT_TRUE(ui::ClickById(browse, IDCANCEL));
                EXPECT_TRUE(ui::WaitForWindowGone(browse, ui::kSystemDialogTimeout));
            }
        }
        EXPECT_TRUE(selected) << "the folder dialog did not take the selection";
        if (!selected) return {};
        EXPECT_TRUE(ui::ClickById(browse, IDOK));
        std::wstring folder;
        EXPECT_TRUE(ui::WaitUntil([&] {
            folder = ui::GetText(Control(IDE_SAVEFILES_FOLDER)).value_or(L"");
            return !folder.empty() && folder != before;
        }));
        return folder;
    }
    // Presses OK and waits until every row shows an outcome.
    void Save() {
        ASSERT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_OK));
        ASSERT_TRUE(ui::WaitUntil(
            [&] {
                const auto rows = Rows();
                if (rows.empty()) return false;
                for (const auto& r : rows)
                    if (r.cells.size() < 3 || r.cells[1].empty()) return false;
                return Enabled(IDB_SAVEFILES_CLOSE);
            },
            std::chrono::seconds(20)));
    }
    std::wstring AnswerUnexpectedError() {
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
        const auto info = box ? ui::ReadMessageBox(box) : std::nullopt;
        if (box) ui::ClickById(box, IDOK);
        return info ? info->text : L"";
    }
};

TEST_F(SaveProgramFilesWin, BacksUpVerifiedThenRetriesAndDatesANewFolder) {
    MakeInstallation();
    Open();
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_SAVEAS); }));
    // (The main window's command holds MainBusy while it is open.)
    EXPECT_EQ(program->State.Dialogs.CurrentDialog.load(), dialog);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), kFiles.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(_wcsicmp(rows[i].cells[0].c_str(), (prog + L"\\" + kFiles[i].first).c_str()), 0) << i;
    // The pictures at the system's small-icon size (24 pixels at 144 DPI).
    EXPECT_EQ(ui::ListViewIconWidth(ui::FindControl(dialog, IDC_SAVEFILES_LIST)), GetSystemMetrics(SM_CXSMICON));
    EXPECT_FALSE(Enabled(IDB_SAVEFILES_OK));

    const std::wstring first = ChooseFolder(backups);
    ASSERT_FALSE(first.empty());
    const std::wstring version = L"_v" + program->State.ProgramVersion;
    EXPECT_EQ(_wcsnicmp(first.c_str(), (backups + L"\\").c_str(), backups.size() + 1), 0) << first;
    EXPECT_EQ(first.size(), backups.size() + 1 + 15 + version.size()) << first;
    EXPECT_EQ(first.substr(first.size() - version.size()), version);
    ASSERT_TRUE(Enabled(IDB_SAVEFILES_OK));

    // The bar shows a moment before the copy begins: a wait a test can
    // lengthen, so that its lower bound shows.
    data.pauseBeforeCopyMs = 3000;
    const ULONGLONG pressed = GetTickCount64();
    Save();
    EXPECT_GE(GetTickCount64() - pressed, 3000u);
    data.pauseBeforeCopyMs = 0;
    // OK, clicked and so focused, stays greyed after the copy: the focus
    // goes on to a control that takes keys. (A busy screen may bring
    // another program's window to the front meanwhile: the dialog then
    // holds no focus to judge.)
    const auto inFront = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndActive == dialog;
    };
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(dialog) != nullptr || !inFront(); }));
    for (const auto& r : Rows()) EXPECT_EQ(r.cells[1], L" -> " + Text(txt::kOk)) << r.cells[0];
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        const std::wstring from = prog + L"\\" + kFiles[i].first, to = first + L"\\" + kFiles[i].second;
        SCOPED_TRACE(to);
        EXPECT_EQ(Rows()[i].cells[2], L" -> " + to);
        EXPECT_TRUE(SameFiles(to, from));
        EXPECT_EQ(LastWrite(to), kOldStamp);
    }
    EXPECT_FALSE(Enabled(IDB_SAVEFILES_OK));  // a new backup needs a new "Save as..."
    EXPECT_TRUE(Enabled(IDB_SAVEFILES_SAVEAS));
    ui::Screenshot(dialog, L"savefiles");

    // A new "Save as..." dates a new folder (the clock's second must move on).
    ASSERT_TRUE(ui::WaitUntil([&] { return first.find(TimestampText()) == std::wstring::npos; },
                              std::chrono::seconds(3)));
    const std::wstring second = ChooseFolder(backups);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    // One file is there already: that row fails, the others are saved.
    ASSERT_TRUE(CreateDirectoryW(second.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(second + L"\\mvt.bmp", AsBytes("keep")));
    ASSERT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_OK));
    EXPECT_EQ(AnswerUnexpectedError(), Text(txt::kUnexpectedError));
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_OK) && Enabled(IDB_SAVEFILES_SAVEAS); }));
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        EXPECT_EQ(Rows()[i].cells[1], kFiles[i].first == L"mvt.bmp" ? L" -> ERROR 80" : L" -> " + Text(txt::kOk));
    EXPECT_TRUE(FileHolds(second + L"\\mvt.bmp", AsBytes("keep")));
    ui::Screenshot(dialog, L"savefiles_error");

    // OK again into the same folder: every file is there now, nothing is overwritten.
    ASSERT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_OK));
    EXPECT_EQ(AnswerUnexpectedError(), Text(txt::kUnexpectedError));
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_OK) && Enabled(IDB_SAVEFILES_CLOSE); }));
    for (const auto& r : Rows()) EXPECT_EQ(r.cells[1], L" -> ERROR 80") << r.cells[0];
    EXPECT_TRUE(FileHolds(second + L"\\mvt.bmp", AsBytes("keep")));

    ASSERT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_CLOSE));
    WaitClosed();
    EXPECT_EQ(program->State.Dialogs.CurrentDialog.load(), program->State.Dialogs.MainWindow.load());
}

TEST_F(SaveProgramFilesWin, WithoutFilesEscapeClosesAndTheEndRequestClosesToo) {
    // Nothing installed: the buttons stay disabled, Escape still closes.
    Open();
    // The close item comes back once the list has been filled.
    ASSERT_TRUE(ui::WaitUntil(
        [&] { return (GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0; }));
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Enabled(IDB_SAVEFILES_SAVEAS));
    EXPECT_FALSE(Enabled(IDB_SAVEFILES_CLOSE));
    EXPECT_FALSE(Enabled(IDB_SAVEFILES_OK));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    WaitClosed();

    // With files: the program's end request closes the dialog by itself.
    // The list view owns its image list and is the only one to release it.
    MakeInstallation();
    Open();
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_SAVEAS); }));
    const ui::HeldImageList images(Control(IDC_SAVEFILES_LIST));
    EXPECT_TRUE(images.Held());
    EXPECT_TRUE(images.Alive());
    program->State.Dialogs.EndRequested = true;
    PostMessageW(dialog, WM_NULL, 0, 0);
    WaitClosed();
    EXPECT_TRUE(images.Alive()) << "the image list was released twice";
}

// The program's end request while the copy runs: the copy finishes whole
// and verified, then the dialog closes by itself.
TEST_F(SaveProgramFilesWin, AnEndRequestDuringTheCopyClosesOnceTheCopyIsDone) {
    MakeInstallation();
    // A PAD large enough that the copy is still at work when the end comes.
    ASSERT_TRUE(WriteBytes(prog + L"\\PAD", PatternBytes(32u << 20, 11)));
    data.pauseBeforeCopyMs = 0;
    Open();
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_SAVEAS); }));
    const std::wstring folder = ChooseFolder(backups);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(ui::PostCommand(dialog, IDB_SAVEFILES_OK));
    ASSERT_TRUE(ui::WaitUntil([&] { return platform::DirectoryExists(folder); }));
    program->State.Dialogs.EndRequested = true;
    PostMessageW(dialog, WM_NULL, 0, 0);
    WaitClosed();
    for (const auto& f : kFiles) EXPECT_TRUE(SameFiles(folder + L"\\" + f.second, prog + L"\\" + f.first)) << f.second;
    EXPECT_FALSE(program->State.MainBusy);
}

// The program's end request in the moment before the copy: no copy starts.
TEST_F(SaveProgramFilesWin, AnEndRequestBeforeTheCopyStartsNone) {
    MakeInstallation();
    data.pauseBeforeCopyMs = 3000;
    Open();
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_SAVEAS); }));
    const std::wstring folder = ChooseFolder(backups);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(ui::PostCommand(dialog, IDB_SAVEFILES_OK));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(Control(IDC_SAVEFILES_PROGRESS)) != FALSE; }));
    program->State.Dialogs.EndRequested = true;
    WaitClosed();
    for (const auto& f : kFiles) EXPECT_FALSE(platform::FileExists(folder + L"\\" + f.second)) << f.second;
    EXPECT_FALSE(program->State.MainBusy);
}

TEST_F(SaveProgramFilesWin, TheDialogSpeaksTheProgramsLanguage) {
    MakeInstallation();
    program->Objects.Texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    Open();
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(IDB_SAVEFILES_SAVEAS); }));
    EXPECT_EQ(ui::GetText(dialog), Text(txt::kSaveProgramFilesTitle));
    EXPECT_EQ(ui::GetText(Control(IDT_SAVEFILES_FRAME)), Text(txt::kFilesStored));
    EXPECT_EQ(ui::GetText(Control(IDB_SAVEFILES_SAVEAS)), Text(txt::kSaveAs));
    EXPECT_EQ(ui::GetText(Control(IDB_SAVEFILES_CLOSE)), Text(txt::kClose));
    EXPECT_NE(Text(txt::kClose), program->Objects.Texts.GetLanguageText(1, txt::kClose));
    ui::Screenshot(dialog, L"savefiles_de");
    ASSERT_TRUE(ui::ClickById(dialog, IDB_SAVEFILES_CLOSE));
    WaitClosed();
}

bool ScratchDriveU() { return GetDriveTypeW(L"U:\\") == DRIVE_FIXED && std::getenv("MVT_DRIVE_U") != nullptr; }

TEST(CopyFilesWin, AFullDiskLeavesNoPartialCopyAndTheNextFileGoesOn) {
    if (!ScratchDriveU()) GTEST_SKIP() << "drive U: (8 MiB tmpfs, MVT_DRIVE_U) is not mapped in this Wine prefix";
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"big.bin", PatternBytes(10 * 1048576, 5)));
    ASSERT_TRUE(WriteBytes(dir / L"small.txt", AsBytes("small")));
    const std::wstring out = L"U:\\savefull";
    std::vector<std::wstring> source = {dir / L"big.bin", dir / L"small.txt"};
    std::vector<std::wstring> target = {out + L"\\big.bin", out + L"\\small.txt"};
    std::vector<std::int64_t> bytes = {0, 0};
    std::vector<std::int32_t> error = {-1, -1}, verified = {-1, -1};
    cCopyFilesData data;
    data.DIMAT(source.data(), target.data(), bytes.data(), error.data(), verified.data(), 0, 1);
    cCopyFilesMain copy;
    copy.P_DATA(&data);
    copy.P_SHAREMODE(1);
    copy.Run();
    EXPECT_TRUE(error[0] == 112 || error[0] == 39) << error[0];
    EXPECT_EQ(error[1], 0);
    EXPECT_EQ(verified[1], 1);
    EXPECT_EQ(copy.P_STATUS_COUNT(), 1);
    EXPECT_EQ(platform::FileNamesStartingWith(out, L""), std::vector<std::wstring>{L"small.txt"});
    DeleteFileW(target[1].c_str());
    RemoveDirectoryW(out.c_str());
}

}  // namespace
