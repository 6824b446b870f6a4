// The real setup program under Wine, driven through its wizard as a person
// would: every page, both routes, the refusals of a changed payload, of a
// foreign main program and of a foreign starter, and the route through the
// install helper into Program Files.
#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/UniqueHandleWin.h"
#include "platform/Path.h"
#include "settings/FileInfo.h"
#include "settings/InstallEntry.h"
#include "settings/WindowsInfo.h"
#include "setup/SetupIds.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"
#include "ui/UiDriver.h"
#include "ui/BusyGuardWin.h"
#include "uninstall/UninstallWin.h"
#include "platform/SingleInstance.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/UninstallTexts.h"
#include "util/TestStrings.h"

namespace {

constexpr wchar_t kCaption[] = L"Morvantide Setup";
constexpr auto kSlow = std::chrono::milliseconds(15000);

using testutil::Wide;
using testutil::Narrow;

std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::vector<std::uint8_t> b;
    std::uint32_t err = 0;
    EXPECT_TRUE(platform::ReadWholeFile(path, b, err)) << Narrow(path) << " " << err;
    return b;
}

// The files a copy installs, with where the build made them.
const struct {
    const wchar_t* name;
    const char* source;
    bool usb;  // also on a USB drive
} kInstalled[] = {
    {L"mvt.exe", MVT_MVT_EXE, true},              {L"init.exe", MVT_INIT_EXE, true},
    {L"uninstall.exe", MVT_UNINSTALL_EXE, false}, {L"mvt.bmp", MVT_BITMAP, true},
    {L"mvt_de.chm", MVT_HELP_DE, true},           {L"mvt_en.chm", MVT_HELP_EN, true},
};

int CountSetupTempFolders() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((std::wstring(temp) + L"Morvantide-*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileW(f, &fd));
    FindClose(f);
    return n;
}

// The setup folders (Morvantide-*) below a temporary folder.
std::vector<std::wstring> SetupTempFoldersIn(const std::wstring& temp) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((temp + L"\\Morvantide-*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return found;
    do found.push_back(temp + L"\\" + fd.cFileName);
    while (FindNextFileW(f, &fd));
    FindClose(f);
    return found;
}

// The names and contents of the files in a folder.
std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> Snapshot(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> files;
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back({fd.cFileName, Bytes(folder + L"\\" + fd.cFileName)});
    } while (FindNextFileW(f, &fd));
    FindClose(f);
    std::sort(files.begin(), files.end());
    return files;
}

// Every file of a snapshot again, by name and content.
void ExpectSameFiles(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& before,
                     const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& after) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(Narrow(before[i].first));
        EXPECT_EQ(after[i].first, before[i].first);
        EXPECT_TRUE(after[i].second == before[i].second);
    }
}

// A settings file as text (UTF-16 with its mark), and written back so.
std::wstring IniText(const std::wstring& path) {
    const std::vector<std::uint8_t> b = Bytes(path);
    std::wstring t;
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) t.push_back(static_cast<wchar_t>(b[i] | (b[i + 1] << 8)));
    return t;
}
void WriteIniText(const std::wstring& path, const std::wstring& text) {
    std::vector<std::uint8_t> b = {0xFF, 0xFE};
    for (wchar_t c : text) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(path, b, err));
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, err));
}

std::wstring ShortPathOf(const std::wstring& path) {
    wchar_t out[MAX_PATH] = {};
    const DWORD n = GetShortPathNameW(path.c_str(), out, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(out, n) : path;
}

// The names in a folder that an interrupted or failed copy leaves.
std::vector<std::wstring> Leftovers(const std::wstring& folder) {
    std::vector<std::wstring> found;
    for (const wchar_t* pattern : {L"\\*.~old", L"\\*.~new"}) {
        WIN32_FIND_DATAW fd;
        HANDLE f = FindFirstFileW((folder + pattern).c_str(), &fd);
        if (f == INVALID_HANDLE_VALUE) continue;
        do found.push_back(fd.cFileName);
        while (FindNextFileW(f, &fd));
        FindClose(f);
    }
    return found;
}

std::vector<std::uint8_t> WithTail(const char* program) {
    std::vector<std::uint8_t> b = Bytes(Wide(program));
    b.insert(b.end(), 16, 0x5A);  // an older build of the same program
    return b;
}

// An installation of version 2.4.20 with its help files, each program an
// older build of the same.
void WriteOldInstallation(const std::wstring& folder) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(folder, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe").c_str(), FALSE));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\init.exe", WithTail(MVT_INIT_EXE), err));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\uninstall.exe", WithTail(MVT_UNINSTALL_EXE), err));
    WriteText(folder + L"\\mvt_de.chm", "old help");
    WriteText(folder + L"\\mvt_en.chm", "old help");
}

// TMP and TEMP of the programs this test starts, for as long as it lives.
class TempFolderForChildren {
  public:
    explicit TempFolderForChildren(const std::wstring& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH * 2] = {};
            const DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH * 2);
            saved_.push_back({name, n ? std::wstring(old, n) : std::wstring()});
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    ~TempFolderForChildren() {
        for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
    }

  private:
    std::vector<std::pair<const wchar_t*, std::wstring>> saved_;
};

class SetupWin : public testing::Test {
  protected:
    void TearDown() override {
        setup_.Kill();
        for (const std::wstring& f : made_)
            if (!platform::RemoveTree(f)) DeleteFileW(f.c_str());  // a file of its own
        for (const std::wstring& k : keys_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, k.c_str());
    }

    // The wizard once its preparation has ended.
    HWND Start(const std::wstring& exe = Wide(MVT_SETUP_EXE)) {
        EXPECT_EQ(setup_.Start(exe, {}), 0u);
        HWND d = ui::WaitForTopWindow({L"#32770", kCaption, setup_.Id()}, kSlow);
        wizard_ = d;
        if (!d) return nullptr;
        // The page's button comes last, once the page is whole.
        ui::WaitUntil([&] { return Visible(d, IDOK) && (Visible(d, IDC_SETUP_TEXT) || Visible(d, IDC_SETUP_REASON)); },
                      kSlow);
        return d;
    }
    bool Visible(HWND d, int id) { return IsWindowVisible(ui::FindControl(d, id)) != FALSE; }
    bool Enabled(HWND d, int id) { return IsWindowEnabled(ui::FindControl(d, id)) != FALSE; }
    std::wstring Text(HWND d, int id) { return ui::GetText(ui::FindControl(d, id)).value_or(L"?"); }
    bool WaitVisible(HWND d, int id) { return ui::WaitUntil([&] { return Visible(d, id); }, kSlow); }
    bool Next(HWND d) {
        return ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow) && ui::ClickById(d, IDOK);
    }

    // Agreement accepted, the route chosen: the wizard on page 3.
    void ToTargetPage(HWND d, int route, const wchar_t* shot = nullptr, int languageItem = -1) {
        if (languageItem >= 0) {
            ASSERT_TRUE(ui::SelectComboItem(ui::FindControl(d, IDC_SETUP_LANGUAGE), languageItem));
            // Every language but German and English brings its note.
            if (languageItem != 0 && languageItem != 1) TakeWarning();
        }
        ASSERT_TRUE(ui::SetCheck(ui::FindControl(d, IDC_SETUP_AGREED), true));
        ASSERT_TRUE(Next(d));
        ASSERT_TRUE(WaitVisible(d, IDC_SETUP_ROUTE_USB));
        if (shot) ui::Screenshot(d, shot);
        ASSERT_TRUE(ui::Click(ui::FindControl(d, route)));
        ASSERT_TRUE(ui::WaitUntil([&] { return ui::GetCheck(ui::FindControl(d, route)) == BST_CHECKED; }));
        ASSERT_TRUE(Next(d));
        ASSERT_TRUE(WaitVisible(d, route == IDC_SETUP_ROUTE_FOLDER ? IDC_SETUP_TARGET : IDC_SETUP_DRIVES));
    }

    // Page 3 of the folder route to page 4 with this target.
    void ToConfirmPage(HWND d, const std::wstring& target) {
        ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), target));
        ASSERT_TRUE(Next(d));
        ASSERT_TRUE(ui::WaitUntil([&] { return !Visible(d, IDC_SETUP_TARGET) && Enabled(d, IDOK); }, kSlow));
    }

    void ExpectFinished(HWND d, const std::wstring& heading) {
        ASSERT_TRUE(WaitVisible(d, IDC_SETUP_FINISH_HEAD));
        EXPECT_EQ(Text(d, IDC_SETUP_FINISH_HEAD), heading);
        EXPECT_EQ(Text(d, IDOK), L"Finish");
        EXPECT_FALSE(Visible(d, IDCANCEL));
    }

    void ExpectCopied(const std::wstring& folder, bool usb) {
        for (const auto& f : kInstalled) {
            SCOPED_TRACE(Narrow(f.name));
            if (!usb || f.usb) EXPECT_EQ(Bytes(folder + L"\\" + f.name), Bytes(Wide(f.source)));
            else EXPECT_FALSE(platform::FileExists(folder + L"\\" + f.name));
        }
        EXPECT_TRUE(platform::FileExists(folder + L"\\mvt.ini"));
    }

    // The setup's message box (captioned like the wizard): its text, closed
    // with the button given.
    std::wstring TakeWarning(int button = IDOK) {
        HWND box = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(setup_.Id())) {
                if (w != wizard_ && ui::GetText(w).value_or(L"") == kCaption) box = w;
            }
            return box != nullptr;
        }, kSlow);
        if (!box) return L"<no box>";
        const std::wstring text = ui::ReadMessageBox(box).value_or(ui::MessageBoxInfo{}).text;
        ui::ClickById(box, button);
        ui::WaitForWindowGone(box);
        return text;
    }

    // Enter as the keyboard gives it: to the control with the focus. False
    // when no control of the wizard has the focus: the key reaches none.
    bool PressEnter(HWND d) {
        HWND focus = nullptr;
        if (!ui::WaitUntil([&] { return (focus = ui::KeyboardFocus(d)) != nullptr; }, ui::Millis(3000))) return false;
        return PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001) && PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC01C0001);
    }

    ui::ChildProcess setup_;
    HWND wizard_ = nullptr;
    std::vector<std::wstring> made_, keys_;
};

// Page by page to a folder: the agreement in German, French and English
// (English for the other languages, which bring their note), a foreign
// mvt.exe in the target refused, then the copy with its log and finish.
TEST_F(SetupWin, FolderRouteWalksEveryPageAndCopiesTheCarriedFiles) {
    const int before = CountSetupTempFolders();
    const std::wstring target = platform::MakeTempDirectory(L"mvtsetup") + L"\\Suite";
    made_.push_back(target.substr(0, target.size() - 6));
    HWND d = Start();
    ASSERT_TRUE(d);
    ASSERT_TRUE(Visible(d, IDC_SETUP_AGREED));
    EXPECT_FALSE(Enabled(d, IDOK));

    HWND combo = ui::FindControl(d, IDC_SETUP_LANGUAGE);
    const struct {
        int index;
        const wchar_t* starts;
        const wchar_t* note;  // every language but German and English brings one
    } languages[] = {
        {0, L"MORVANTIDE - LIZENZVERTRAG", nullptr},
        {2, L"\xFEFFMORVANTIDE - CONTRAT", L"La langue choisie"},
        {3, L"MORVANTIDE - END USER", L"A kiv\u00E1lasztott nyelv"},  // Hungarian: English agreement
        {1, L"MORVANTIDE - END USER", nullptr},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.index);
        ASSERT_TRUE(ui::SelectComboItem(combo, l.index));
        if (l.note) {
            const std::wstring w = TakeWarning();
            EXPECT_NE(w.find(l.note), std::wstring::npos) << Narrow(w);
        }
        // The choice is posted: the text follows once the wizard has read it.
        const std::wstring starts = l.starts[0] == 0xFEFF ? l.starts + 1 : l.starts;
        std::wstring text;
        ui::WaitUntil([&] { return (text = Text(d, IDC_SETUP_TEXT)).find(starts) != std::wstring::npos; });
        EXPECT_NE(text.find(starts), std::wstring::npos) << Narrow(text.substr(0, 40));
        EXPECT_LT(text.find(starts), 2u);
        if (l.index == 0) ui::Screenshot(d, L"setup_1_agreement_de");
    }
    EXPECT_EQ(Text(d, IDC_SETUP_AGREED), L"Agreement read and accepted");
    ui::Screenshot(d, L"setup_1_agreement");

    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER, L"setup_2_route");
    // Outside Program Files there is no start-menu entry to make.
    ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), target));
    EXPECT_FALSE(Enabled(d, IDC_SETUP_START_MENU));
    EXPECT_EQ(ui::GetCheck(ui::FindControl(d, IDC_SETUP_START_MENU)), BST_UNCHECKED);
    ui::Screenshot(d, L"setup_3_folder");

    // Something else's mvt.exe in the target is not updated.
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(target, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (target + L"\\mvt.exe").c_str(), FALSE));
    ToConfirmPage(d, target);
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    const std::wstring w = TakeWarning();
    EXPECT_NE(w.find(L"unknown or obsolete program file"), std::wstring::npos) << Narrow(w);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK) && Enabled(d, IDC_SETUP_BACK); }));

    ASSERT_TRUE(DeleteFileW((target + L"\\mvt.exe").c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDC_SETUP_BACK));
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_TARGET));
    ToConfirmPage(d, target);
    EXPECT_EQ(Text(d, IDOK), L"Install >");
    EXPECT_NE(Text(d, IDC_SETUP_TEXT).find(target), std::wstring::npos);
    ui::Screenshot(d, L"setup_4_confirm");
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ExpectFinished(d, L"Installation completed successfully.");
    ui::Screenshot(d, L"setup_5_finish");
    ExpectCopied(target, false);

    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
    EXPECT_EQ(CountSetupTempFolders(), before);
}

