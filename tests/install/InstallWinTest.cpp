// The real install.exe and uninstall.exe in the Wine prefix: the helper
// started as setup starts it, alone in a folder inside the one holding what
// setup extracts;
// its refusals, its verification, and an install and uninstall round trip
// through Program Files, the registry and the start menu.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "init/InitIds.h"
#include "install/InstallListingWin.h"
#include "install/InstallRules.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "settings/FileInfo.h"
#include "settings/InstallEntry.h"
#include "settings/WindowsInfo.h"
#include "ui/UiDriver.h"
#include "uninstall/UninstallIds.h"
#include "util/TestStrings.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::vector<std::uint8_t> b;
    std::uint32_t err = 0;
    EXPECT_TRUE(platform::ReadWholeFile(path, b, err)) << err;
    return b;
}

using testutil::Narrow;

// What setup extracts, with the names it gives them there.
const struct {
    const wchar_t* name;
    const char* source;
} kCarried[] = {
    {L"mvt.ex_", MVT_MVT_EXE},                 {L"init.ex_", MVT_INIT_EXE},
    {L"uninstall.ex_", MVT_UNINSTALL_EXE},     {L"Morvantide.ex_", MVT_STARTER_EXE},
    {L"mvt.bmp", MVT_BITMAP},                  {L"mvt_de.chm", MVT_HELP_DE},
    {L"mvt_en.chm", MVT_HELP_EN},
};

using testutil::Wide;

std::wstring ProgramFiles() { return C_WINDOWS_INFO().ShellFolder(CSIDL_PROGRAM_FILES); }

// The visible dialog of the init.exe at path, whichever process started it.
HWND FindInitDialog(const std::wstring& path) {
    for (HWND w : ui::FindTopWindows({L"#32770", L"", 0})) {
        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ui::ProcessOf(w));
        if (!p) continue;
        wchar_t image[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const bool named = QueryFullProcessImageNameW(p, 0, image, &size) != 0;
        CloseHandle(p);
        if (named && CompareStringOrdinal(image, -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) return w;
    }
    return nullptr;
}
std::wstring CommonPrograms() { return C_WINDOWS_INFO().ShellFolder(CSIDL_COMMON_PROGRAMS); }

bool KeyExists(const std::wstring& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

std::wstring RegString(const std::wstring& key, const wchar_t* value) {
    wchar_t buf[512] = {};
    DWORD size = sizeof(buf);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buf;
}

DWORD RegNumber(const std::wstring& key, const wchar_t* value) {
    DWORD v = 0xFFFFFFFF, size = sizeof(v);
    RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &v, &size);
    return v;
}

class InstallWin : public testing::Test {
  protected:
    void SetUp() override {
        source_ = platform::MakeTempDirectory(L"mvtinst") + L"\\";
        helper_ = source_ + L"helper\\install.exe";
        ASSERT_TRUE(CreateDirectoryW((source_ + L"helper").c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), helper_.c_str(), FALSE));
        for (const auto& c : kCarried)
            ASSERT_TRUE(CopyFileW(Wide(c.source).c_str(), (source_ + c.name).c_str(), FALSE)) << Narrow(c.name);
        std::uint32_t err = 0;
        const std::string list = "Morvantide 2.4.33\r\n\r\n";
        ASSERT_TRUE(platform::WriteFileAtomic(source_ + L"_sha256.txt",
                                              {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()}, err));
    }
    void TearDown() override {
        platform::RemoveTree(source_);
        for (const std::wstring& f : made_) platform::RemoveTree(f);
        for (const std::wstring& k : keys_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, k.c_str());
    }

    DWORD RunInstall(const std::vector<std::wstring>& args) {
        ui::ChildProcess p;
        EXPECT_EQ(p.Start(helper_, args), 0u);
        const std::optional<DWORD> code = p.WaitExit(std::chrono::milliseconds(20000));
        EXPECT_TRUE(code.has_value());
        return code.value_or(0);
    }

    std::wstring source_;
    std::wstring helper_;  // alone in a folder of its own inside source_
    std::vector<std::wstring> made_, keys_;
};

