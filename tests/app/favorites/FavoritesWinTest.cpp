// The favourites window as a person uses it: the rows it shows, managing
// the list with the real dialogs, drops and the buttons, what reaches the
// settings file, and Continue into a real run.
#include <windows.h>
#include <commctrl.h>
#include <cderr.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "FavoritesWinUtil.h"
#include "app/FavoritesIds.h"
#include "platform/File.h"
#include "platform/UniqueHandleWin.h"
#include "runs/ProgressDialogIds.h"
#include "settings/FileInfo.h"
#include "ui/UiDriver.h"
#include "util/TestFiles.h"

using namespace favtest;
using testutil::TempDir;

namespace {

// The run dialog's file scan and the encryption run on real files, so they get far more time than
// a window change.
constexpr ui::Millis kRunTimeout{30000};

// A temporary folder with "data" for the settings file and "tree" for the files and folders the
// favourites point at.
struct Folders {
    TempDir dir{L"mvt_fav_"};
    std::wstring data = dir / L"data";
    std::wstring tree = dir / L"tree";
    Folders() {
        CreateDirectoryW(data.c_str(), nullptr);
        CreateDirectoryW(tree.c_str(), nullptr);
    }
    std::wstring Ini() const { return data + L"\\mvt.ini"; }
    // The settings file written from the options, and a program bound over it.
    std::unique_ptr<MainProgram> Program(const Options& o) const {
        WriteSettingsFile(data, o);
        return MakeProgram(data, o);
    }
    // The content pattern is seeded from the name's length. A name with a subfolder such as
    // "tree\\x.bin" needs that folder made first with Folder.
    std::wstring File(const std::wstring& name, std::size_t size = 10) const {
        const std::wstring p = tree + L"\\" + name;
        testutil::WriteBytes(p, testutil::PatternBytes(size, static_cast<std::uint32_t>(name.size())));
        return p;
    }
    std::wstring Folder(const std::wstring& name) const {
        const std::wstring p = tree + L"\\" + name;
        CreateDirectoryW(p.c_str(), nullptr);
        return p;
    }
};

bool Exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Only the name column, for comparing the order of the rows.
std::vector<std::wstring> Names(const std::vector<Row>& rows) {
    std::vector<std::wstring> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

// Manage, then wait for the edit buttons.
void EnterManage(HWND w) {
    // Save appears only in manage mode, so its appearing shows that the switch has taken place.
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_MANAGE));
    ASSERT_TRUE(ui::WaitUntil([&] { return Shows(w, IDB_FAV_SAVE); }));
    Settle(w);
}

// Save or Cancel, then wait for normal mode.
void LeaveManage(HWND w, int button) {
    ASSERT_TRUE(ui::ClickById(w, button));
    // Both conditions are awaited, so a window caught halfway between the modes does not pass.
    ASSERT_TRUE(ui::WaitUntil([&] { return !Shows(w, IDB_FAV_SAVE) && Shows(w, IDB_FAV_MANAGE); }));
    Settle(w);
}

// Select All, then wait until Continue can be clicked.
void SelectAll(HWND w) {
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_SELECTALL));
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(w, IDB_FAV_CONTINUE); }));
}

bool WaitRows(HWND w, std::size_t n) {
    // Settles even when the count was not reached, so the caller's own check reports the rows as
    // they are.
    const bool reached = ui::WaitUntil([&] { return Rows(w).size() == n; });
    Settle(w);
    return reached;
}

// After an Add: the rows are there before the list is refilled in Save's
// order, and the window refuses commands until then; the rows just added
// are selected once it is done.
bool WaitAdded(HWND w, std::size_t n) {
    // The count alone would pass before the final refill. The selection is set only once that
    // refill is done, so a row count and a nonzero selected count together mark the end. A failed
    // send counts as nothing selected.
    return ui::WaitUntil([&] {
        return Rows(w).size() == n &&
               ui::SendBounded(GetDlgItem(w, IDC_FAV_LIST), LVM_GETSELECTEDCOUNT).value_or(0) > 0;
    });
}