// The keyboard is never lost: after every page change Enter goes on,
// also once the focused box of the agreement has gone with its page and
// once Continue, clicked and so focused, was greyed while the target was
// checked.
TEST_F(SetupWin, EnterMovesOnAfterEveryPageChange) {
    const std::wstring target = platform::MakeTempDirectory(L"mvtsetup") + L"\\Keys";
    made_.push_back(target.substr(0, target.size() - 5));
    HWND d = Start();
    ASSERT_TRUE(d);
    // The box takes the focus with its click.
    ASSERT_TRUE(ui::SetCheck(ui::FindControl(d, IDC_SETUP_AGREED), true));
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }));
    ASSERT_TRUE(PressEnter(d));
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_ROUTE_FOLDER));
    ASSERT_TRUE(PressEnter(d));
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_TARGET));
    ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), target));
    ASSERT_TRUE(Next(d));
    ASSERT_TRUE(ui::WaitUntil([&] { return !Visible(d, IDC_SETUP_TARGET) && Enabled(d, IDOK); }, kSlow));
    EXPECT_EQ(Text(d, IDOK), L"Install >");
    ASSERT_TRUE(PressEnter(d));
    ExpectFinished(d, L"Installation completed successfully.");
    ExpectCopied(target, false);
    ASSERT_TRUE(PressEnter(d));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// An installation of another version in the target: another major version
// and a newer one are refused with their version, an older one is updated
// after a question that the user may decline.
TEST_F(SetupWin, VersionOfAnExistingInstallationDecides) {
    const std::wstring target = platform::MakeTempDirectory(L"mvtsetup") + L"\\Old";
    made_.push_back(target.substr(0, target.size() - 4));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(target, err));
    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (target + L"\\mvt.exe").c_str(), FALSE));
    ToConfirmPage(d, target);
    EXPECT_EQ(Text(d, IDOK), L"Update >");

    const struct {
        const char* installed;
        const wchar_t* says;
        int answer;
    } steps[] = {
        {MVT_MVT_3_0_0_EXE, L"of the major version 3.xx.xx:", IDOK},
        {MVT_MVT_2_4_34_EXE, L"installation v2.4.34 can be updated only with the Setup of higher version", IDOK},
        {MVT_MVT_2_4_20_EXE, L"installation v2.4.20 is updated:", IDCANCEL},
        {MVT_MVT_2_4_20_EXE, L"installation v2.4.20 is updated:", IDOK},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.installed);
        ASSERT_TRUE(CopyFileW(Wide(step.installed).c_str(), (target + L"\\mvt.exe").c_str(), FALSE));
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }));
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        const std::wstring text = TakeWarning(step.answer);
        EXPECT_NE(text.find(step.says), std::wstring::npos) << Narrow(text);
        EXPECT_NE(text.find(target), std::wstring::npos);
    }
    ExpectFinished(d, L"Update completed successfully.");
    EXPECT_EQ(Bytes(target + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_EXE)));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// To the removable drive R:: a foreign Morvantide.exe at the root stops the
// route and changes nothing; an earlier starter of ours under another name
// is replaced under its own name.
TEST_F(SetupWin, UsbRouteWritesTheSuiteAndReplacesOnlyOurStarter) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    // What a run that was killed half-way may have left on the stick.
    DeleteFileW(L"R:\\Old Starter.exe");
    made_.push_back(L"R:\\Apps");
    made_.push_back(L"R:\\Morvantide.exe");
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), L"R:\\Morvantide.exe", FALSE));
    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_USB);
    HWND drives = ui::FindControl(d, IDC_SETUP_DRIVES);
    // The list is filled on a worker; "Please choose..." is selected at its end.
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::ComboSelection(drives) == 0; }, kSlow));
    EXPECT_FALSE(Enabled(d, IDOK));
    const std::vector<std::wstring> items = ui::ComboItems(drives).value_or(std::vector<std::wstring>{});
    int r = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].rfind(L"R:", 0) == 0) r = static_cast<int>(i);
    }
    ASSERT_GT(r, 0);
    ASSERT_TRUE(ui::SelectComboItem(drives, r));
    // The folder line follows once the drive's write test has run.
    EXPECT_TRUE(ui::WaitUntil([&] { return Text(d, IDC_SETUP_USB_FOLDER) == L"R:\\Apps\\Morvantide"; }, kSlow))
        << Narrow(Text(d, IDC_SETUP_USB_FOLDER));
    ui::Screenshot(d, L"setup_3_usb");
    ASSERT_TRUE(Next(d));
    ASSERT_TRUE(ui::WaitUntil([&] { return !Visible(d, IDC_SETUP_DRIVES) && Enabled(d, IDOK); }, kSlow));
    EXPECT_NE(Text(d, IDC_SETUP_TEXT).find(L"R:\\Apps\\Morvantide"), std::wstring::npos);

    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_NE(TakeWarning().find(L"is not a Morvantide starter"), std::wstring::npos);
    EXPECT_FALSE(platform::DirectoryExists(L"R:\\Apps"));
    EXPECT_EQ(Bytes(L"R:\\Morvantide.exe"), Bytes(Wide(MVT_INSTALL_EXE)));

    // Our starter under another name, a few bytes longer than the carried one.
    ASSERT_TRUE(DeleteFileW(L"R:\\Morvantide.exe"));
    std::vector<std::uint8_t> old = Bytes(Wide(MVT_STARTER_EXE));
    old.insert(old.end(), 16, 0x5A);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(L"R:\\Old Starter.exe", old, err));
    made_.push_back(L"R:\\Old Starter.exe");
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ExpectFinished(d, L"Installation completed successfully.");
    EXPECT_EQ(Text(d, IDC_SETUP_EXPLORE), L" Explore R:");
    ExpectCopied(L"R:\\Apps\\Morvantide", true);
    EXPECT_EQ(Bytes(L"R:\\Old Starter.exe"), Bytes(Wide(MVT_STARTER_EXE)));
    EXPECT_FALSE(platform::FileExists(L"R:\\Morvantide.exe"));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
    DeleteFileW(L"R:\\Old Starter.exe");
}

// A carried program changed inside the setup file: setup says so and
// offers only Finish.
TEST_F(SetupWin, ChangedPayloadStopsSetup) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup");
    made_.push_back(folder);
    const std::wstring copy = folder + L"\\Morvantide2433f.exe";
    ASSERT_TRUE(CopyFileW(Wide(MVT_SETUP_EXE).c_str(), copy.c_str(), FALSE));
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    ASSERT_TRUE(update);
    std::vector<std::uint8_t> init = Bytes(Wide(MVT_INIT_EXE));
    init[init.size() / 2] ^= 0x01;
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(IDR_CARRIED_INIT), 0, init.data(),
                                static_cast<DWORD>(init.size())));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    const int before = CountSetupTempFolders();
    HWND d = Start(copy);
    ASSERT_TRUE(d);
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_REASON));
    EXPECT_EQ(Text(d, IDC_SETUP_HEAD), L"Installation not possible.");
    // With the carried file that differs.
    EXPECT_EQ(Text(d, IDC_SETUP_REASON), L"The setup files are corrupt.\r\n\r\ninit.exe\r\n");
    EXPECT_EQ(Text(d, IDOK), L"Finish");
    EXPECT_FALSE(Visible(d, IDC_SETUP_TEXT));
    ui::Screenshot(d, L"setup_corrupt");
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
    EXPECT_EQ(CountSetupTempFolders(), before);
}

// A target below Program Files goes through the install helper into
// Program Files\<last folder>, with the uninstall entry; a second setup
// updates it without a question.
TEST_F(SetupWin, ProgramFilesRouteRunsTheInstallHelperAndUpdates) {
    const C_WINDOWS_INFO windows;
    const std::wstring pf = windows.ShellFolder(CSIDL_PROGRAM_FILES);
    const std::wstring installed = pf + L"MvtSetupPf";
    const std::wstring data = windows.ShellFolder(CSIDL_APPDATA) + L"MvtSetupPf";
    made_.push_back(installed);
    made_.push_back(data);
    made_.push_back(windows.ShellFolder(CSIDL_COMMON_PROGRAMS) + L"Morvantide");
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_MvtSetupPf");

    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "new");
        HWND d = Start();
        ASSERT_TRUE(d);
        ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER, nullptr, update ? 0 : -1);  // the update in German
        ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), pf + L"Vendor\\MvtSetupPf"));
        EXPECT_TRUE(Enabled(d, IDC_SETUP_START_MENU));
        EXPECT_EQ(ui::GetCheck(ui::FindControl(d, IDC_SETUP_START_MENU)), BST_CHECKED);
        ToConfirmPage(d, pf + L"Vendor\\MvtSetupPf");
        // The helper installs one level below Program Files: that folder is
        // the one shown and checked.
        EXPECT_NE(Text(d, IDC_SETUP_TEXT).find(installed), std::wstring::npos);
        EXPECT_EQ(Text(d, IDOK), update ? L"Update >" : L"Install >");
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        if (update) {
            ASSERT_TRUE(WaitVisible(d, IDC_SETUP_FINISH_HEAD));
            EXPECT_EQ(Text(d, IDC_SETUP_FINISH_HEAD), L"Aktualisierung erfolgreich durchgef\u00FChrt.");
        } else {
            ExpectFinished(d, L"Installation completed successfully.");
        }
        // The finish page of the own copy, with its Explore box, and the
        // page's own controls gone.
        EXPECT_TRUE(Visible(d, IDC_SETUP_EXPLORE));
        EXPECT_NE(Text(d, IDC_SETUP_EXPLORE).find(L"MvtSetupPf"), std::wstring::npos);
        EXPECT_TRUE(Visible(d, update ? IDC_SETUP_FINISH_UPDATE : IDC_SETUP_FINISH_NEW));
        for (int id : {IDC_SETUP_WAIT, IDC_SETUP_TEXT, IDC_SETUP_TARGET, IDC_SETUP_BACK}) EXPECT_FALSE(Visible(d, id)) << id;
        if (!update) ui::Screenshot(d, L"setup_finish_program_files");
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));

        // The language handed to the helper and the one in the data
        // folder's settings are both the one chosen: English, then German.
        DWORD language = 99, size = sizeof(language);
        EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, keys_.back().c_str(), L"SetupLanguage", RRF_RT_REG_DWORD, nullptr,
                               &language, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(language, update ? 0u : 1u);
        const std::wstring ini = IniText(data + L"\\mvt.ini");
        EXPECT_NE(ini.find(update ? L"\r\nLanguage=0\r\n" : L"\r\nLanguage=1\r\n"), std::wstring::npos);
        // Rewritten with the program's passphrase limits (6 to 64): a
        // minimum of 100 is out of range and falls back to 6.
        if (!update) {
            const std::size_t at = ini.find(L"\r\nPhraseMinLen=6\r\n");
            ASSERT_NE(at, std::wstring::npos);
            WriteIniText(data + L"\\mvt.ini", ini.substr(0, at) + L"\r\nPhraseMinLen=100\r\n" + ini.substr(at + 18));
        } else {
            EXPECT_NE(ini.find(L"\r\nPhraseMinLen=6\r\n"), std::wstring::npos);
        }
    }
    for (const auto& f : kInstalled) EXPECT_EQ(Bytes(installed + L"\\" + f.name), Bytes(Wide(f.source))) << Narrow(f.name);
    EXPECT_EQ(Bytes(installed + L"\\Morvantide.exe"), Bytes(Wide(MVT_STARTER_EXE)));
    EXPECT_FALSE(platform::DirectoryExists(pf + L"Vendor"));
    EXPECT_TRUE(platform::FileExists(data + L"\\mvt.ini"));
    EXPECT_TRUE(platform::FileExists(windows.ShellFolder(CSIDL_COMMON_PROGRAMS) +
                                     L"Morvantide\\Morvantide in 'MvtSetupPf'.lnk"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keys_.back().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}


// The 32-bit Program Files takes the copy, but its data folder lies in the
// profile, as init and the main program find it: the chosen language goes
// into the settings file there, none beside the programs.
TEST_F(SetupWin, CopyBelowThe32BitProgramFilesWritesTheSettingsIntoTheProfile) {
    const C_WINDOWS_INFO windows;
    const std::wstring x86 = windows.ShellFolder(CSIDL_PROGRAM_FILESX86);
    ASSERT_FALSE(x86.empty());
    const std::wstring name = L"MvtSetupX86_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring folder = WithOneBackslash(x86) + name;
    const std::wstring data = WithOneBackslash(windows.ShellFolder(CSIDL_APPDATA)) + name;
    made_.push_back(folder);
    made_.push_back(data);

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER, nullptr, 0);  // German
    ToConfirmPage(d, folder);
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_FINISH_HEAD));
    EXPECT_EQ(Bytes(folder + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_EXE)));
    EXPECT_NE(IniText(data + L"\\mvt.ini").find(L"\r\nLanguage=0\r\n"), std::wstring::npos);
    EXPECT_FALSE(platform::FileExists(folder + L"\\mvt.ini"));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// The install helper that setup wrote stands alone in its folder and is