TEST_F(InstallWin, RefusesWhatItMustNotDoWithoutTouchingProgramFiles) {
    const std::wstring pf = ProgramFiles();
    const struct {
        std::vector<std::wstring> args;
        int code;
    } cases[] = {
        {{L"Morvantide"}, -9},
        {{L"..", L"1", L"0"}, -12},
        {{L"", L"1", L"0"}, -11},
        {{L"a\\b", L"1", L"0"}, -13},
        {{L"CON", L"0", L"1"}, -16},
        {{L"x*", L"0", L"1"}, -14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.args[0]));
        EXPECT_EQ(static_cast<int>(RunInstall(c.args)), c.code);
    }
    EXPECT_FALSE(platform::DirectoryExists(pf + L"a"));
    EXPECT_FALSE(platform::DirectoryExists(pf + L"x"));
}

TEST_F(InstallWin, RefusesAnAlteredOrExtraFileAndLeavesNothingUnverified) {
    const std::wstring name = L"MvtInstallRefusal";
    const std::wstring target = ProgramFiles() + name;
    made_.push_back(target);
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name);

    // One byte of init changed: nothing is installed at all.
    std::vector<std::uint8_t> init = Bytes(source_ + L"init.ex_");
    init[init.size() / 2] ^= 0x01;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(source_ + L"init.ex_", init, err));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"1", L"1"})), -8);
    EXPECT_FALSE(platform::FileExists(target + L"\\init.exe"));
    EXPECT_FALSE(platform::FileExists(target + L"\\mvt.exe"));
    EXPECT_FALSE(KeyExists(std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name));

    // The original back, and a file the helper does not carry beside it.
    ASSERT_TRUE(CopyFileW(Wide(MVT_INIT_EXE).c_str(), (source_ + L"init.ex_").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INIT_EXE).c_str(), (source_ + L"helper.dll").c_str(), FALSE));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"1", L"1"})), -4);
    EXPECT_FALSE(platform::FileExists(target + L"\\mvt.exe"));

    // Anything in the helper's own folder besides the helper, a library
    // or a folder: refused, since a search could have taken it.
    DeleteFileW((source_ + L"helper.dll").c_str());
    for (const bool folder : {false, true}) {
        const std::wstring beside = source_ + L"helper\\uxtheme.dll";
        ASSERT_TRUE(folder ? CreateDirectoryW(beside.c_str(), nullptr) != FALSE
                           : CopyFileW(Wide(MVT_INIT_EXE).c_str(), beside.c_str(), FALSE) != FALSE);
        EXPECT_EQ(static_cast<int>(RunInstall({name, L"1", L"1"})), -4);
        EXPECT_FALSE(platform::FileExists(target + L"\\mvt.exe"));
        ASSERT_TRUE(folder ? RemoveDirectoryW(beside.c_str()) : DeleteFileW(beside.c_str()));
    }

    // Another product's program named init.exe in the target: refused,
    // and nothing replaced.
    ASSERT_TRUE(platform::CreateDirectories(target, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (target + L"\\init.exe").c_str(), FALSE));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"1", L"1"})), -17);
    EXPECT_EQ(Bytes(target + L"\\init.exe"), Bytes(Wide(MVT_INSTALL_EXE)));
    EXPECT_FALSE(platform::FileExists(target + L"\\mvt.exe"));
    ASSERT_TRUE(DeleteFileW((target + L"\\init.exe").c_str()));

    // A picture that is no bitmap.
    const std::string junk = "not a picture";
    ASSERT_TRUE(platform::WriteFileAtomic(source_ + L"mvt.bmp",
                                          {reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}, err));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"1", L"1"})), -8);
    EXPECT_FALSE(platform::FileExists(target + L"\\mvt.exe"));
}