// An Add gives the list a new small-image list, so a changed handle shows that the refill has
// happened.
HIMAGELIST Images(HWND w) {
    return reinterpret_cast<HIMAGELIST>(SendMessageW(GetDlgItem(w, IDC_FAV_LIST), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
}

// An Add refills the list, with pictures of its own, in the order Save
// gives it: the rows by name once that refill (after the list had the
// pictures before) is through.
bool WaitRefilled(HWND w, HIMAGELIST before, const std::vector<std::wstring>& names) {
    // The names alone could already match before the refill, so the image list handle must also
    // have changed.
    const bool reached = ui::WaitUntil([&] { return Images(w) != before && Names(Rows(w)) == names; });
    Settle(w);
    return reached;
}

void SelectRow(HWND w, int index) {
    HWND list = GetDlgItem(w, IDC_FAV_LIST);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    // With index -1, state 0 and mask LVIS_SELECTED, every row is deselected. The second call then
    // selects only the given row, leaving exactly one row selected.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

TEST(FavoritesWin, RowsAreGroupedByTypeAndAConflictBlocksContinueUntilResolved) {
    Folders f;
    const std::wstring both = f.File(L"both.doc"), bothEnc = f.File(L"both.doc.mvt");
    const std::wstring plain = f.File(L"plain.txt"), folder = f.Folder(L"Folder");
    const std::wstring gone = f.tree + L"\\gone.txt";
    Options o;
    // The favourites are given out of order, with a drive root, a missing file and a file that has
    // an encrypted twin.
    o.favorites = {plain, gone, L"C:\\", folder, both};
    auto p = f.Program(o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);

    const std::vector<Row> rows = Rows(w);
    ASSERT_EQ(rows.size(), 5u);
    // The pictures at the system's small-icon size (24 pixels at 144 DPI).
    EXPECT_EQ(ui::ListViewIconWidth(GetDlgItem(w, IDC_FAV_LIST)), GetSystemMetrics(SM_CXSMICON));
    const struct {
        const wchar_t* name;
        std::wstring folder;
        bool icon;
    } want[] = {{L"both.doc", f.tree, true}, {L"", L"C:", true}, {L"Folder", f.tree, true},
                {L"plain.txt", f.tree, true}, {L"gone.txt", f.tree, false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, want[i].name);
        EXPECT_EQ(rows[i].folder, want[i].folder);
        EXPECT_EQ(rows[i].image >= 0, want[i].icon);
    }
    // A conflict shows its text and icon and hides both start buttons.
    const auto conflictShown = [&] {
        return Shows(w, IDT_FAV_CONFLICT) && Shows(w, IDI_FAV_CONFLICT) && !Shows(w, IDB_FAV_SELECTALL) &&
               !Shows(w, IDB_FAV_CONTINUE);
    };
    EXPECT_TRUE(conflictShown());
    EXPECT_EQ(ui::GetText(GetDlgItem(w, IDT_FAV_CONFLICT)), L"Name conflicts with at least one file.");
    ui::Screenshot(w, L"favorites_conflict_en");

    // Manage hides the indicators; Cancel refills and shows them again.
    EnterManage(w);
    EXPECT_FALSE(Shows(w, IDT_FAV_CONFLICT));
    LeaveManage(w, IDB_FAV_CANCEL);
    EXPECT_TRUE(conflictShown());

    // Once the encrypted twin is gone, Save regroups and offers the start.
    ASSERT_TRUE(DeleteFileW(bothEnc.c_str()));
    EnterManage(w);
    LeaveManage(w, IDB_FAV_SAVE);
    EXPECT_FALSE(Shows(w, IDT_FAV_CONFLICT));
    EXPECT_FALSE(Shows(w, IDI_FAV_CONFLICT));
    ASSERT_TRUE(Shows(w, IDB_FAV_SELECTALL));
    ASSERT_TRUE(Shows(w, IDB_FAV_CONTINUE));
    EXPECT_FALSE(Enabled(w, IDB_FAV_CONTINUE));
    EXPECT_EQ(Names(Rows(w)), (std::vector<std::wstring>{L"", L"Folder", L"both.doc", L"plain.txt", L"gone.txt"}));

    // Select All takes what exists and leaves the missing favourite.
    SelectAll(w);
    std::vector<bool> selected;
    for (const auto& r : Rows(w)) selected.push_back(r.selected);
    // Only the four existing rows are selected; the missing gone.txt is left out.
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, true, false}));

    ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
    ASSERT_TRUE(shown.WaitClosed());
    // Closing with IDCANCEL asks for no run.
    EXPECT_FALSE(shown.Result().runRequested);
}