// held: it cannot be written, replaced, deleted or have its folders renamed
// while the wizard waits on page 4. When the file at its path differs anyway (here: the parent folder
// renamed and rebuilt, which this file system allows), setup refuses with a
// message and never starts it. Cancel then removes the temporary folder.
TEST_F(SetupWin, HelperReplacedAfterSetupWroteItIsNeverStarted) {
    const std::wstring own = platform::MakeTempDirectory(L"mvtsetuptmp");
    made_.push_back(own);
    const std::wstring temp = own + L"\\t";
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(temp, err));
    const C_WINDOWS_INFO windows;
    const std::wstring pf = windows.ShellFolder(CSIDL_PROGRAM_FILES);
    const std::wstring target = pf + L"MvtSetupSwap";
    made_.push_back(target);
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_MvtSetupSwap");

    HWND d = nullptr;
    {
        TempFolderForChildren tmp(temp + L"\\");
        d = Start();
    }
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, target);
    const std::vector<std::wstring> folders = SetupTempFoldersIn(temp);
    ASSERT_EQ(folders.size(), 1u);
    const std::wstring folder = folders[0];
    // The helper stands alone in a folder of its own: nothing that setup
    // wrote lies beside it.
    const std::wstring helperFolder = folder + L"\\helper";
    const std::wstring helper = helperFolder + L"\\install.exe";
    std::vector<std::wstring> beside;
    WIN32_FIND_DATAW fd;
    if (HANDLE find = FindFirstFileW((helperFolder + L"\\*").c_str(), &fd); find != INVALID_HANDLE_VALUE) {
        do {
            if (std::wstring(fd.cFileName) != L"." && std::wstring(fd.cFileName) != L"..") beside.push_back(fd.cFileName);
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    EXPECT_EQ(beside, std::vector<std::wstring>{L"install.exe"});
    const std::vector<std::uint8_t> written = Bytes(helper);
    ASSERT_EQ(written, Bytes(Wide(MVT_INSTALL_EXE)));

    // The swap is refused, every way a program of the user could try it.
    std::vector<std::uint8_t> foreign = WithTail(MVT_INSTALL_EXE);
    const std::wstring planted = own + L"\\install.exe";
    ASSERT_TRUE(platform::WriteFileAtomic(planted, foreign, err));
    HANDLE w = CreateFileW(helper.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    EXPECT_FALSE(DeleteFileW(helper.c_str()));
    EXPECT_FALSE(MoveFileExW(planted.c_str(), helper.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(CopyFileW(planted.c_str(), helper.c_str(), FALSE));
    EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + L"x").c_str()));
    EXPECT_FALSE(MoveFileW(helperFolder.c_str(), (helperFolder + L"x").c_str()));
    EXPECT_EQ(Bytes(helper), written);

    // The path made to name another file anyway: refused, never started.
    ASSERT_TRUE(MoveFileW(temp.c_str(), (temp + L"moved").c_str()));
    ASSERT_TRUE(platform::CreateDirectories(helperFolder, err));
    ASSERT_TRUE(MoveFileW(planted.c_str(), helper.c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    const std::wstring refusal = TakeWarning();
    EXPECT_NE(refusal.find(L"is not the one this setup carries and was not started"), std::wstring::npos)
        << Narrow(refusal);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK) && Enabled(d, IDCANCEL); }, kSlow));
    EXPECT_FALSE(platform::DirectoryExists(target));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keys_.back().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Text(d, IDOK), L"Install >");

    // Put back as it was; a cancel leaves no temporary folder.
    ASSERT_TRUE(platform::RemoveTree(temp));
    ASSERT_TRUE(MoveFileW((temp + L"moved").c_str(), temp.c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
    EXPECT_TRUE(SetupTempFoldersIn(temp).empty());
}

// The preparation brings the wizard to the front again as it ends: another
// window that took the front meanwhile does not hide it.
TEST_F(SetupWin, PreparationBringsTheWizardToTheFront) {
    ASSERT_EQ(setup_.Start(Wide(MVT_SETUP_EXE), {}), 0u);
    HWND d = ui::WaitForTopWindow({L"#32770", kCaption, setup_.Id()}, kSlow);
    ASSERT_TRUE(d);
    wizard_ = d;
    ASSERT_TRUE(ui::WaitUntil([&] { return GetForegroundWindow() == d; }, kSlow));
    HWND mine = CreateWindowExW(0, L"STATIC", L"Another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(mine);
    SetForegroundWindow(mine);
    EXPECT_EQ(GetForegroundWindow(), mine);
    // Still preparing (it keeps its page in view for 1.5 s at least).
    EXPECT_TRUE(Visible(d, IDC_SETUP_WAIT));
    EXPECT_TRUE(ui::WaitUntil([&] { return GetForegroundWindow() == d; }, kSlow));
    EXPECT_TRUE(ui::WaitUntil([&] { return Visible(d, IDC_SETUP_TEXT); }, kSlow));
    DestroyWindow(mine);
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// The folder is decided on the whole path: the product's folder is added
// to a drive root or Program Files however they are written, and a target
// that is not a complete path is refused.
TEST_F(SetupWin, TargetIsDecidedOnTheWholePath) {
    const std::wstring pf = C_WINDOWS_INFO().ShellFolder(CSIDL_PROGRAM_FILES);
    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    const struct {
        std::wstring typed;
        std::wstring folder;  // empty: refused
    } cases[] = {
        {L"D:\\.", L"D:\\Morvantide"},
        {pf + L".", pf + L"Morvantide"},
        {pf + L"Vendor\\..\\..\\Tools\\.\\Mvt", L"C:\\Tools\\Mvt"},
        {L"Tools\\Mvt", L""},
        // Program Files by its short name: taken as Program Files.
        {ShortPathOf(pf) + L"Vendor\\Mvt", pf + L"Mvt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), c.typed));
        ASSERT_TRUE(Next(d));
        if (c.folder.empty()) {
            const std::wstring w = TakeWarning();
            EXPECT_NE(w.find(L"is not a complete path"), std::wstring::npos) << Narrow(w);
            EXPECT_TRUE(Visible(d, IDC_SETUP_TARGET));
            continue;
        }
        ASSERT_TRUE(ui::WaitUntil([&] { return !Visible(d, IDC_SETUP_TARGET) && Enabled(d, IDOK); }, kSlow));
        const std::wstring text = Text(d, IDC_SETUP_TEXT);
        const std::wstring tail = L":\r\n" + c.folder;
        EXPECT_TRUE(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            << Narrow(text);
        ASSERT_TRUE(ui::ClickById(d, IDC_SETUP_BACK));
        ASSERT_TRUE(WaitVisible(d, IDC_SETUP_TARGET));
    }
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// An update onto the small drive U: that fills up while the update
// question is open: the copy fails part-way, and every old file is still
// there and equal, with no temporary name left beside them.
TEST_F(SetupWin, UpdateOntoAFullDriveLeavesTheOldInstallation) {
    ULARGE_INTEGER freeBytes = {}, totalBytes = {};
    if (GetDriveTypeW(L"U:\\") != DRIVE_FIXED ||
        !GetDiskFreeSpaceExW(L"U:\\", &freeBytes, &totalBytes, nullptr) || totalBytes.QuadPart > 64u << 20)
        GTEST_SKIP() << "no small test drive U:";
    const std::wstring folder = L"U:\\MvtUpdate";
    const std::wstring filler = L"U:\\filler.bin";
    made_.push_back(folder);
    made_.push_back(filler);
    ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
    const auto before = Snapshot(folder);

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, folder);
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    // The free space was enough when it was checked; while the question is
    // open the drive fills, leaving room for mvt.exe and half of init.exe.
    HWND question = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(setup_.Id())) {
            if (w != wizard_ && ui::GetText(w).value_or(L"") == kCaption) question = w;
        }
        return question != nullptr;
    }, kSlow));
    const std::uint64_t room = Bytes(Wide(MVT_MVT_EXE)).size() + Bytes(Wide(MVT_INIT_EXE)).size() / 2;
    {
        HANDLE f = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        std::vector<std::uint8_t> block(1 << 16, 0);
        DWORD done = 0;
        while (WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &done, nullptr) && done == block.size()) {
        }
        LARGE_INTEGER size = {};
        GetFileSizeEx(f, &size);
        size.QuadPart -= static_cast<LONGLONG>(room);
        ASSERT_TRUE(SetFilePointerEx(f, size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(f));
        CloseHandle(f);
    }
    ui::ClickById(question, IDOK);
    // The file that did not fit and why, between the message's head and
    // its advice.
    const std::wstring w = TakeWarning();
    EXPECT_NE(w.find(L"Error when installing to " + folder + L"\r\r" + folder + L"\\init.exe\rSystem error: Disk full\r\r"),
              std::wstring::npos)
        << Narrow(w);
    EXPECT_NE(w.find(L"restricted write authorities"), std::wstring::npos) << Narrow(w);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
    ExpectSameFiles(before, Snapshot(folder));
    EXPECT_TRUE(DeleteFileW(filler.c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// The commit fails part-way: the starter at the root of R: is open in
// another program when every program file of the folder already has its
// new version. Every old file comes back, the starter included, and no
// second name stays.
TEST_F(SetupWin, FailedCommitPutsEveryOldFileBack) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    const std::wstring folder = L"R:\\MvtCommit";
    const std::wstring starter = L"R:\\Morvantide.exe";
    made_.push_back(folder);
    made_.push_back(starter);
    ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(starter, WithTail(MVT_STARTER_EXE), err));
    const auto before = Snapshot(folder);
    const std::vector<std::uint8_t> oldStarter = Bytes(starter);

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, folder);
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    {
        // Readable, but its name cannot be taken while it is open.
        platform::UniqueHandle open(
            CreateFileW(starter.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(open.get());
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        EXPECT_NE(TakeWarning().find(L"is updated"), std::wstring::npos);
        // The file in use and why (Windows calls it a sharing violation,
        // Wine a denied access).
        const std::wstring w = TakeWarning();
        const std::wstring said = L"Error when installing to " + folder + L"\r\r" + starter + L"\rSystem error: ";
        EXPECT_TRUE(w.find(said + L"Permission denied\r\r") != std::wstring::npos ||
                    w.find(said + L"Path/file access error\r\r") != std::wstring::npos)
            << Narrow(w);
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
    }
    ExpectSameFiles(before, Snapshot(folder));
    EXPECT_EQ(Bytes(starter), oldStarter);
    EXPECT_TRUE(Leftovers(L"R:").empty());
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// What a cut-off update left: mvt.exe aside as mvt.exe.~old and nothing
// under its name, the new files' temporary names half written (its journal
// lists them), a read-only copy aside; and a program file the user made
// read-only. The folder is still an installation to update, and after the
// update every name holds its new file and nothing else stays.
TEST_F(SetupWin, CutOffUpdateAndReadOnlyFilesAreMended) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup") + L"\\Cut";
    made_.push_back(folder.substr(0, folder.size() - 4));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(folder, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe.~old").c_str(), FALSE));
    WriteText(folder + L"\\mvt.exe.~new", "half a new file");
    WriteText(folder + L"\\init.exe.~new", "half a new file");
    ASSERT_TRUE(WriteUpdateJournal(folder, {folder + L"\\mvt.exe.~new", folder + L"\\init.exe.~new"}, err));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\init.exe", WithTail(MVT_INIT_EXE), err));
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\init.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\uninstall.exe", WithTail(MVT_UNINSTALL_EXE), err));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\uninstall.exe.~old", WithTail(MVT_UNINSTALL_EXE), err));
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\uninstall.exe.~old").c_str(), FILE_ATTRIBUTE_READONLY));

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, folder);
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    EXPECT_EQ(Bytes(folder + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_2_4_20_EXE)));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    const std::wstring question = TakeWarning();
    EXPECT_NE(question.find(L"installation v2.4.20 is updated"), std::wstring::npos) << Narrow(question);
    ExpectFinished(d, L"Update completed successfully.");
    ExpectCopied(folder, false);
    EXPECT_TRUE(Leftovers(folder).empty());
    EXPECT_FALSE(platform::FileExists(folder + L"\\" + kUpdateJournalName));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// An update's file aside that cannot go back to its free name (another
// program holds it) is told with its path and the system's error, and the
// wizard stays on the target page: the folder is never taken for a new
// installation. Once the file is free, the same target is an update.
TEST_F(SetupWin, AFileAsideThatCannotGoBackKeepsTheTargetPage) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup") + L"\\Held";
    made_.push_back(folder.substr(0, folder.size() - 5));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(folder, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe.~old").c_str(), FALSE));

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    {
        platform::UniqueHandle held(CreateFileW((folder + L"\\mvt.exe.~old").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.get());
        ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), folder));
        ASSERT_TRUE(Next(d));
        const std::wstring w = TakeWarning();
        EXPECT_NE(w.find(L"Error when installing to " + folder + L"\r\r" + folder + L"\\mvt.exe.~old\rSystem error: "),
                  std::wstring::npos)
            << Narrow(w);
    }
    ASSERT_TRUE(ui::WaitUntil([&] { return Visible(d, IDC_SETUP_TARGET) && Enabled(d, IDOK); }, kSlow));
    EXPECT_FALSE(platform::FileExists(folder + L"\\mvt.exe"));
    ASSERT_NO_FATAL_FAILURE(ToConfirmPage(d, folder));
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    EXPECT_EQ(Bytes(folder + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_2_4_20_EXE)));
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// What lies aside under "<name>.~old" goes back to its free name only
// when it is the suite's: mvt.exe by its version block, a help file by the
// digest setup carries. A user's init.exe.~old and mvt_de.chm.~old, and any
// mvt.bmp.~old (the picture is never replaced, so never set aside), stay
// as they are before Install and after it; a user's file aside beside one
// the copy replaces stops the run before any change.
TEST_F(SetupWin, OnlyTheSuitesFilesAsideGoBack) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup") + L"\\Aside";
    made_.push_back(folder.substr(0, folder.size() - 6));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(folder, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe.~old").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Wide(MVT_HELP_EN).c_str(), (folder + L"\\mvt_en.chm.~old").c_str(), FALSE));
    ASSERT_TRUE(platform::WriteFileAtomic(folder + L"\\uninstall.exe", WithTail(MVT_UNINSTALL_EXE), err));
    const struct {
        const wchar_t* name;
        const char* from;  // nullptr: text
    } users[] = {
        {L"init.exe.~old", MVT_INSTALL_EXE},   // a program of the user's
        {L"mvt_de.chm.~old", nullptr},
        {L"mvt.bmp.~old", MVT_BITMAP},         // even the carried picture
        {L"uninstall.exe.~old", nullptr},      // beside a file the copy replaces
    };
    for (const auto& u : users) {
        const std::wstring path = folder + L"\\" + u.name;
        if (u.from) ASSERT_TRUE(CopyFileW(Wide(u.from).c_str(), path.c_str(), FALSE));
        else WriteText(path, "the user's own file");
    }
    std::vector<std::vector<std::uint8_t>> userBytes;
    for (const auto& u : users) userBytes.push_back(Bytes(folder + L"\\" + u.name));
    const auto expectUsersFiles = [&] {
        for (std::size_t i = 0; i < std::size(users); ++i) {
            const std::wstring name = users[i].name;
            SCOPED_TRACE(Narrow(name));
            EXPECT_EQ(Bytes(folder + L"\\" + name), userBytes[i]);
        }
    };

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, folder);
    // Before any question: ours back, the user's where they were.
    EXPECT_EQ(Text(d, IDOK), L"Update >");
    EXPECT_EQ(Bytes(folder + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_2_4_20_EXE)));
    EXPECT_EQ(Bytes(folder + L"\\mvt_en.chm"), Bytes(Wide(MVT_HELP_EN)));
    for (const wchar_t* name : {L"init.exe", L"mvt_de.chm", L"mvt.bmp", L"mvt.exe.~old", L"mvt_en.chm.~old"})
        EXPECT_FALSE(platform::FileExists(folder + L"\\" + name)) << Narrow(name);
    expectUsersFiles();
    const auto before = Snapshot(folder);

    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_NE(TakeWarning().find(L"is updated"), std::wstring::npos);
    const std::wstring w = TakeWarning();
    EXPECT_NE(w.find(folder + L"\\uninstall.exe.~old"), std::wstring::npos) << Narrow(w);
    EXPECT_NE(w.find(L"is not a Morvantide program file"), std::wstring::npos) << Narrow(w);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
    ExpectSameFiles(before, Snapshot(folder));

    ASSERT_TRUE(DeleteFileW((folder + L"\\uninstall.exe.~old").c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_NE(TakeWarning().find(L"is updated"), std::wstring::npos);
    ExpectFinished(d, L"Update completed successfully.");
    ExpectCopied(folder, false);
    for (std::size_t i = 0; i + 1 < std::size(users); ++i)
        EXPECT_EQ(Bytes(folder + L"\\" + users[i].name), userBytes[i]) << Narrow(users[i].name);
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// The install helper's own failure names the helper and its exit code: a
// help file in the target, open in another program, cannot be replaced.
TEST_F(SetupWin, HelperFailureNamesItsExitCode) {
    const C_WINDOWS_INFO windows;
    const std::wstring target = windows.ShellFolder(CSIDL_PROGRAM_FILES) + L"MvtSetupBusy";
    made_.push_back(target);
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_MvtSetupBusy");
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(target, err));
    WriteText(target + L"\\mvt_en.chm", "old help");

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
    ToConfirmPage(d, target);
    {
        platform::UniqueHandle open(CreateFileW((target + L"\\mvt_en.chm").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(open.get());
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        const std::wstring w = TakeWarning();
        EXPECT_NE(w.find(L"Error when installing to " + target + L"\r\r"), std::wstring::npos) << Narrow(w);
        EXPECT_NE(w.find(L"\\install.exe\rExit code: -6\r\r"), std::wstring::npos) << Narrow(w);
        EXPECT_NE(w.find(L"restricted write authorities"), std::wstring::npos) << Narrow(w);
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
    }
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// The copy stands but its record cannot be made: a settings file that
// cannot be replaced still leaves install.log naming what was copied, and
// a file of that name that cannot be read is not overwritten. Either way
// the user learns that the installation failed.
TEST_F(SetupWin, InstallLogIsWrittenFirstAndAnUnreadableOneStays) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    made_.push_back(base);
    const struct {
        const char* name;
        const wchar_t* held;  // open in another program while setup runs
        DWORD share;
    } cases[] = {
        {"settings file in use", L"mvt.ini", FILE_SHARE_READ},
        {"log that cannot be read", L"install.log", FILE_SHARE_DELETE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = base + L"\\" + Wide(c.name);
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::CreateDirectories(folder, err));
        ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe").c_str(), FALSE));
        // German stored: the English setup writes its language.
        WriteIniText(folder + L"\\mvt.ini", L"[Morvantide]\r\nLanguage=0\r\n");
        const bool heldLog = std::wstring(c.held) == L"install.log";
        if (heldLog) WriteText(folder + L"\\install.log", "the user's own log");

        HWND d = Start();
        ASSERT_TRUE(d);
        ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
        ToConfirmPage(d, folder);
        {
            platform::UniqueHandle open(CreateFileW((folder + L"\\" + c.held).c_str(), GENERIC_READ, c.share,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(open.get());
            ASSERT_TRUE(ui::ClickById(d, IDOK));
            EXPECT_NE(TakeWarning().find(L"is updated"), std::wstring::npos);
            const std::wstring w = TakeWarning();
            EXPECT_NE(w.find(L"Error when installing to"), std::wstring::npos) << Narrow(w);
            ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
        }
        const std::vector<std::uint8_t> b = Bytes(folder + L"\\install.log");
        const std::string text(b.begin(), b.end());
        if (heldLog) {
            EXPECT_EQ(text, "the user's own log");
        } else {
            for (const char* name : {"mvt.exe", "init.exe", "mvt.bmp", "mvt_en.chm"})
                EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
        }
        ASSERT_TRUE(ui::ClickById(d, IDCANCEL));
        EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
    }
}

// The user's folder holds notes, a program of their own named init.exe and
// a PDF of a suite name: setup refuses and changes nothing. Once the user's
// program has another name setup installs beside their files, in French;
// the uninstaller then removes the suite's files and the links to them in
// two profiles, and leaves the user's files and the links to them.
TEST_F(SetupWin, SetupAndUninstallerLeaveTheUsersFiles) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    made_.push_back(base);
    const std::wstring folder = base + L"\\Tools";
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(folder, err));
    WriteText(folder + L"\\notes.txt", "my notes");
    WriteText(folder + L"\\mvt_de.pdf", "my pdf");
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (folder + L"\\init.exe").c_str(), FALSE));
    const auto before = Snapshot(folder);

    HWND d = Start();
    ASSERT_TRUE(d);
    ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER, nullptr, 2);  // French
    ToConfirmPage(d, folder);
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    const std::wstring w = TakeWarning();
    EXPECT_NE(w.find(folder + L"\\init.exe"), std::wstring::npos) << Narrow(w);
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDOK); }, kSlow));
    EXPECT_TRUE(Snapshot(folder) == before);

    ASSERT_TRUE(MoveFileW((folder + L"\\init.exe").c_str(), (folder + L"\\tools.exe").c_str()));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_FINISH_HEAD));
    ExpectCopied(folder, false);
    // The language chosen in the wizard, in the installation's settings.
    EXPECT_NE(IniText(folder + L"\\mvt.ini").find(L"\r\nLanguage=4\r\n"), std::wstring::npos);
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));

    // Links in this user's desktop and in another profile's Send To.
    const C_WINDOWS_INFO windows;
    const std::wstring desktop = windows.ShellFolder(CSIDL_DESKTOPDIRECTORY);
    const std::wstring sendTo = windows.ShellFolder(CSIDL_SENDTO);
    const std::wstring users = desktop.substr(0, desktop.find(L'\\', 3));
    const std::wstring inside = sendTo.substr(sendTo.find(L'\\', users.size() + 1) + 1);
    const std::wstring other = users + L"\\mvtother";
    made_.push_back(other);
    ASSERT_TRUE(platform::CreateDirectories(other + L"\\" + inside, err));
    const struct {
        std::wstring link;
        std::wstring target;
        bool stays;
    } links[] = {
        {desktop + L"Mvt setup test notes.lnk", folder + L"\\notes.txt", true},
        {desktop + L"Mvt setup test.lnk", folder + L"\\mvt.exe", false},
        {other + L"\\" + inside + L"Mvt.lnk", folder + L"\\MVT.EXE", false},
        {other + L"\\" + inside + L"Help.lnk", folder + L"\\mvt_en.chm", false},
        {other + L"\\" + inside + L"Pdf.lnk", folder + L"\\mvt_de.pdf", true},
    };
    for (const auto& l : links) {
        made_.push_back(l.link);
        ASSERT_TRUE(cFileInfo().CreateShortcut(l.link, l.target, L"", L"", SW_SHOWNORMAL, L"", L"", -1)) << Narrow(l.link);
    }

    // A user's program under the starter's name is met by the uninstaller's
    // own version-block check, and so are the leftovers of a cut-off update:
    // a program file of the suite by its block, anything else only when the
    // update's journal lists it.
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (folder + L"\\Morvantide.exe").c_str(), FALSE));
    const struct {
        const wchar_t* name;
        const char* from;  // nullptr: text
        bool stays;
    } leftovers[] = {
        {L"mvt.exe.~old", MVT_MVT_2_4_20_EXE, false},
        {L"init.exe.~old", MVT_INIT_EXE, false},  // read-only
        {L"init.exe.~new", MVT_INSTALL_EXE, true},  // not the suite's init
        {L"mvt_de.chm.~old", nullptr, false},       // the journal lists it
        {L"mvt_en.chm.~new", nullptr, true},        // the log lists its name, no journal it
        {L"mvt.bmp.~old", MVT_BITMAP, true},        // the picture is never set aside
        {L"mvt.ini.~old", nullptr, true},
        {L"mvt_de.pdf.~old", nullptr, true},        // a name the log does not list
    };
    for (const auto& l : leftovers) {
        const std::wstring path = folder + L"\\" + l.name;
        if (l.from) ASSERT_TRUE(CopyFileW(Wide(l.from).c_str(), path.c_str(), FALSE));
        else WriteText(path, "part of a file");
    }
    ASSERT_TRUE(WriteUpdateJournal(folder, {folder + L"\\mvt_de.chm.~old"}, err));
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\init.exe.~old").c_str(), FILE_ATTRIBUTE_READONLY));

    ui::ChildProcess u;
    ASSERT_EQ(u.Start(folder + L"\\uninstall.exe", {}), 0u);
    HWND ud = ui::WaitForTopWindow({L"#32770", L"", u.Id()}, kSlow);
    ASSERT_TRUE(ud);
    HWND edit = ui::FindControl(ud, IDC_UNINSTALL_CONFIRM);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(edit) && IsWindowEnabled(ui::FindControl(ud, IDC_UNINSTALL_YES)); },
                              kSlow));
    ASSERT_TRUE(ui::SetText(edit, L"ok"));
    ASSERT_TRUE(ui::ClickById(ud, IDC_UNINSTALL_YES));
    EXPECT_EQ(u.WaitExit(kSlow), std::optional<DWORD>(0));

    EXPECT_EQ(Bytes(folder + L"\\mvt_de.pdf"), (std::vector<std::uint8_t>{'m', 'y', ' ', 'p', 'd', 'f'}));
    EXPECT_EQ(Bytes(folder + L"\\tools.exe"), Bytes(Wide(MVT_INSTALL_EXE)));
    EXPECT_EQ(Bytes(folder + L"\\notes.txt"), (std::vector<std::uint8_t>{'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}));
    for (const wchar_t* gone : {L"mvt.exe", L"init.exe", L"mvt.bmp", L"mvt_de.chm", L"mvt_en.chm", L"mvt.ini", L"install.log"})
        EXPECT_FALSE(platform::FileExists(folder + L"\\" + gone)) << Narrow(gone);
    EXPECT_TRUE(platform::FileExists(folder + L"\\uninstall.exe"));
    EXPECT_EQ(Bytes(folder + L"\\Morvantide.exe"), Bytes(Wide(MVT_INSTALL_EXE)));
    for (const auto& l : leftovers) EXPECT_EQ(platform::FileExists(folder + L"\\" + l.name), l.stays) << Narrow(l.name);
    EXPECT_FALSE(platform::FileExists(folder + L"\\" + kUpdateJournalName));
    for (const auto& l : links) EXPECT_EQ(platform::FileExists(l.link), l.stays) << Narrow(l.link);
}

// The wizard in this process, on a thread of its own, with the test's
// texts; its preparation is a stand-in that ends when the test lets it.
class WizardThread {
  public:
    // preparation: what the preparation gives (0: go on; a text id: the
    // last page, with that reason).
    explicit WizardThread(SetupState& s, int preparation = 0)
        : WizardThread(s, preparation != 0 ? platform::Outcome::Refused(preparation) : platform::Outcome::Done()) {}
    WizardThread(SetupState& s, const platform::Outcome& prepared) : s_(s) {
        s_.texts.InitLanguages();
        s_.texts.LoadBuiltinTexts();
        s_.texts.FillMissingTexts();
        s_.prepare = [this, prepared](SetupState& st) {
            for (std::wstring& a : st.agreements) a.assign(2000, L'x');
            ui::WaitUntil([&] { return release_.load(); }, kSlow);
            return prepared;
        };
        thread_ = std::thread([this] {
            id_ = GetCurrentThreadId();
            result_ = ShowSetupWizard(s_).ResultOr(IDABORT);
        });
        window_ = ui::WaitForTopWindow({L"#32770", kCaption, GetCurrentProcessId()}, kSlow);
    }
    ~WizardThread() {
        release_ = true;
        if (window_) ui::WaitUntil([&] { return !IsWindow(window_) || PostMessageW(window_, WM_COMMAND, IDCANCEL, 0) == 0; }, kSlow);
        thread_.join();
    }
    HWND Window() const { return window_; }
    DWORD ThreadId() const { return id_; }
    void EndPreparation() { release_ = true; }
    // What the wizard ended with; kRunning while it runs.
    static constexpr INT_PTR kRunning = -100;
    INT_PTR Result() const { return result_; }

  private:
    SetupState& s_;
    std::atomic<INT_PTR> result_{kRunning};
    std::atomic<bool> release_{false};
    std::atomic<DWORD> id_{0};
    std::thread thread_;
    HWND window_ = nullptr;
};

bool IsShown(HWND d, int id) { return IsWindowVisible(ui::FindControl(d, id)) != FALSE; }

// The system's drive probes as this program imports them: while watched,
// every call that setup's code makes to one of them passes here first,
// whether through a seam or straight, and a call on the watched thread is
// counted.
namespace systemprobes {
std::atomic<DWORD> watched{0};
std::atomic<int> onWatched{0};
void Note() {
    if (GetCurrentThreadId() == watched) ++onWatched;
}
decltype(&GetDriveTypeW) realDriveTypeW;
decltype(&GetDriveTypeA) realDriveTypeA;
decltype(&GetLogicalDrives) realLogicalDrives;
decltype(&GetLogicalDriveStringsW) realLogicalDriveStrings;
decltype(&GetVolumeInformationW) realVolumeInformation;
decltype(&GetDiskFreeSpaceExW) realDiskFreeSpace;
decltype(&DeviceIoControl) realDeviceIoControl;
UINT WINAPI DriveTypeW(LPCWSTR root) { return Note(), realDriveTypeW(root); }
UINT WINAPI DriveTypeA(LPCSTR root) { return Note(), realDriveTypeA(root); }
DWORD WINAPI LogicalDrives() { return Note(), realLogicalDrives(); }
DWORD WINAPI LogicalDriveStrings(DWORD n, LPWSTR out) { return Note(), realLogicalDriveStrings(n, out); }
BOOL WINAPI VolumeInformation(LPCWSTR root, LPWSTR name, DWORD n, LPDWORD serial, LPDWORD length, LPDWORD flags,
                              LPWSTR fs, DWORD fsn) {
    return Note(), realVolumeInformation(root, name, n, serial, length, flags, fs, fsn);
}
BOOL WINAPI DiskFreeSpace(LPCWSTR root, PULARGE_INTEGER a, PULARGE_INTEGER b, PULARGE_INTEGER c) {
    return Note(), realDiskFreeSpace(root, a, b, c);
}
BOOL WINAPI IoControl(HANDLE h, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD got,
                      LPOVERLAPPED o) {
    return Note(), realDeviceIoControl(h, code, in, inSize, out, outSize, got, o);
}

// Every entry of this program's import table that leads to real now leads
// to hook; the number of entries changed.
int Redirect(void* real, void* hook) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int n = 0;
    for (auto* i = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); i->Name; ++i) {
        for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + i->FirstThunk); t->u1.Function; ++t) {
            if (reinterpret_cast<void*>(t->u1.Function) != real) continue;
            DWORD old = 0;
            VirtualProtect(&t->u1.Function, sizeof(t->u1.Function), PAGE_READWRITE, &old);
            t->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
            VirtualProtect(&t->u1.Function, sizeof(t->u1.Function), old, &old);
            ++n;
        }
    }
    return n;
}