// A listing of either folder the helper is handed that stops part-way is
// never the whole folder: its own folder has not shown that nothing was
// planted beside it, and the files to install may hide one it does not
// carry. Each stop fails with the folder and the system's reason, and no
// name is kept; the whole listing reads as before.
TEST_F(InstallWin, AListingThatStopsPartWayIsAFailure) {
    const std::wstring own = source_ + L"helper\\";
    for (const bool planted : {false, true}) {
        if (planted) {
            ASSERT_TRUE(CopyFileW(Wide(MVT_INIT_EXE).c_str(), (own + L"uxtheme.dll").c_str(), FALSE));
        }
        // ".", "..", the helper and what was planted.
        const std::size_t entries = planted ? 4 : 3;
        for (std::size_t at = 0; at <= entries; ++at) {
            SCOPED_TRACE(std::to_string(planted) + " stop after " + std::to_string(at));
            const platform::ListingStop stop = [&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
                EXPECT_EQ(pattern, own + L"*");
                return read == at ? ERROR_DEV_NOT_EXIST : 0;
            };
            const platform::Outcome alone = install::HoldsOnly(own, L"install.exe", &stop);
            if (at == 0) {
                EXPECT_EQ(alone.Is(), planted ? platform::Ending::Refused : platform::Ending::Done);
                continue;
            }
            EXPECT_FALSE(alone.Ok());
            EXPECT_EQ(alone.Path(), own);
            // Met before the stop, the planted file is refused as it is.
            if (alone.Is() == platform::Ending::Failed || !planted) {
                EXPECT_EQ(alone.System().code, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
            }
        }
    }

    // ".", "..", the helper's folder, the digest list and what it carries.
    const std::size_t entries = 4 + std::size(kCarried);
    for (std::size_t at = 0; at <= entries; ++at) {
        SCOPED_TRACE("sources, stop after " + std::to_string(at));
        const platform::ListingStop stop = [&](const std::wstring&, std::size_t read) -> std::uint32_t {
            return read == at ? ERROR_DEV_NOT_EXIST : 0;
        };
        std::vector<std::wstring> names;
        const platform::Outcome listed = install::ListSources(source_, names, &stop);
        if (at == 0) {
            EXPECT_TRUE(listed.Ok());
            EXPECT_EQ(names.size(), std::size(kCarried));
            for (const auto& c : kCarried) {
                EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << Narrow(c.name);
            }
            continue;
        }
        EXPECT_EQ(listed.Is(), platform::Ending::Failed);
        EXPECT_EQ(listed.System().code, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
        EXPECT_EQ(listed.Path(), source_);
        EXPECT_TRUE(names.empty());
    }
}

// A log the helper cannot write would leave the placed files to a later
// uninstall unlisted: the install fails before it registers anything.
TEST_F(InstallWin, AnInstallLogItCannotWriteFailsTheInstall) {
    const std::wstring name = L"MvtInstallNoLog";
    const std::wstring target = ProgramFiles() + name;
    const std::wstring key = std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name;
    made_.push_back(target);
    keys_.push_back(key);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(target + L"\\install.log", err));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"0", L"1"})), install::kCopyFailed);
    EXPECT_FALSE(KeyExists(key));
    EXPECT_TRUE(platform::DirectoryExists(target + L"\\install.log"));
}

// What lies under a temporary name "<name>.~new" in the target goes only
// when it is the helper's own: listed by a cut-off helper's journal, or a
// whole copy of what it carries. A program of the user's there stops the
// install before any change.
TEST_F(InstallWin, OnlyItsOwnTemporaryFilesGo) {
    const std::wstring name = L"MvtInstallTemps";
    const std::wstring target = ProgramFiles() + name + L"\\";
    made_.push_back(target);
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(StripTrailingBackslashes(target), err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), (target + L"init.exe.~new").c_str(), FALSE));
    EXPECT_EQ(static_cast<int>(RunInstall({name, L"0", L"1"})), install::kForeignFile);
    EXPECT_EQ(Bytes(target + L"init.exe.~new"), Bytes(Wide(MVT_INSTALL_EXE)));
    EXPECT_FALSE(platform::FileExists(target + L"mvt.exe"));

    // Half a file that a cut-off helper's journal lists, and a whole copy
    // of the carried help: both the helper's.
    ASSERT_TRUE(DeleteFileW((target + L"init.exe.~new").c_str()));
    const std::string half = "half a new file";
    ASSERT_TRUE(platform::WriteFileAtomic(target + L"mvt.exe.~new",
                                          {reinterpret_cast<const std::uint8_t*>(half.data()), half.size()}, err));
    ASSERT_TRUE(WriteUpdateJournal(target, {target + L"mvt.exe.~new"}, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_HELP_EN).c_str(), (target + L"mvt_en.chm.~new").c_str(), FALSE));
    EXPECT_EQ(RunInstall({name, L"0", L"1"}), 1u);
    EXPECT_EQ(Bytes(target + L"mvt.exe"), Bytes(Wide(MVT_MVT_EXE)));
    for (const wchar_t* gone : {L"mvt.exe.~new", L"mvt_en.chm.~new", kUpdateJournalName})
        EXPECT_FALSE(platform::FileExists(target + gone)) << Narrow(gone);
}