TEST(FavoritesWin, EditsReachTheSettingsFileOnlyOnSaveAndWhole) {
    Folders f;
    const std::wstring a = f.File(L"a.txt"), b = f.File(L"b.txt"), c = f.File(L"c.txt"), d = f.File(L"d.txt");
    const std::wstring e = f.File(L"e.txt");
    const std::wstring sub = f.Folder(L"Sub"), sub2 = f.Folder(L"Sub2");
    const std::wstring link = f.tree + L"\\to Sub2.lnk", empty = f.tree + L"\\empty.lnk";
    // A shortcut to the folder Sub2, and one with an empty target.
    ASSERT_TRUE(cFileInfo().CreateShortcut(link, sub2, L"", L"", 1, L"", L"", 0));
    ASSERT_TRUE(cFileInfo().CreateShortcut(empty, L"", L"", L"", 1, L"", L"", 0));
    Options o;
    o.favorites = {a, sub};
    // Settings unrelated to favourites, used to check that Save keeps them.
    o.settings = L"SaveDelAfterEncrypt=1\r\nFavWinWidth=300\r\n";
    // The exact bytes are kept so the file can be compared before and after the edits.
    const testutil::Bytes before = WriteSettingsFile(f.data, o);
    auto p = MakeProgram(f.data, o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Names(Rows(w)), (std::vector<std::wstring>{L"Sub", L"a.txt"}));

    // Edits that Cancel takes back.
    EnterManage(w);
    HIMAGELIST images = Images(w);
    DropFiles(w, {d}, ListCentre(w));
    ASSERT_TRUE(WaitRefilled(w, images, {L"Sub", L"a.txt", L"d.txt"}));
    LeaveManage(w, IDB_FAV_CANCEL);
    EXPECT_EQ(Names(Rows(w)), (std::vector<std::wstring>{L"Sub", L"a.txt"}));
    // Cancel restores the rows, and the file is still byte for byte as before.
    EXPECT_TRUE(testutil::FileHolds(f.Ini(), before));

    EnterManage(w);
    // Two files through the open-file dialog.
    images = Images(w);
    // The first entry of the Add menu opens the open-file dialog, where two files are chosen
    // together.
    ASSERT_TRUE(ChooseAddItem(w, 0));
    ASSERT_TRUE(ChooseFiles(w, f.tree, {L"b.txt", L"c.txt"}));
    ASSERT_TRUE(WaitRefilled(w, images, {L"Sub", L"a.txt", L"b.txt", L"c.txt"}));
    // A drop of a file, a shortcut (its target, a folder, is added), a
    // shortcut to nothing (nothing is added) and a listed file (refused,
    // said once). The folder added after the files stands before them
    // at once, where Save puts it.
    images = Images(w);
    DropFiles(w, {d, link, empty, a}, ListCentre(w));
    // One box for the refused a.txt; the other items of the drop are still added.
    EXPECT_EQ(AnswerBox(w, IDOK), L"At least one file, folder or primary directory is already contained in the list.");
    EXPECT_TRUE(WaitRefilled(w, images, {L"Sub", L"Sub2", L"a.txt", L"b.txt", L"c.txt", L"d.txt"}))
        << testing::PrintToString(Names(Rows(w)));
    // What was just added is selected.
    std::vector<bool> selected;
    for (const auto& r : Rows(w)) selected.push_back(r.selected);
    // Only Sub2 and d.txt, the two rows the drop added, are selected.
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false, false, false, true}));
    // A drop beside the list adds nothing.
    DropFiles(w, {e}, POINT{2, 2});
    // Remove asks first.
    SelectRow(w, 2);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(w, IDB_FAV_REMOVE); }));
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_REMOVE));
    EXPECT_EQ(AnswerBox(w, IDOK), L"The selected entries will be removed.");
    ASSERT_TRUE(WaitRows(w, 5));
    // A drive root through the folder dialog; what is listed on that drive
    // does not stand in its way.
    images = Images(w);
    // The second entry of the Add menu opens the folder dialog.
    ASSERT_TRUE(ChooseAddItem(w, 1));
    ASSERT_TRUE(ChooseFolder(w, L"C:\\"));
    const std::vector<std::wstring> edited = {L"", L"Sub", L"Sub2", L"b.txt", L"c.txt", L"d.txt"};
    EXPECT_TRUE(WaitRefilled(w, images, edited)) << testing::PrintToString(Names(Rows(w)));
    // Every edit so far lives only in the window; the file is untouched until Save.
    EXPECT_TRUE(testutil::FileHolds(f.Ini(), before));

    // Nothing moves on Save.
    LeaveManage(w, IDB_FAV_SAVE);
    // Grouped and sorted, written with every other setting as it was.
    const std::vector<std::wstring> saved = {L"C:\\", sub, sub2, b, c, d};
    // The file holds full paths, the drive root first, then the folders, then the files.
    EXPECT_EQ(FavoritesInFile(f.Ini()), saved);
    EXPECT_EQ(SettingInFile(f.Ini(), L"SaveDelAfterEncrypt="), 1);
    EXPECT_EQ(SettingInFile(f.Ini(), L"ViewMsgReady="), 0);
    // The other settings stay as they were written.
    EXPECT_EQ(SettingInFile(f.Ini(), L"FavWinWidth="), 300);
    EXPECT_EQ(Names(Rows(w)), edited);
    ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
    ASSERT_TRUE(shown.WaitClosed());
}