// The probes watched for as long as it lives.
class Watch {
  public:
    Watch() {
        // Where kernel32 forwards a probe, the import table may hold either.
        const auto bind = [&](auto& real, const char* name, void* hook) {
            for (const wchar_t* module : {L"kernel32.dll", L"kernelbase.dll"}) {
                HMODULE m = GetModuleHandleW(module);
                void* found = m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
                real = reinterpret_cast<std::remove_reference_t<decltype(real)>>(found);
                if (real && Redirect(reinterpret_cast<void*>(real), hook) > 0) {
                    bound_.push_back({reinterpret_cast<void*>(real), hook});
                    return;
                }
            }
        };
        bind(realDriveTypeW, "GetDriveTypeW", reinterpret_cast<void*>(&DriveTypeW));
        bind(realDriveTypeA, "GetDriveTypeA", reinterpret_cast<void*>(&DriveTypeA));
        bind(realLogicalDrives, "GetLogicalDrives", reinterpret_cast<void*>(&LogicalDrives));
        bind(realLogicalDriveStrings, "GetLogicalDriveStringsW", reinterpret_cast<void*>(&LogicalDriveStrings));
        bind(realVolumeInformation, "GetVolumeInformationW", reinterpret_cast<void*>(&VolumeInformation));
        bind(realDiskFreeSpace, "GetDiskFreeSpaceExW", reinterpret_cast<void*>(&DiskFreeSpace));
        bind(realDeviceIoControl, "DeviceIoControl", reinterpret_cast<void*>(&IoControl));
    }
    ~Watch() {
        for (const auto& [real, hook] : bound_) Redirect(hook, real);
        watched = 0;
    }
    // The probes setup's code calls were found in the import table.
    std::size_t Bound() const { return bound_.size(); }