// A file under a carried name (".ex_") beside the one a program takes goes
// only when it is an older copy of ours; a file of the user's of that name
// stays as it is.
TEST_F(InstallWin, OnlyItsOwnOlderCopiesUnderTheCarriedNameGo) {
    const std::wstring name = L"MvtInstallCarried";
    const std::wstring target = ProgramFiles() + name + L"\\";
    made_.push_back(target);
    keys_.push_back(std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(StripTrailingBackslashes(target), err));
    const std::string own = "the user's own notes";
    const std::vector<std::uint8_t> foreign(own.begin(), own.end());
    ASSERT_TRUE(platform::WriteFileAtomic(target + L"mvt.ex_", foreign, err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INIT_EXE).c_str(), (target + L"init.ex_").c_str(), FALSE));
    EXPECT_EQ(RunInstall({name, L"0", L"1"}), 1u);
    EXPECT_EQ(Bytes(target + L"mvt.exe"), Bytes(Wide(MVT_MVT_EXE)));
    ASSERT_TRUE(platform::FileExists(target + L"mvt.ex_"));
    EXPECT_EQ(Bytes(target + L"mvt.ex_"), foreign);
    EXPECT_FALSE(platform::FileExists(target + L"init.ex_"));
}

// Install into Program Files with a start-menu link, then the installed
// uninstaller removes it again, driven through its dialog.
TEST_F(InstallWin, InstallAndUninstallRoundTrip) {
    const std::wstring name = L"My Mvt Tools";
    const std::wstring target = ProgramFiles() + name + L"\\";
    const std::wstring key = std::wstring(kUninstallKeyRoot) + L"Morvantide_" + name;
    const std::wstring link = CommonPrograms() + L"Morvantide\\Morvantide in '" + name + L"'.lnk";
    made_.push_back(target);
    keys_.push_back(key);

    ASSERT_EQ(RunInstall({name, L"1", L"4"}), 1u);
    std::uint64_t total = 0;
    for (const auto& c : kCarried) {
        std::wstring installed = c.name;
        if (installed.size() > 4 && installed.substr(installed.size() - 4) == L".ex_")
            installed.replace(installed.size() - 4, 4, L".exe");
        SCOPED_TRACE(Narrow(installed));
        const std::vector<std::uint8_t> want = Bytes(Wide(c.source));
        EXPECT_EQ(Bytes(target + installed), want);
        EXPECT_FALSE(platform::FileExists(target + c.name + L".~new"));
        total += want.size();
    }
    EXPECT_EQ(RegString(key, L"DisplayName"), L"Morvantide in '" + name + L"'");
    EXPECT_EQ(RegString(key, L"DisplayIcon"), target + L"mvt.exe");
    EXPECT_EQ(RegString(key, L"UninstallString"), target + L"uninstall.exe");
    EXPECT_EQ(RegString(key, L"DisplayVersion"), L"2.4.33");
    EXPECT_EQ(RegString(key, L"Publisher"), L"Quorl");
    EXPECT_EQ(RegNumber(key, L"SetupLanguage"), 4u);
    EXPECT_EQ(RegNumber(key, L"NoModify"), 1u);
    EXPECT_EQ(RegNumber(key, L"EstimatedSize"), install::EstimatedSizeKiB(total));
    ASSERT_TRUE(platform::FileExists(link));
    EXPECT_EQ(CompareStringOrdinal(cFileInfo().ReadShortcutTarget(link).c_str(), -1, (target + L"mvt.exe").c_str(), -1,
                                   TRUE),
              CSTR_EQUAL);

    // A second run with 0 removes the link and its folder, and keeps the files.
    ASSERT_EQ(RunInstall({name, L"0", L"4"}), 1u);
    EXPECT_FALSE(platform::FileExists(link));
    ASSERT_EQ(RunInstall({name, L"1", L"4"}), 1u);

    // On its first start the installed main program finds no data files in
    // its data folder under the user's application data, and starts the
    // installed init, which asks for the agreement; a Decline leaves it.
    ui::ChildProcess mvt;
    ASSERT_EQ(mvt.Start(target + L"mvt.exe", {}), 0u);
    EXPECT_EQ(mvt.WaitExit(std::chrono::milliseconds(15000)), std::optional<DWORD>(0));
    HWND init = nullptr;
    EXPECT_TRUE(ui::WaitUntil([&] { return (init = FindInitDialog(target + L"init.exe")) != nullptr; },
                              std::chrono::milliseconds(15000)));
    if (init) {
        // The agreement page is ready once its Decline button can be used.
        EXPECT_TRUE(ui::WaitUntil([&] {
            HWND decline = GetDlgItem(init, IDB_INIT_DECLINE);
            return decline && IsWindowVisible(decline) && IsWindowEnabled(decline);
        }, std::chrono::milliseconds(15000)));
        std::string children;
        for (HWND c = GetWindow(init, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            children += std::to_string(GetDlgCtrlID(c)) + "=" + Narrow(ui::GetText(c).value_or(L"")).substr(0, 40) + "; ";
        ASSERT_TRUE(ui::ClickById(init, IDB_INIT_DECLINE)) << Narrow(ui::GetText(init).value_or(L"")) << ": " << children;
        EXPECT_TRUE(ui::WaitForWindowGone(init, std::chrono::milliseconds(15000)));
    }

    // The installed uninstaller speaks French (SetupLanguage 4); "OK" typed
    // becomes "ok".
    ui::ChildProcess u;
    ASSERT_EQ(u.Start(target + L"uninstall.exe", {}), 0u);
    HWND d = ui::WaitForTopWindow({L"#32770", L"D\u00E9sinstallation de Morvantide", u.Id()});
    ASSERT_TRUE(d);
    HWND edit = ui::FindControl(d, IDC_UNINSTALL_CONFIRM);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(edit) && IsWindowEnabled(ui::FindControl(d, IDC_UNINSTALL_YES)); },
                              std::chrono::milliseconds(8000)));
    ui::Screenshot(d, L"uninstall_confirm");
    // Typed keys go through ES_LOWERCASE.
    for (wchar_t c : std::wstring(L"OK")) ui::SendBounded(edit, WM_CHAR, c, 0);
    EXPECT_EQ(ui::GetText(edit).value_or(L""), L"ok");
    // A registry entry that cannot be removed (it has a subkey) and a help
    // file open in a viewer: a failed removal that names both with their
    // system errors, and the dialog stays for another try.
    HKEY blocker = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + L"\\Blocker").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &blocker, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(blocker);
    {
        const platform::UniqueHandle viewer(CreateFileW((target + L"mvt_de.chm").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                        nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(viewer.get());
        ASSERT_TRUE(ui::ClickById(d, IDC_UNINSTALL_YES));
        HWND warning = nullptr;
        EXPECT_TRUE(ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(u.Id())) {
                if (w != d) warning = w;
            }
            return warning != nullptr;
        }, std::chrono::milliseconds(8000)));
        EXPECT_TRUE(KeyExists(key));
        EXPECT_TRUE(platform::FileExists(target + L"mvt_de.chm"));
        EXPECT_TRUE(IsWindow(d));
        if (warning) {
            const std::wstring text = ui::ReadMessageBox(warning).value_or(ui::MessageBoxInfo{}).text;
            ui::Screenshot(warning, L"uninstall_failed");
            // French: the texts of its language, the paths as they are.
            EXPECT_NE(text.find(target + L"mvt_de.chm\r\nErreur syst\u00E8me : "), std::wstring::npos) << Narrow(text);
            EXPECT_NE(text.find(L"HKEY_LOCAL_MACHINE\\" + key + L"\r\nErreur syst\u00E8me : "), std::wstring::npos)
                << Narrow(text);
            ui::ClickById(warning, IDOK);
            ui::WaitForWindowGone(warning);
        }
    }
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, (key + L"\\Blocker").c_str()), ERROR_SUCCESS);
    ASSERT_TRUE(ui::ClickById(d, IDC_UNINSTALL_YES));
    EXPECT_EQ(u.WaitExit(std::chrono::milliseconds(8000)), std::optional<DWORD>(0));

    for (const wchar_t* gone : {L"mvt.exe", L"init.exe", L"Morvantide.exe", L"mvt.bmp", L"mvt_de.chm", L"mvt_en.chm"})
        EXPECT_FALSE(platform::FileExists(target + gone)) << Narrow(gone);
    EXPECT_TRUE(platform::FileExists(target + L"uninstall.exe"));
    EXPECT_FALSE(platform::FileExists(link));
    EXPECT_FALSE(KeyExists(key));
}