TEST(FavoritesWin, RefusesWhatLiesInsideAListedFolderOrDrive) {
    Folders f;
    const std::wstring data = f.Folder(L"Data");
    f.Folder(L"Other");
    // x.txt lies inside Data, which must exist before the file is written.
    const std::wstring inside = f.File(L"Data\\x.txt"), database = f.Folder(L"Database");
    Options o;
    // A listed folder and a listed drive root that also covers paths on a drive that does not
    // exist.
    o.favorites = {data, L"Z:\\"};
    auto p = f.Program(o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    EnterManage(w);
    const struct {
        std::wstring path;
        bool refused;
    } drops[] = {
        {inside, true},
        {f.tree + L"\\Other\\..\\Data", true},  // made canonical before the test
        {f.tree + L"/DATA/", true},
        {L"Z:\\tmp", true},
        {database, false},
    };
    // The two listed rows.
    std::size_t rows = 2;
    for (const auto& drop : drops) {
        SCOPED_TRACE(testing::PrintToString(drop.path));
        const HIMAGELIST images = Images(w);
        // The image list handle is taken before each drop, so an accepted drop shows as a changed
        // handle.
        DropFiles(w, {drop.path}, ListCentre(w));
        if (drop.refused) {
            EXPECT_EQ(AnswerBox(w, IDOK),
                      L"At least one file, folder or primary directory is already contained in the list.");
            // A refused drop is told in a box and leaves the row count as it was.
            EXPECT_TRUE(WaitRows(w, rows));
        } else {
            ++rows;
            EXPECT_TRUE(ui::WaitUntil([&] { return Images(w) != images && Rows(w).size() == rows; }));
            Settle(w);
        }
    }
    // Database only shares a prefix with Data and is added, ending up as the last row.
    EXPECT_EQ(Rows(w).back().name, L"Database");

    // "|" and a double quote group the paths of a run's parameter text, the
    // settings file cannot keep a TAB, and no file name holds "<": a path
    // holding one is refused where it enters, with its reason.
    const std::wstring bar = f.tree + L"\\a|b.txt", quote = f.tree + L"\\say \"x\".txt";
    const std::wstring tab = f.tree + L"\\a\tb.txt", less = f.tree + L"\\a<b.txt";
    // All four bad paths in one drop are told in one box that names each of them.
    DropFiles(w, {bar, quote, tab, less}, ListCentre(w));
    const std::wstring said = AnswerBox(w, IDOK);
    for (const std::wstring& refused : {bar, quote, tab, less})
        EXPECT_NE(said.find(refused), std::wstring::npos) << said;
    // The reason for | and the double quote is given in the box.
    EXPECT_NE(said.find(L"(| or \")"), std::wstring::npos) << said;
    EXPECT_EQ(Rows(w).size(), rows);
    LeaveManage(w, IDB_FAV_CANCEL);
    ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
    ASSERT_TRUE(shown.WaitClosed());
}

TEST(FavoritesWin, ContinueLeavesTheSelectedPathsAndTheCommandEncryptsThem) {
    Folders f;
    const std::wstring one = f.File(L"one.txt"), two = f.File(L"two words.txt"), three = f.File(L"three.txt");
    {
        Options o;
        o.favorites = {two, one, three};
        auto p = f.Program(o);
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        // The rows are sorted by name, so rows 0 and 2 are one.txt and "two words.txt". The second
        // select does not clear the first, and three.txt is left out.
        SelectRow(w, 0);
        LVITEMW item{};
        item.stateMask = item.state = LVIS_SELECTED;
        SendMessageW(GetDlgItem(w, IDC_FAV_LIST), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(w, IDB_FAV_CONTINUE); }));
        ASSERT_TRUE(ui::ClickById(w, IDB_FAV_CONTINUE));
        ASSERT_TRUE(shown.WaitClosed());
        EXPECT_TRUE(shown.Result().runRequested);
        // Each path is quoted and separated by a blank, in row order.
        EXPECT_EQ(shown.Result().runText, L"\"" + one + L"\" \"" + two + L"\"");
    }

    // Through the command: a small tree and a file, encrypted by the run.
    const std::wstring tree = f.Folder(L"tree");
    // The zero-size file is also counted and encrypted.
    const std::vector<std::wstring> inTree = {f.File(L"tree\\x.bin", 3000), f.File(L"tree\\y.bin", 0)};
    f.Folder(L"tree\\deeper");
    const std::wstring deep = f.File(L"tree\\deeper\\z.doc", 70000);
    Options o;
    o.favorites = {tree, three};
    // Deleting after encryption is switched on, so each original file must be gone afterwards.
    o.settings = L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=0\r\n";
    auto p = f.Program(o);
    ShownWindow shown(*p, true);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    SelectAll(w);
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_CONTINUE));
    ASSERT_TRUE(ui::WaitForWindowGone(w));
    HWND run = nullptr;
    ASSERT_TRUE(ui::WaitUntil(
        [&] {
            run = ui::FindTopWindow({L"#32770", L"Morvantide", GetCurrentProcessId()});
            return run && IsWindowEnabled(GetDlgItem(run, IDB_RUN_ENCRYPT));
        },
        kRunTimeout));
    // The three files under the selected folder, subfolder included, plus three.txt, make four.
    EXPECT_EQ(ui::GetText(GetDlgItem(run, IDT_RUN_COUNT)), L"4");
    ASSERT_TRUE(ui::ClickById(run, IDB_RUN_ENCRYPT));
    ASSERT_TRUE(ui::WaitUntil([&] { return shown.Closed(); }, kRunTimeout));
    // Each file selected through a favourite now exists only in its ".mvt" form.
    for (const std::wstring& file : {inTree[0], inTree[1], deep, three}) {
        EXPECT_TRUE(Exists(file + L".mvt")) << testing::PrintToString(file);
        EXPECT_FALSE(Exists(file)) << testing::PrintToString(file);
    }
    // one.txt was not among these favourites and is left as it was.
    EXPECT_TRUE(Exists(one));
    // The run's parameter text is empty once the run has ended.
    EXPECT_TRUE(p->State.Run.parameterText.empty());
}