  private:
    std::vector<std::pair<void*, void*>> bound_;
};
}  // namespace systemprobes
bool IsOn(HWND d, int id) { return IsWindowEnabled(ui::FindControl(d, id)) != FALSE; }

// A drive that arrives or goes on the USB route's page reaches the wizard
// through its own procedure; every probe of it, the drive list and the
// drive's type, runs on a worker, never on the wizard's thread, whether it
// goes through the seams or straight to the system. A drive that is not
// fit keeps the choice, and a removal clears it.
TEST(SetupWizardInProcess, DriveArrivalIsProbedOnWorkers) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    systemprobes::Watch watch;
    // GetDriveTypeW, GetLogicalDrives, GetVolumeInformationW, GetDiskFreeSpaceExW, DeviceIoControl.
    ASSERT_GE(watch.Bound(), 5u);
    SetupState s;
    std::atomic<int> probes{0}, probesOnWizard{0};
    std::atomic<DWORD> wizardThread{0};
    const auto probe = [&] {
        ++probes;
        if (GetCurrentThreadId() == wizardThread) ++probesOnWizard;
    };
    s.listDrives = [&] {
        probe();
        return std::wstring(L"R");
    };
    s.driveType = [&](const std::wstring&) {
        probe();
        return UINT{DRIVE_REMOVABLE};
    };
    WizardThread wizard(s);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    wizardThread = wizard.ThreadId();
    systemprobes::watched = wizard.ThreadId();
    wizard.EndPreparation();
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDOK) && IsShown(d, IDC_SETUP_AGREED); }, kSlow));
    ASSERT_TRUE(ui::SetCheck(ui::FindControl(d, IDC_SETUP_AGREED), true));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_ROUTE_USB); }, kSlow));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_SETUP_ROUTE_USB)));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    HWND combo = ui::FindControl(d, IDC_SETUP_DRIVES);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_DRIVES) && ui::ComboSelection(combo) == 0; }, kSlow));
    ASSERT_EQ(probes, 1);

    const auto broadcast = [&](WPARAM event, wchar_t letter) {
        DEV_BROADCAST_VOLUME v = ui::VolumeOf(letter);
        SendMessageW(d, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&v));
    };
    broadcast(DBT_DEVICEARRIVAL, L'R');
    EXPECT_EQ(s.usbDrive, L"R:");
    EXPECT_EQ(ui::ComboSelection(combo), 1);
    broadcast(DBT_DEVICEARRIVAL, L'S');  // probed, not fit: the choice stays
    EXPECT_EQ(s.usbDrive, L"R:");
    EXPECT_EQ(ui::ComboSelection(combo), 1);
    broadcast(DBT_DEVICEREMOVECOMPLETE, L'R');
    EXPECT_EQ(s.usbDrive, L"");
    EXPECT_EQ(probes, 7);
    EXPECT_EQ(probesOnWizard, 0);
    EXPECT_EQ(systemprobes::onWatched, 0);
}