// An uninstaller below the 32-bit Program Files is no installed copy, but
// its data folder lies in the profile, where init and the main program
// keep it: it speaks the language of the settings file there (German), not
// of one beside it (French), and says that the PAD files stay there.
TEST_F(InstallWin, UninstallerBelowThe32BitProgramFilesReadsTheProfilesSettings) {
    const C_WINDOWS_INFO windows;
    const std::wstring x86 = windows.ShellFolder(CSIDL_PROGRAM_FILESX86);
    ASSERT_FALSE(x86.empty());
    const std::wstring name = L"MvtUninstX86_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring folder = WithOneBackslash(x86) + name + L"\\";
    const std::wstring data = WithOneBackslash(windows.ShellFolder(CSIDL_APPDATA)) + name + L"\\";
    made_.push_back(folder);
    made_.push_back(data);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(StripTrailingBackslashes(folder), err));
    ASSERT_TRUE(platform::CreateDirectories(StripTrailingBackslashes(data), err));
    ASSERT_TRUE(CopyFileW(Wide(MVT_UNINSTALL_EXE).c_str(), (folder + L"uninstall.exe").c_str(), FALSE));
    for (const auto& [path, language] : {std::pair{data, "0"}, std::pair{folder, "4"}}) {
        const std::string text = std::string("[Morvantide]\r\nLanguage=") + language + "\r\n";
        ASSERT_TRUE(platform::WriteFileAtomic(path + L"mvt.ini",
                                              {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, err));
    }

    ui::ChildProcess u;
    ASSERT_EQ(u.Start(folder + L"uninstall.exe", {}), 0u);
    HWND d = ui::WaitForTopWindow({L"#32770", L"Morvantide deinstallieren", u.Id()});
    ASSERT_TRUE(d) << "no German uninstaller";
    HWND no = ui::FindControl(d, IDC_UNINSTALL_NO);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(no) != FALSE; }, std::chrono::milliseconds(8000)));
    const std::wstring notice = ui::GetText(ui::FindControl(d, IDC_UNINSTALL_NOTICE)).value_or(L"");
    const std::wstring where = L"%appdata%\\" + name;
    EXPECT_TRUE(notice.size() >= where.size() && notice.compare(notice.size() - where.size(), where.size(), where) == 0)
        << Narrow(notice);
    ASSERT_TRUE(ui::Click(no));
    EXPECT_EQ(u.WaitExit(std::chrono::milliseconds(8000)), std::optional<DWORD>(0));
}

