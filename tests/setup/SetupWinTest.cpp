// The real setup program under Wine, driven through its wizard as a person
// would: every page, both routes, the refusals of a changed payload, of a
// foreign main program and of a foreign starter, and the route through the
// install helper into Program Files.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "settings/InstallEntry.h"
#include "settings/WindowsInfo.h"
#include "setup/SetupIds.h"
#include "ui/UiDriver.h"

namespace {

constexpr wchar_t kCaption[] = L"Morvantide Setup";
constexpr auto kSlow = std::chrono::milliseconds(15000);

std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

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
    {L"mvt.exe", MVT_PACKAGED_MVT_EXE, true},      {L"init.exe", MVT_PACKAGED_INIT_EXE, true},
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

class SetupWin : public testing::Test {
  protected:
    void TearDown() override {
        setup_.Kill();
        for (const std::wstring& f : made_) platform::RemoveTree(f);
        for (const std::wstring& k : keys_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, k.c_str());
    }

    // The wizard once its preparation has ended.
    HWND Start(const std::wstring& exe = Wide(MVT_SETUP_EXE)) {
        EXPECT_EQ(setup_.Start(exe, {}), 0u);
        HWND d = ui::WaitForTopWindow({L"#32770", kCaption, setup_.Id()}, kSlow);
        wizard_ = d;
        if (!d) return nullptr;
        ui::WaitUntil([&] { return Visible(d, IDC_SETUP_TEXT) || Visible(d, IDC_SETUP_REASON); }, kSlow);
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
    void ToTargetPage(HWND d, int route, const wchar_t* shot = nullptr) {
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
        const std::wstring text = Text(d, IDC_SETUP_TEXT);
        const std::wstring starts = l.starts[0] == 0xFEFF ? l.starts + 1 : l.starts;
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
    EXPECT_EQ(Bytes(target + L"\\mvt.exe"), Bytes(Wide(MVT_PACKAGED_MVT_EXE)));
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
}

// To the removable drive R:: a foreign Morvantide.exe at the root stops the
// route and changes nothing; an earlier starter of ours under another name
// is replaced under its own name.
TEST_F(SetupWin, UsbRouteWritesTheSuiteAndReplacesOnlyOurStarter) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    made_.push_back(L"R:\\Apps");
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
    std::vector<std::uint8_t> init = Bytes(Wide(MVT_PACKAGED_INIT_EXE));
    init[init.size() / 2] ^= 0x01;
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(IDR_CARRIED_INIT), 0, init.data(),
                                static_cast<DWORD>(init.size())));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    HWND d = Start(copy);
    ASSERT_TRUE(d);
    ASSERT_TRUE(WaitVisible(d, IDC_SETUP_REASON));
    EXPECT_EQ(Text(d, IDC_SETUP_HEAD), L"Installation not possible.");
    EXPECT_EQ(Text(d, IDC_SETUP_REASON), L"The setup files are corrupt.");
    EXPECT_EQ(Text(d, IDOK), L"Finish");
    EXPECT_FALSE(Visible(d, IDC_SETUP_TEXT));
    ui::Screenshot(d, L"setup_corrupt");
    ASSERT_TRUE(ui::ClickById(d, IDOK));
    EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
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
        ToTargetPage(d, IDC_SETUP_ROUTE_FOLDER);
        ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDC_SETUP_TARGET), pf + L"Vendor\\MvtSetupPf"));
        EXPECT_TRUE(Enabled(d, IDC_SETUP_START_MENU));
        EXPECT_EQ(ui::GetCheck(ui::FindControl(d, IDC_SETUP_START_MENU)), BST_CHECKED);
        ToConfirmPage(d, pf + L"Vendor\\MvtSetupPf");
        // The helper installs one level below Program Files: that folder is
        // the one shown and checked.
        EXPECT_NE(Text(d, IDC_SETUP_TEXT).find(installed), std::wstring::npos);
        EXPECT_EQ(Text(d, IDOK), update ? L"Update >" : L"Install >");
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        ExpectFinished(d, update ? L"Update completed successfully." : L"Installation completed successfully.");
        ASSERT_TRUE(ui::ClickById(d, IDOK));
        EXPECT_EQ(setup_.WaitExit(kSlow), std::optional<DWORD>(0));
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

// Every program but setup, which carries them all, stays below 1 MiB.
TEST(SetupPackage, ProgramsStaySmall) {
    for (const char* program : {MVT_INSTALL_EXE, MVT_UNINSTALL_EXE, MVT_STARTER_EXE, MVT_PACKAGED_MVT_EXE,
                                MVT_PACKAGED_INIT_EXE}) {
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::FileSize(Wide(program), size, err)) << program;
        EXPECT_LT(size, 1048576u) << program;
    }
}

}  // namespace