// By keyboard on the USB route's page with two drives: the page opens
// with the focus in the drive list, Continue being greyed; each Down in the
// closed list selects the next drive and leaves the focus in the list, so
// the second drive is reached as the first; a drive chosen in the open
// list takes the focus on to Continue when the list closes. The steps in
// the closed list are sent, so that each is wholly handled on return.
TEST(SetupWizardInProcess, ArrowsStepThroughTheDrivesAndAChoiceGoesOnToContinue) {
    SetupState s;
    s.listDrives = [] { return std::wstring(L"RS"); };
    s.driveType = [](const std::wstring&) { return UINT{DRIVE_REMOVABLE}; };
    WizardThread wizard(s);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    wizard.EndPreparation();
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDOK) && IsShown(d, IDC_SETUP_AGREED); }, kSlow));
    ASSERT_TRUE(ui::SetCheck(ui::FindControl(d, IDC_SETUP_AGREED), true));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_ROUTE_USB); }, kSlow));
    ASSERT_TRUE(ui::Click(ui::FindControl(d, IDC_SETUP_ROUTE_USB)));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    HWND combo = ui::FindControl(d, IDC_SETUP_DRIVES);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_DRIVES) && ui::ComboSelection(combo) == 0; }, kSlow));
    ASSERT_EQ(ui::ComboItems(combo).value_or(std::vector<std::wstring>{}).size(), 3u);
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) == combo; }));
    const auto key = [&](WORD vk) {
        ui::SendBounded(combo, WM_KEYDOWN, vk, 1);
        ui::SendBounded(combo, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
    };
    for (int drive = 1; drive <= 2; ++drive) {
        SCOPED_TRACE(drive);
        key(VK_DOWN);
        EXPECT_EQ(ui::ComboSelection(combo), drive);
        EXPECT_EQ(ui::KeyboardFocus(d), combo);
        EXPECT_TRUE(IsOn(d, IDOK));
    }
    key(VK_UP);
    EXPECT_EQ(ui::ComboSelection(combo), 1);
    EXPECT_EQ(ui::KeyboardFocus(d), combo);
    // F4 opens the list, Down goes to the second drive, Enter chooses it.
    key(VK_F4);
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::SendBounded(combo, CB_GETDROPPEDSTATE).value_or(0) != 0; }));
    key(VK_DOWN);
    EXPECT_EQ(ui::ComboSelection(combo), 2);
    ASSERT_TRUE(ui::PressKey(d, VK_RETURN));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) == ui::FindControl(d, IDOK); }));
    EXPECT_EQ(ui::SendBounded(combo, CB_GETDROPPEDSTATE).value_or(1), 0);
    EXPECT_EQ(ui::ComboSelection(combo), 2);
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDC_SETUP_USB_FOLDER)), std::optional<std::wstring>(L"S:\\Apps\\Morvantide"));
}

// A control that looks ready takes the click: the agreement's box is
// clicked the moment it is shown, and the click counts (its page's button
// comes on).
TEST(SetupWizardInProcess, APageThatLooksReadyTakesTheClick) {
    SetupState s;
    WizardThread wizard(s);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    HWND agreed = ui::FindControl(d, IDC_SETUP_AGREED);
    ASSERT_TRUE(agreed);
    ASSERT_FALSE(IsWindowVisible(agreed));
    ASSERT_TRUE(ui::ClickWhen(agreed, WM_SHOWWINDOW));
    wizard.EndPreparation();
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(agreed) && ui::GetCheck(agreed) == BST_CHECKED; }, kSlow));
    EXPECT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
}

// Tab reaches the agreement with nothing of it selected and its top in
// view, and never stops on the side picture, which shows no focus.
TEST(SetupWizardInProcess, TabReachesTheAgreementAtItsTopAndPassesThePicture) {
    SetupState s;
    WizardThread wizard(s);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    wizard.EndPreparation();
    HWND agreed = ui::FindControl(d, IDC_SETUP_AGREED), text = ui::FindControl(d, IDC_SETUP_TEXT);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDOK) && IsShown(d, IDC_SETUP_AGREED); }, kSlow));
    ASSERT_TRUE(ui::SetCheck(agreed, true));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsOn(d, IDOK); }, kSlow));
    const auto focus = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(wizard.ThreadId(), &info) ? info.hwndFocus : nullptr;
    };
    ASSERT_TRUE(ui::WaitUntil([&] { return focus() == agreed; }));
    // From the box: Cancel, Continue, and round again to the first control.
    std::vector<int> stops;
    for (int i = 0; i < 3; ++i) {
        HWND from = focus();
        PostMessageW(from, WM_KEYDOWN, VK_TAB, 0x000F0001);
        PostMessageW(from, WM_KEYUP, VK_TAB, 0xC00F0001);
        ASSERT_TRUE(ui::WaitUntil([&] { return focus() != from; }));
        stops.push_back(GetDlgCtrlID(focus()));
    }
    EXPECT_EQ(stops, (std::vector<int>{IDCANCEL, IDOK, IDC_SETUP_TEXT}));
    DWORD from = 1, to = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, to);
    EXPECT_EQ(SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// The finish page is whole before it shows: whenever its button says
// "Finish" on screen, the page's heading is there and "Please wait..." has
// gone. The page is switched on the wizard's thread, as the installation
// does, through a label that the test lends a procedure of its own.
WNDPROC g_buttonProc = nullptr, g_labelProc = nullptr;
SetupState* g_finishState = nullptr;
std::atomic<int> g_flashes{0};
constexpr UINT kShowFinish = WM_APP + 47;

LRESULT CALLBACK FinishButtonProc(HWND b, UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT r = CallWindowProcW(g_buttonProc, b, msg, wp, lp);
    if (msg == WM_SETTEXT || msg == WM_PAINT || msg == WM_ENABLE) {
        const HWND d = GetParent(b);
        wchar_t text[32] = {};
        GetWindowTextW(b, text, 32);
        if (text == g_finishState->T(sutxt::kFinish) && IsWindowVisible(b) &&
            (!IsWindowVisible(GetDlgItem(d, IDC_SETUP_FINISH_HEAD)) || IsWindowVisible(GetDlgItem(d, IDC_SETUP_WAIT))))
            ++g_flashes;
    }
    return r;
}

LRESULT CALLBACK FinishLabelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kShowFinish) return CallWindowProcW(g_labelProc, w, msg, wp, lp);
    const HWND d = GetParent(w);
    // The page as the install helper leaves it: "Please wait...".
    ShowWindow(GetDlgItem(d, IDC_SETUP_TEXT), SW_HIDE);
    SetDlgItemTextW(d, IDC_SETUP_WAIT, g_finishState->T(sutxt::kPleaseWait).c_str());
    ShowWindow(GetDlgItem(d, IDC_SETUP_WAIT), SW_SHOW);
    UpdateWindow(d);
    ShowFinishView(*g_finishState, setup::kRouteFolder, d);
    return 1;
}

// The last page of a preparation that failed names what failed and why,
// as the installation's failures do; a refusal says its text alone.
TEST(SetupWizardInProcess, AFailedPreparationNamesItsPathAndError) {
    // A temporary folder of the user's choice, with a name wider than the
    // page: the path is told whole, over two lines.
    const std::wstring file =
        L"D:\\Temporaere_Dateien_fuer_Installationsprogramme_Aktualisierungen_und_Sicherungen_aller_Art\\Morvantide-1\\mvt.ex_";
    const struct {
        platform::Outcome prepared;
        std::wstring reason;
    } cases[] = {
        {platform::Outcome::Failed(sutxt::kPreparingFailed, platform::SystemError(ERROR_DISK_FULL), file),
         L"Preparing for Installation failed.\r\n\r\n" + file + L"\r\nSystem error: Disk full\r\n"},
        {platform::Outcome::Failed(sutxt::kPreparingFailed, platform::SystemError(ERROR_SHARING_VIOLATION)),
         L"Preparing for Installation failed.\r\n\r\nSystem error: Permission denied\r\n"},
        {platform::Outcome::Refused(sutxt::kQuitMorvantide), L"If you want to run Setup, quit Morvantide."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.reason));
        SetupState s;
        WizardThread wizard(s, c.prepared);
        HWND d = wizard.Window();
        ASSERT_TRUE(d);
        wizard.EndPreparation();
        ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_REASON) && IsShown(d, IDOK); }, kSlow));
        HWND reason = ui::FindControl(d, IDC_SETUP_REASON);
        EXPECT_EQ(ui::GetText(reason).value_or(L"?"), c.reason);
        const std::optional<SIZE> need = ui::TextExtentIn(reason);
        const std::optional<ui::DrawnInk> ink = ui::DrawnInkOf(reason);
        ASSERT_TRUE(need && ink);
        EXPECT_LE(need->cx, ink->width) << "cut at the right";
        EXPECT_LE(need->cy, ink->height) << "cut at the bottom";
        if (!c.prepared.Path().empty()) ui::Screenshot(d, L"setup_preparation_failed");
    }
}

TEST(SetupWizardInProcess, TheFinishPageIsWholeWhenItShows) {
    SetupState s;
    WizardThread wizard(s);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    wizard.EndPreparation();
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDOK) && IsShown(d, IDC_SETUP_AGREED); }, kSlow));
    s.installFolder = L"C:\\Suite";
    g_finishState = &s;
    g_flashes = 0;
    HWND button = ui::FindControl(d, IDOK), label = ui::FindControl(d, IDC_SETUP_INSTANCE);
    g_buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FinishButtonProc)));
    g_labelProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FinishLabelProc)));
    SendMessageW(label, kShowFinish, 0, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDC_SETUP_FINISH_HEAD); }));
    EXPECT_EQ(g_flashes, 0);
    EXPECT_TRUE(IsShown(d, IDC_SETUP_EXPLORE));
    EXPECT_FALSE(IsShown(d, IDC_SETUP_WAIT));
    SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_buttonProc));
    SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_labelProc));
}

// Finish with "Explore" ticked opens the installation's folder and gives
// its window a moment on a worker: meanwhile the wizard stays, answering,
// under the wait cursor, and ends only once the moment is over, leaving the
// wait cursor behind it no more. The test holds the shipped pause's own
// worker until it has looked.
TEST(SetupWizardInProcess, FinishWaitsForTheFolderWindowUnderTheWaitCursor) {
    const platform::UniqueHandle waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const platform::UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(waiting && release);
    SetupState s;
    std::wstring opened;
    s.exploreFolder = [&](const std::wstring& folder) { opened = folder; };
    s.finishPause = [&] {
        SetEvent(waiting.get());
        WaitForSingleObject(release.get(), 60000);
    };
    // The wizard on its last page; the figures of a finished installation
    // into a folder below, which the message further down hands to the
    // wizard's thread.
    WizardThread wizard(s, sutxt::kNotPossible);
    HWND d = wizard.Window();
    ASSERT_TRUE(d);
    wizard.EndPreparation();
    ASSERT_TRUE(ui::WaitUntil([&] { return IsShown(d, IDOK) && IsOn(d, IDOK); }, kSlow));
    s.installFolder = L"C:\\Suite";
    s.installed = true;
    SendMessageW(ui::FindControl(d, IDC_SETUP_EXPLORE), BM_SETCHECK, BST_CHECKED, 0);
    // The mouse stands still over the wizard.
    SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RECT r{};
    GetWindowRect(d, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const DWORD thread = GetWindowThreadProcessId(d, nullptr);
    ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), thread, TRUE));
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);

    PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool held = WaitForSingleObject(waiting.get(), 20000) == WAIT_OBJECT_0;
    const HCURSOR whileHeld = GetCursor();
    SetCursor(nullptr);
    DWORD_PTR answer = 0;
    const bool answered = SendMessageTimeoutW(d, WM_SETCURSOR, reinterpret_cast<WPARAM>(d),
                                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), SMTO_NORMAL, 5000, &answer) != 0;
    const HCURSOR asked = GetCursor();
    const bool stayed = IsWindowVisible(d) && wizard.Result() == WizardThread::kRunning;
    SetEvent(release.get());
    EXPECT_TRUE(ui::WaitUntil([&] { return wizard.Result() != WizardThread::kRunning; }, kSlow));
    const HCURSOR after = GetCursor();
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);

    ASSERT_TRUE(held);
    EXPECT_EQ(opened, L"C:\\Suite\\");
    EXPECT_EQ(whileHeld, wait);
    EXPECT_TRUE(answered);
    EXPECT_EQ(asked, wait);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(wizard.Result(), IDOK);
    EXPECT_NE(after, wait);
}