// An uninstaller in a drive root would sweep the drive's files: it refuses.
TEST_F(InstallWin, UninstallerInADriveRootRefuses) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    ASSERT_TRUE(CopyFileW(Wide(MVT_UNINSTALL_EXE).c_str(), L"R:\\uninstall.exe", FALSE));
    ASSERT_TRUE(CopyFileW(Wide(MVT_INSTALL_EXE).c_str(), L"R:\\init.exe", FALSE));
    ui::ChildProcess u;
    ASSERT_EQ(u.Start(L"R:\\uninstall.exe", {}), 0u);
    HWND d = ui::WaitForTopWindow({L"#32770", L"", u.Id()});
    ASSERT_TRUE(d);
    HWND no = ui::FindControl(d, IDC_UNINSTALL_NO);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(no) != FALSE; }, std::chrono::milliseconds(8000)));
    EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDC_UNINSTALL_YES)));
    EXPECT_NE(ui::GetText(ui::FindControl(d, IDC_UNINSTALL_NOTICE)).value_or(L"").find(L"program folder"),
              std::wstring::npos);
    ASSERT_TRUE(ui::Click(no));
    EXPECT_TRUE(u.WaitExit().has_value());
    EXPECT_TRUE(platform::FileExists(L"R:\\init.exe"));
    DeleteFileW(L"R:\\init.exe");
    ui::WaitUntil([] { return DeleteFileW(L"R:\\uninstall.exe") || GetLastError() == ERROR_FILE_NOT_FOUND; });
}

}  // namespace