// R: is the test's USB stick.
bool HasStick() { return GetDriveTypeW(L"R:\\") == DRIVE_REMOVABLE; }

// The process id in the name keeps concurrent runs apart. The folder and its contents are removed
// when the test ends.
struct StickFolder {
    std::wstring path = L"R:\\mvt_fav_" + std::to_wstring(GetCurrentProcessId());
    StickFolder() { CreateDirectoryW(path.c_str(), nullptr); }
    ~StickFolder() { platform::RemoveTree(path); }
};

TEST(FavoritesWin, FavouritesOnTheStickKeepTheDriveMarker) {
    if (!HasStick()) GTEST_SKIP() << "no removable drive R:";
    Folders f;
    StickFolder stick;
    const std::wstring docs = stick.path + L"\\Docs";
    CreateDirectoryW(docs.c_str(), nullptr);
    const std::wstring note = stick.path + L"\\note.txt";
    testutil::WriteBytes(note, testutil::PatternBytes(5, 5));
    // The stick path with its drive replaced by the marker.
    const std::wstring marked = L"**" + stick.path.substr(2);
    Options o;
    o.usbMode = true;
    o.programDrive = L"R:";
    WriteSettingsFile(f.data, o);
    {
        auto p = MakeProgram(f.data, o);
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        EnterManage(w);
        // A lowercase "r:" drive on the dropped folder still counts as the program's drive.
        DropFiles(w, {L"r:\\" + docs.substr(3), note}, ListCentre(w));
        ASSERT_TRUE(WaitAdded(w, 2));
        // The folder row comes first, with the marker shown in its folder column.
        EXPECT_EQ(Rows(w)[0].folder, marked);
        LeaveManage(w, IDB_FAV_SAVE);
        ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
        ASSERT_TRUE(shown.WaitClosed());
    }
    // Both stored paths keep the marker.
    EXPECT_EQ(FavoritesInFile(f.Ini()), (std::vector<std::wstring>{marked + L"\\Docs", marked + L"\\note.txt"}));

    // Read again, the marker stands for the program's drive of the day.
    auto p = MakeProgram(f.data, o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    SelectAll(w);
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_CONTINUE));
    ASSERT_TRUE(shown.WaitClosed());
    EXPECT_TRUE(shown.Result().runRequested);
    // The marker is expanded to "R:", and the rest of each path keeps its case.
    EXPECT_EQ(shown.Result().runText, L"\"R:" + docs.substr(2) + L"\" \"R:" + note.substr(2) + L"\"");
}