// A window of this thread, on screen, for the in-process runs below.
HWND ShownWindow(const wchar_t* title) {
    return CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
}

// The install run in this thread while another answers each of setup's
// message boxes with OK until the run has ended; said is the last box's
// text (empty when none showed).
platform::Outcome RunInstallAnsweringItsBox(SetupState& s, HWND d, std::wstring& said) {
    std::atomic<bool> over{false};
    std::thread answer([&] {
        while (!over) {
            HWND box = nullptr;
            ui::WaitUntil([&] {
                box = ui::FindTopWindow({L"#32770", setup::kCaption, GetCurrentProcessId(), true});
                return box != nullptr || over;
            }, kSlow);
            if (!box) continue;
            said = ui::ReadMessageBox(box).value_or(ui::MessageBoxInfo{}).text;
            ui::ClickById(box, IDOK);
            ui::WaitForWindowGone(box);
        }
    });
    BusyGuard guard;
    const platform::Outcome result = RunSetupInstall(s, InstallChoice{setup::kRouteFolder}, guard, d);
    over = true;
    answer.join();
    return result;
}

// Setup's preparation and the uninstaller's checks: their window comes to
// the front before the work starts (another window took it meanwhile), and
// again when it ends.
TEST(ProgramPreparation, BringsTheWindowToTheFrontBeforeItStarts) {
    const struct {
        const char* program;
        std::function<void(HWND, BusyGuard&, const std::function<void()>&)> prepare;
    } programs[] = {
        {"setup",
         [](HWND d, BusyGuard& guard, const std::function<void()>& seen) {
             SetupState s;
             s.prepare = [&](SetupState&) {
                 seen();
                 return platform::Outcome::Done();
             };
             EXPECT_TRUE(RunSetupPreparing(s, guard, d).Ok());
         }},
        {"uninstaller",
         [](HWND d, BusyGuard& guard, const std::function<void()>& seen) {
             UninstallState s;
             s.check = [&](UninstallState&) {
                 seen();
                 return platform::Outcome::Done();
             };
             EXPECT_TRUE(RunUninstallPreparing(s, guard, d, 0.0).Ok());
         }},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        HWND d = ShownWindow(L"program");
        HWND other = ShownWindow(L"another window");
        ASSERT_TRUE(d && other);
        SetForegroundWindow(other);
        ASSERT_EQ(GetForegroundWindow(), other);
        BusyGuard guard;
        HWND front = nullptr;
        p.prepare(d, guard, [&] { front = GetForegroundWindow(); });
        EXPECT_EQ(front, d);
        SetForegroundWindow(other);
        DestroyWindow(other);
        DestroyWindow(d);
    }
}

// A preparation whose worker does not run to its end (it threw, or it was
// to start inside another worker of the guard) fails with the program's
// text for it: never taken for "nothing to refuse".
TEST(ProgramPreparation, AWorkerThatDoesNotEndIsAFailedPreparation) {
    const struct {
        const char* program;
        std::function<platform::Outcome(BusyGuard&)> prepare;
        int shown;
    } programs[] = {
        {"setup",
         [](BusyGuard& guard) {
             SetupState s;
             s.prepare = [](SetupState&) -> platform::Outcome { throw std::runtime_error("stopped"); };
             return RunSetupPreparing(s, guard, nullptr);
         },
         sutxt::kPreparingFailed},
        {"uninstaller",
         [](BusyGuard& guard) {
             UninstallState s;
             s.check = [](UninstallState&) -> platform::Outcome { throw std::runtime_error("stopped"); };
             return RunUninstallPreparing(s, guard, nullptr, 0.0);
         },
         utxt::kUninstallerCorrupt},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        BusyGuard guard;
        const platform::Outcome threw = p.prepare(guard);
        EXPECT_EQ(threw.Is(), platform::Ending::Failed);
        EXPECT_EQ(threw.Shown(), p.shown);
        std::optional<platform::Outcome> nested;
        ASSERT_TRUE(guard.Run([&] { nested = p.prepare(guard); }).Ok());
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->Is(), platform::Ending::Failed);
        EXPECT_EQ(nested->Shown(), p.shown);
    }
}

// Before Install changes anything, setup reads the target's version blocks
// and the drive root on a worker: a slow stick never freezes the wizard.
// Here a user's own init.exe stops the run.
TEST(SetupInstallRun, ReadsTheTargetOnAWorker) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup");
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (folder + L"\\init.exe").c_str(), FALSE));
    HWND d = ShownWindow(L"wizard");
    ASSERT_TRUE(d);
    SetupState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.installFolder = folder;
    s.programFiles = C_WINDOWS_INFO().ShellFolder(CSIDL_PROGRAM_FILES);
    int probes = 0, probesHere = 0;
    s.installProbe = [&] {
        ++probes;
        if (GetCurrentThreadId() == GetWindowThreadProcessId(d, nullptr)) ++probesHere;
    };
    // The refusal's message box, answered from outside.
    std::wstring said;
    const platform::Outcome refused = RunInstallAnsweringItsBox(s, d, said);
    EXPECT_EQ(refused.Is(), platform::Ending::Refused);
    EXPECT_EQ(refused.Shown(), sutxt::kForeignProgramFile);
    EXPECT_NE(said.find(folder + L"\\init.exe"), std::wstring::npos) << Narrow(said);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(probesHere, 0);
    DestroyWindow(d);
    platform::RemoveTree(folder);
}

// A copy run inside the test into folder: the carried files are the ones
// the build made, the texts the built-in ones, no pause after the copy.
void PrepareCopyRun(SetupState& s, const std::wstring& folder) {
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    const C_WINDOWS_INFO windows;
    s.installFolder = folder;
    s.programFiles = windows.ShellFolder(CSIDL_PROGRAM_FILES);
    s.programFilesX86 = windows.ShellFolder(CSIDL_PROGRAM_FILESX86);
    s.appData = windows.ShellFolder(CSIDL_APPDATA);
    s.logPauseMs = 0;
    for (const auto& f : kInstalled) {
        CarriedFile* carried = s.File(f.name);
        ASSERT_TRUE(carried) << Narrow(f.name);
        carried->bytes = Bytes(Wide(f.source));
    }
}

// The copy's commit, stopped between every two of its file operations: at
// each stop every program file is whole under its name, the old one or the
// new one (a name that held nothing before holds nothing or the new file).
// Afterwards each holds its new file and no second name stays.
TEST(SetupInstallRun, EveryNameHoldsAWholeFileAtEveryStopOfTheCommit) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    const std::wstring folder = base + L"\\Suite";
    ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
    // A read-only program file: its attribute is one more step.
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\init.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    SetupState s;
    ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
    struct Name {
        std::wstring path;
        std::optional<std::vector<std::uint8_t>> old;
        std::vector<std::uint8_t> now;
    };
    std::vector<Name> names;
    for (const auto& f : kInstalled) {
        Name n{folder + L"\\" + f.name, std::nullopt, Bytes(Wide(f.source))};
        if (platform::FileExists(n.path)) n.old = Bytes(n.path);
        names.push_back(n);
    }
    int stops = 0, between = 0;
    std::vector<std::string> broken;
    s.commitStep = [&] {
        ++stops;
        int olds = 0, news = 0;
        for (const Name& n : names) {
            std::vector<std::uint8_t> b;
            std::uint32_t err = 0;
            const bool there = platform::ReadWholeFile(n.path, b, err);
            if (there && b == n.now) ++news;
            else if (there && n.old && b == *n.old) ++olds;
            else if (there || n.old) broken.push_back("stop " + std::to_string(stops) + ": " + Narrow(n.path));
        }
        if (olds > 0 && news > 0) ++between;
    };
    HWND d = ShownWindow(L"wizard");
    ASSERT_TRUE(d);
    BusyGuard guard;
    EXPECT_TRUE(RunSetupInstall(s, InstallChoice{setup::kRouteFolder}, guard, d).Ok());
    DestroyWindow(d);
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken, first " << (broken.empty() ? "" : broken[0]);
    // A stop before every copy aside, rename and removal of the five
    // replaced files, and before the new picture's rename.
    EXPECT_GE(stops, 16);
    EXPECT_GT(between, 0);
    for (const Name& n : names) EXPECT_EQ(Bytes(n.path), n.now) << Narrow(n.path);
    EXPECT_TRUE(Leftovers(folder).empty());
    platform::RemoveTree(base);
}

// The commit fails at the last help file, which another program holds
// open, and a move back fails too: mvt.exe, already new, is held open as
// well. Every other old file is back under its name; mvt.exe keeps its new
// file whole and its old one stays beside it under its second name, never
// deleted; the message names the file that failed and why.
TEST(SetupInstallRun, AMoveBackThatFailsKeepsTheOldFile) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    const std::wstring folder = base + L"\\Suite";
    ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
    SetupState s;
    ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
    const auto before = Snapshot(folder);
    const std::wstring mvt = folder + L"\\mvt.exe", help = folder + L"\\mvt_en.chm";
    const std::vector<std::uint8_t> oldMvt = Bytes(mvt), newMvt = Bytes(Wide(MVT_MVT_EXE));
    platform::UniqueHandle heldMvt, heldHelp;
    // Held from the first stop at which mvt.exe is the new one.
    s.commitStep = [&] {
        std::vector<std::uint8_t> b;
        std::uint32_t err = 0;
        if (heldMvt.get() || !platform::ReadWholeFile(mvt, b, err) || b != newMvt) return;
        heldMvt = platform::UniqueHandle(
            CreateFileW(mvt.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        heldHelp = platform::UniqueHandle(
            CreateFileW(help.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    };
    HWND d = ShownWindow(L"wizard");
    ASSERT_TRUE(d);
    std::wstring said;
    const platform::Outcome failed = RunInstallAnsweringItsBox(s, d, said);
    EXPECT_EQ(failed.Is(), platform::Ending::Failed);
    EXPECT_EQ(failed.Shown(), sutxt::kErrorInstallingTo);
    DestroyWindow(d);
    ASSERT_TRUE(heldMvt.get() && heldHelp.get());
    heldMvt.reset();
    heldHelp.reset();

    EXPECT_NE(said.find(folder + L"\r\r" + help + L"\rSystem error: "), std::wstring::npos) << Narrow(said);
    EXPECT_EQ(Bytes(mvt), newMvt);
    EXPECT_EQ(Bytes(mvt + L".~old"), oldMvt);
    for (const auto& [name, bytes] : before) {
        if (name != L"mvt.exe") {
            EXPECT_EQ(Bytes(folder + L"\\" + name), bytes) << Narrow(name);
        }
    }
    EXPECT_FALSE(platform::FileExists(folder + L"\\mvt.bmp"));
    EXPECT_EQ(Leftovers(folder), std::vector<std::wstring>{L"mvt.exe.~old"});
    // The journal stays to call it the suite's.
    UpdateJournal journal;
    std::uint32_t err = 0;
    ASSERT_TRUE(ReadUpdateJournal(folder, journal, err));
    EXPECT_TRUE(journal.Lists(mvt + L".~old"));
    platform::RemoveTree(base);
}

// An update cut off between any two of its file operations (a stick
// pulled out, the power gone) is finished by the next run of setup: after
// the cut every name holds a whole file, old or new; after the next run
// every name holds its new file and nothing of the cut-off run stays. The
// old help files are not this setup's, so only the journal tells their
// copies aside for the suite's own.
TEST(SetupInstallRun, AnUpdateCutOffAtAnyStepIsFinishedByTheNextRun) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    struct CutOff {};
    bool finished = false;
    int stop = 0;
    while (!finished && ++stop < 100) {
        SCOPED_TRACE("cut off at stop " + std::to_string(stop));
        const std::wstring folder = base + L"\\Suite" + std::to_wstring(stop);
        ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
        const auto before = Snapshot(folder);
        HWND d = ShownWindow(L"wizard");
        ASSERT_TRUE(d);
        std::wstring said;
        {
            SetupState s;
            ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
            int steps = 0;
            s.commitStep = [&] {
                if (++steps == stop) throw CutOff{};
            };
            finished = RunInstallAnsweringItsBox(s, d, said).Ok();
        }
        for (const auto& f : kInstalled) {
            std::vector<std::uint8_t> b;
            std::uint32_t err = 0;
            const auto old = std::find_if(before.begin(), before.end(), [&](const auto& e) { return e.first == f.name; });
            const bool had = old != before.end();
            if (platform::ReadWholeFile(folder + L"\\" + f.name, b, err))
                EXPECT_TRUE(b == Bytes(Wide(f.source)) || (had && b == old->second)) << Narrow(f.name);
            else
                EXPECT_FALSE(had) << Narrow(f.name);
        }

        SetupState again;
        ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(again, folder));
        EXPECT_TRUE(RestoreCutOffFiles(again, folder, false).Ok());
        again.existing = platform::FileExists(folder + L"\\mvt.exe");
        EXPECT_TRUE(RunInstallAnsweringItsBox(again, d, said).Ok()) << Narrow(said);
        DestroyWindow(d);
        for (const auto& f : kInstalled) EXPECT_EQ(Bytes(folder + L"\\" + f.name), Bytes(Wide(f.source))) << Narrow(f.name);
        EXPECT_TRUE(Leftovers(folder).empty());
        EXPECT_FALSE(platform::FileExists(folder + L"\\" + kUpdateJournalName));
    }
    // The last run met no stop: every stop of the copy was cut at once.
    EXPECT_TRUE(finished) << stop;
    EXPECT_GE(stop, 20);
    platform::RemoveTree(base);
}

// A second name that no journal lists and that is not the suite's: the
// user's help file aside, a program of the user's, or half a file, is
// never removed: the run stops before any change and names it.
TEST(SetupInstallRun, AForeignSecondNameStopsTheRun) {
    const struct {
        const wchar_t* name;
        const char* from;  // nullptr: text
    } cases[] = {
        {L"mvt_de.chm.~old", nullptr},
        {L"init.exe.~new", MVT_INSTALL_EXE},
        {L"mvt.bmp.~new", nullptr},
        {L"mvt.exe.~new", nullptr},
    };
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring folder = base + L"\\" + c.name;
        ASSERT_NO_FATAL_FAILURE(WriteOldInstallation(folder));
        const std::wstring path = folder + L"\\" + c.name;
        if (c.from) ASSERT_TRUE(CopyFileW(Wide(c.from).c_str(), path.c_str(), FALSE));
        else WriteText(path, "the user's own file");
        const auto before = Snapshot(folder);
        SetupState s;
        ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
        s.existing = true;
        HWND d = ShownWindow(L"wizard");
        ASSERT_TRUE(d);
        std::wstring said;
        const platform::Outcome refused = RunInstallAnsweringItsBox(s, d, said);
        DestroyWindow(d);
        EXPECT_EQ(refused.Is(), platform::Ending::Refused);
        EXPECT_EQ(refused.Shown(), sutxt::kForeignProgramFile);
        EXPECT_NE(said.find(path + L" is not a Morvantide program file"), std::wstring::npos) << Narrow(said);
        ExpectSameFiles(before, Snapshot(folder));
    }
    platform::RemoveTree(base);
}

// A file aside that is the suite's but cannot go back to its free name
// (another program holds it) is told with the system's error, and nothing
// else is done.
TEST(SetupInstallRun, AFileAsideThatCannotGoBackIsTold) {
    const std::wstring folder = platform::MakeTempDirectory(L"mvtsetup");
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe.~old").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INIT_EXE).c_str(), (folder + L"\\init.exe.~old").c_str(), FALSE));
    SetupState s;
    ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
    {
        platform::UniqueHandle held(CreateFileW((folder + L"\\mvt.exe.~old").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.get());
        const platform::Outcome failed = RestoreCutOffFiles(s, folder, false);
        EXPECT_EQ(failed.Is(), platform::Ending::Failed);
        EXPECT_EQ(failed.Path(), folder + L"\\mvt.exe.~old");
        EXPECT_NE(failed.System().code, 0u);
        EXPECT_NE(SetupMessage(s, failed, ToldOn::Box).find(folder + L"\\mvt.exe.~old\rSystem error: "), std::wstring::npos);
    }
    EXPECT_FALSE(platform::FileExists(folder + L"\\mvt.exe"));
    EXPECT_FALSE(platform::FileExists(folder + L"\\init.exe"));
    EXPECT_TRUE(RestoreCutOffFiles(s, folder, false).Ok());
    EXPECT_EQ(Bytes(folder + L"\\mvt.exe"), Bytes(Wide(MVT_MVT_2_4_20_EXE)));
    EXPECT_EQ(Bytes(folder + L"\\init.exe"), Bytes(Wide(MVT_INIT_EXE)));
    platform::RemoveTree(folder);
}

// A drive root whose listing stops part-way would leave the starters it
// did not reach under their second names without a word: it is told as
// the root with the system's reason, before anything goes back.
TEST(SetupInstallRun, ADriveRootWhoseListingStopsPartWayIsTold) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    const std::wstring folder = L"R:\\MvtCutRoot";
    const std::vector<std::wstring> starters = {L"R:\\Morvantide.exe", L"R:\\Old Starter.exe"};
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(MVT_MVT_2_4_20_EXE).c_str(), (folder + L"\\mvt.exe.~old").c_str(), FALSE));
    for (const std::wstring& st : starters)
        ASSERT_TRUE(CopyFileW(Wide(MVT_STARTER_EXE).c_str(), (st + L".~old").c_str(), FALSE)) << Narrow(st);
    SetupState s;
    ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
    s.listingStop = [](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
        return pattern == L"R:\\*.exe.~old" && read == 1 ? ERROR_DEV_NOT_EXIST : 0;
    };
    const platform::Outcome failed = RestoreCutOffFiles(s, folder, true);
    EXPECT_EQ(failed.Is(), platform::Ending::Failed);
    EXPECT_EQ(failed.Path(), L"R:\\");
    EXPECT_EQ(failed.System().code, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
    EXPECT_NE(SetupMessage(s, failed, ToldOn::Box).find(L"R:\\\rSystem error: "), std::wstring::npos)
        << Narrow(SetupMessage(s, failed, ToldOn::Box));
    EXPECT_FALSE(platform::FileExists(folder + L"\\mvt.exe"));
    for (const std::wstring& st : starters) EXPECT_FALSE(platform::FileExists(st)) << Narrow(st);

    s.listingStop = nullptr;
    EXPECT_TRUE(RestoreCutOffFiles(s, folder, true).Ok());
    EXPECT_TRUE(platform::FileExists(folder + L"\\mvt.exe"));
    for (const std::wstring& st : starters) {
        EXPECT_EQ(Bytes(st), Bytes(Wide(MVT_STARTER_EXE))) << Narrow(st);
        DeleteFileW(st.c_str());
        DeleteFileW((st + L".~old").c_str());
    }
    platform::RemoveTree(folder);
}

// A target folder that cannot be made (a file stands where a folder of
// its path should be) is named with the system's error.
TEST(SetupInstallRun, AFolderThatCannotBeMadeIsNamed) {
    const std::wstring base = platform::MakeTempDirectory(L"mvtsetup");
    WriteText(base + L"\\Tools", "a file, not a folder");
    const std::wstring folder = base + L"\\Tools\\Suite";
    SetupState s;
    ASSERT_NO_FATAL_FAILURE(PrepareCopyRun(s, folder));
    HWND d = ShownWindow(L"wizard");
    ASSERT_TRUE(d);
    std::wstring said;
    const platform::Outcome failed = RunInstallAnsweringItsBox(s, d, said);
    EXPECT_EQ(failed.Is(), platform::Ending::Failed);
    EXPECT_EQ(failed.Shown(), sutxt::kFolderNotCreated);
    DestroyWindow(d);
    EXPECT_EQ(said.rfind(L"The destination directory could not be created.\r\r" + folder + L"\rSystem error: ", 0), 0u)
        << Narrow(said);
    EXPECT_NE(said.find(L"restricted write authorities"), std::wstring::npos) << Narrow(said);
    platform::RemoveTree(base);
}

// Setup, the uninstaller and the starter each refuse to run without their
// single-instance mutex (another object holds its name): a message, and
// no window of theirs.
TEST(ProgramInstance, AMutexThatCannotBeMadeStopsTheProgram) {
    const struct {
        const char* program;
        const wchar_t* mutex;
        const wchar_t* caption;
    } programs[] = {
        {MVT_SETUP_EXE, instance::kSetupMutexName, L"Morvantide Setup"},
        {MVT_UNINSTALL_EXE, instance::kUninstallMutexName, L"Morvantide Uninstall"},
        {MVT_STARTER_EXE, instance::kStarterMutexName, L"Morvantide-Starter"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        const platform::UniqueHandle squatter(CreateEventW(nullptr, FALSE, FALSE, p.mutex));
        ASSERT_TRUE(squatter.get());
        ui::ChildProcess child;
        ASSERT_EQ(child.Start(Wide(p.program), {}), 0u);
        HWND box = ui::WaitForMessageBox(child.Id(), p.caption, kSlow);
        ASSERT_TRUE(box);
        EXPECT_EQ(ui::ReadMessageBox(box).value_or(ui::MessageBoxInfo{}).text,
                  L"Initialization error or program is corrupt.");
        for (HWND w : ui::FindDialogs(child.Id())) EXPECT_EQ(w, box);
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        EXPECT_EQ(child.WaitExit(kSlow), std::optional<DWORD>(0));
    }
}

// A fault in setup's wizard or in the uninstaller's dialog (out of memory
// in a handler, once the window is ready) ends the window and the program
// with the program's one unexpected-error message, never without a word.
TEST(ProgramFault, AFaultInTheWindowEndsTheProgramWithTheOneMessage) {
    const struct {
        const char* host;
        const wchar_t* caption;
        int ownControl;  // of the program's window, which no message box has
    } programs[] = {
        {MVT_SETUP_FAULT_HOST_EXE, L"Morvantide Setup", IDC_SETUP_HEAD},
        {MVT_UNINSTALL_FAULT_HOST_EXE, L"Morvantide Uninstall", IDC_UNINSTALL_QUESTION},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.host);
        ui::ChildProcess child;
        ASSERT_EQ(child.Start(Wide(p.host), {}), 0u);
        HWND box = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(child.Id()))
                if (!ui::FindControl(w, p.ownControl) && ui::GetText(w).value_or(L"") == p.caption) box = w;
            return box != nullptr || !child.Running();
        }, ui::Millis(60000));
        ASSERT_TRUE(box) << (child.Running() ? "no message yet" : "the program ended without a word");
        EXPECT_EQ(ui::ReadMessageBox(box).value_or(ui::MessageBoxInfo{}).text, L"Unexpected error");
        for (HWND w : ui::FindDialogs(child.Id())) EXPECT_EQ(w, box);  // the window has gone
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        EXPECT_EQ(child.WaitExit(kSlow), std::optional<DWORD>(0));
    }
}

// Every program but setup, which carries them all, stays below 1 MiB.
TEST(SetupPackage, ProgramsStaySmall) {
    for (const char* program : {MVT_INSTALL_EXE, MVT_UNINSTALL_EXE, MVT_STARTER_EXE, MVT_MVT_EXE,
                                MVT_INIT_EXE}) {
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::FileSize(Wide(program), size, err)) << program;
        EXPECT_LT(size, 1048576u) << program;
    }
}

}  // namespace