TEST(FavoritesWin, ManageNeedsAMasterChannelAndAWritableSettingsFile) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Folders f;
        Options o;
        // Slot A is used for the locked case, which is told that the file is read-only. Slot C is
        // told that a master passphrase must be activated.
        o.slot = locked ? C_MVT_PHRFILE::PHR_SLOT_A() : C_MVT_PHRFILE::PHR_SLOT_C();
        auto p = f.Program(o);
        // Held open for reading by another program, the file cannot be
        // opened to write (a read-only attribute does not stop Wine's root).
        const platform::UniqueHandle reader(
            locked ? CreateFileW(f.Ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                   : nullptr);
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(ui::ClickById(w, IDB_FAV_MANAGE));
        // The path is followed by two carriage returns and then the reason.
        const std::wstring said = locked ? p->State.Paths.SettingsFilePath + L"\r\rThe file is readonly."
                                         : L"You must activate a master passphrase to be able to use this function.";
        EXPECT_EQ(AnswerBox(w, IDOK), said);
        // After the box the window is still in normal mode.
        EXPECT_TRUE(Shows(w, IDB_FAV_MANAGE));
        EXPECT_FALSE(Shows(w, IDB_FAV_SAVE));
        ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
        ASSERT_TRUE(shown.WaitClosed());
    }
}

TEST(FavoritesWin, AFailedWriteIsSaidAndTheFileStaysAsItWas) {
    Folders f;
    const std::wstring a = f.File(L"a.txt");
    Options o;
    const testutil::Bytes before = WriteSettingsFile(f.data, o);
    auto p = MakeProgram(f.data, o);
    // This writer fails with ERROR_DISK_FULL without touching the disk, which takes Save down its
    // failure path.
    p->Objects.IniFile.SetWriter([](const std::wstring&, std::span<const std::uint8_t>, std::uint32_t& err) {
        err = ERROR_DISK_FULL;
        return false;
    });
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    EnterManage(w);
    DropFiles(w, {a}, ListCentre(w));
    ASSERT_TRUE(WaitAdded(w, 1));
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_SAVE));
    EXPECT_EQ(AnswerBox(w, IDOK), L"The modifications could not be saved.");
    // The failed write leaves the file exactly as it was.
    EXPECT_TRUE(testutil::FileHolds(f.Ini(), before));
    // Saved in the program all the same: closing asks nothing.
    ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
    ASSERT_TRUE(shown.WaitClosed());
}

// The open-file dialog answers FALSE for a cancel and for a failure alike;
// only a failure is told, and neither adds anything.
TEST(FavoritesWin, AFailedOpenFileDialogIsToldAndACancelIsNot) {
    const struct {
        const char* name;
        DWORD error;
        std::wstring said;
    } cases[] = {
        {"cancelled", 0, L""},
        {"failed", CDERR_DIALOGFAILURE, L"Unexpected error in Favorites.GetOpenFileName() (65535)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        Options o;
        o.favorites = {f.File(L"a.txt")};
        auto p = f.Program(o);
        std::atomic<int> opened{0};
        OpenFilesSeam seam;
        // Counts the calls and returns FALSE without showing a dialog, so the extended error
        // decides what is told.
        seam.open = [&](OPENFILENAMEW&) {
            ++opened;
            return FALSE;
        };
        seam.extendedError = [&] { return c.error; };
        ShownWindow shown(*p, false, &seam);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        EnterManage(w);
        ASSERT_TRUE(ChooseAddItem(w, 0));
        // Waits for the seam to be called before looking for a box.
        ASSERT_TRUE(ui::WaitUntil([&] { return opened == 1; }));
        if (c.said.empty()) {
            Settle(w);
            // Only the favourites window is open, so no box was shown.
            EXPECT_EQ(ui::FindDialogs(GetCurrentProcessId()).size(), 1u);
        } else {
            // The failure box is owned by the favourites window and has the Favorites text as its
            // caption.
            HWND box = WaitForOwned(w, p->Objects.Texts.GetText(txt::kFavorites));
            ASSERT_NE(box, nullptr);
            const auto info = ui::ReadMessageBox(box);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->text, c.said);
            ASSERT_TRUE(ui::ClickById(box, IDOK));
            ASSERT_TRUE(ui::WaitForWindowGone(box));
        }
        Settle(w);
        // Neither a cancel nor a failure adds a row.
        EXPECT_EQ(Names(Rows(w)), (std::vector<std::wstring>{L"a.txt"}));
        LeaveManage(w, IDB_FAV_CANCEL);
        ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
        ASSERT_TRUE(shown.WaitClosed());
    }
}

TEST(FavoritesWin, UnsavedEditsAreAskedForUnlessTheStickIsPulled) {
    enum class End { No, Yes, StickPulled };
    for (const End end : {End::No, End::Yes, End::StickPulled}) {
        SCOPED_TRACE(static_cast<int>(end));
        Folders f;
        const std::wstring a = f.File(L"a.txt"), b = f.File(L"b.txt");
        Options o;
        o.favorites = {a};
        o.usbMode = true;
        o.programDrive = L"R:";
        const testutil::Bytes before = WriteSettingsFile(f.data, o);
        auto p = MakeProgram(f.data, o);
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        EnterManage(w);
        DropFiles(w, {b}, ListCentre(w));
        ASSERT_TRUE(WaitAdded(w, 2));
        if (end == End::StickPulled) {
            // The program's drive R: is reported as removed. The send is synchronous, and the
            // window then closes without asking about the unsaved edits.
            DEV_BROADCAST_VOLUME volume = ui::VolumeOf(L'R');
            SendMessageW(w, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
        } else {
            // Escape asks; Cancel keeps the window and its edits.
            ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
            // The first Escape is answered with Cancel, which keeps the window open.
            EXPECT_EQ(AnswerBox(w, IDCANCEL), L"Save your changes?");
            EXPECT_FALSE(shown.Closed());
            ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
            // The second Escape is answered with Yes or No.
            AnswerBox(w, end == End::Yes ? IDYES : IDNO);
        }
        ASSERT_TRUE(shown.WaitClosed());
        // Only Yes writes the added file; No and a pulled stick leave the file as it was.
        if (end == End::Yes)
            EXPECT_EQ(FavoritesInFile(f.Ini()), (std::vector<std::wstring>{a, b}));
        else
            EXPECT_TRUE(testutil::FileHolds(f.Ini(), before));
    }
}

// The end does not wait for an open menu: pulling the stick closes the Add
// menu and then the window.
TEST(FavoritesWin, AnOpenMenuGoesWhenTheStickIsPulled) {
    Folders f;
    Options o;
    o.favorites = {f.File(L"a.txt")};
    o.usbMode = true;
    o.programDrive = L"R:";
    WriteSettingsFile(f.data, o);
    auto p = MakeProgram(f.data, o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    EnterManage(w);
    ASSERT_TRUE(ui::ClickById(w, IDB_FAV_ADD));
    HWND menu = nullptr;
    // "#32768" is the system's class for popup menus; the Add menu is found by it.
    ASSERT_TRUE(ui::WaitUntil([&] { return (menu = ui::FindTopWindow({L"#32768", L"", GetCurrentProcessId()})); }));
    DEV_BROADCAST_VOLUME volume = ui::VolumeOf(L'R');
    // Sent while the menu is still open.
    ui::SendBounded(w, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    EXPECT_TRUE(ui::WaitForWindowGone(menu));
    EXPECT_TRUE(shown.WaitClosed());
    // A menu left open is cancelled so it does not outlive the test.
    if (IsWindow(menu)) PostMessageW(w, WM_CANCELMODE, 0, 0);
}

TEST(FavoritesWin, KeepsItsSizeAcrossSaveWithinTheLimits) {
    Folders f;
    Options o;
    o.settings = L"FavWinWidth=400\r\nFavWinHeight=200\r\n";
    auto p = f.Program(o);
    ShownWindow shown(*p, false);
    HWND w = shown.WaitReady();
    ASSERT_NE(w, nullptr);
    const auto clientUnits = [&] {
        // MapDialogRect turns a 4×8 dialog-unit rectangle into pixels, which gives the pixel size
        // of a unit. For example, if 4 units map to 8 pixels, MulDiv(800, 4, 8) gives 400 units
        // for an 800-pixel width.
        RECT client, unit{0, 0, 4, 8};
        GetClientRect(w, &client);
        MapDialogRect(w, &unit);
        return std::pair{MulDiv(client.right, 4, unit.right), MulDiv(client.bottom, 8, unit.bottom)};
    };
    EXPECT_EQ(clientUnits(), (std::pair{400, 200}));
    const struct {
        int width, height;  // pixels asked for; 0: as it is
        int storedWidth, storedHeight;
    } cases[] = {{0, 0, 400, 200}, {40, 30, 284, 120}, {6000, 5000, 1024, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        if (c.width) SetWindowPos(w, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
        // Manage followed by Save without edits writes the current size.
        EnterManage(w);
        LeaveManage(w, IDB_FAV_SAVE);
        EXPECT_EQ(SettingInFile(f.Ini(), L"FavWinWidth="), c.storedWidth);
        EXPECT_EQ(SettingInFile(f.Ini(), L"FavWinHeight="), c.storedHeight);
    }
    ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
    ASSERT_TRUE(shown.WaitClosed());
}

// Every row's two columns, "name | folder", in list order.
std::vector<std::wstring> RowTexts(HWND list) {
    std::vector<std::wstring> out;
    const int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
        wchar_t name[MAX_PATH] = {}, folder[MAX_PATH] = {};
        ListView_GetItemText(list, i, 0, name, MAX_PATH);
        ListView_GetItemText(list, i, 1, folder, MAX_PATH);
        out.push_back(std::wstring(name) + L" | " + folder);
    }
    return out;
}

// Names shorter than the first column's title ("Datei/Ordner") leave
// the title whole, in both languages and both modes.
TEST(FavoritesWin, ShortNamesLeaveTheColumnTitlesWhole) {
    for (const int language : {C_LANGUAGE::GermanIndex(), C_LANGUAGE::EnglishIndex()}) {
        SCOPED_TRACE(language);
        Folders f;
        f.File(L"a.txt");
        Options o;
        o.language = language;
        o.favorites = {f.tree + L"\\a.txt"};
        auto p = f.Program(o);
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        const HWND list = GetDlgItem(w, IDC_FAV_LIST);
        // An empty result means no column title is cut off.
        EXPECT_EQ(ui::CutColumnTitles(list), std::vector<int>{});
        EnterManage(w);
        EXPECT_EQ(ui::CutColumnTitles(list), std::vector<int>{});
        LeaveManage(w, IDB_FAV_CANCEL);
        ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
        ASSERT_TRUE(shown.WaitClosed());
    }
}

TEST(FavoritesWin, NormalAndManageModeInBothLanguages) {
    for (const int language : {C_LANGUAGE::GermanIndex(), C_LANGUAGE::EnglishIndex()}) {
        const std::wstring code = language == C_LANGUAGE::GermanIndex() ? L"de" : L"en";
        SCOPED_TRACE(testing::PrintToString(code));
        Folders f;
        f.File(L"Bericht.docx");
        f.File(L"Tabelle.xlsx");
        Options o;
        o.language = language;
        o.favorites = {f.Folder(L"Projekte"), f.tree + L"\\Bericht.docx", f.tree + L"\\Tabelle.xlsx",
                       f.tree + L"\\verschoben.txt", L"C:\\"};
        auto p = f.Program(o);
        const C_LANGUAGE& t = p->Objects.Texts;
        ShownWindow shown(*p, false);
        HWND w = shown.WaitReady();
        ASSERT_NE(w, nullptr);
        // The button texts come from the program's own language tables, in the chosen language.
        EXPECT_EQ(ui::GetText(GetDlgItem(w, IDB_FAV_MANAGE)), t.GetText(txt::kManage));
        EXPECT_EQ(ui::GetText(GetDlgItem(w, IDB_FAV_CONTINUE)), t.GetText(txt::kContinue));
        SelectAll(w);
        Settle(w);
        // The two columns fill the list: no third, untitled one in the header.
        const HWND list = GetDlgItem(w, IDC_FAV_LIST);
        // The widths of the two columns together reach at least the list's client width, so no
        // empty third column shows in the header.
        auto columnsFill = [&] {
            RECT client{};
            GetClientRect(list, &client);
            return ListView_GetColumnWidth(list, 0) + ListView_GetColumnWidth(list, 1) >= client.right;
        };
        EXPECT_TRUE(columnsFill());
        // Kept to compare against manage mode.
        const std::vector<std::wstring> normalRows = RowTexts(list);
        ui::Screenshot(w, (L"favorites_normal_" + code).c_str());
        EnterManage(w);
        EXPECT_EQ(ui::GetText(GetDlgItem(w, IDB_FAV_ADD)), t.GetText(txt::kAdd));
        EXPECT_EQ(ui::GetText(GetDlgItem(w, IDB_FAV_REMOVE)), t.GetText(txt::kRemove));
        EXPECT_TRUE(columnsFill());
        // The same rows in the same order as in the normal mode.
        EXPECT_EQ(RowTexts(list), normalRows);
        ui::Screenshot(w, (L"favorites_manage_" + code).c_str());
        LeaveManage(w, IDB_FAV_CANCEL);
        ASSERT_TRUE(ui::PostCommand(w, IDCANCEL));
        ASSERT_TRUE(shown.WaitClosed());
    }
}

}  // namespace
