// The data-folder rule as a real program sees it: the probe is copied into
// a folder, started there, and writes the paths start-up computes for it.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainState.h"
#include "settings/DialogHelpers.h"
#include "platform/File.h"
#include "probe/InstanceProbeIds.h"
#include "ui/UiDriver.h"

namespace {

std::wstring ShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return {};
    return WithOneBackslash(buf);
}

struct ProbePaths {
    std::wstring programFolder, programPath, programFolderName, dataFolder, programFilesFolder, driveRoot, padPath;
};

// Copies the probe into folder (created, removed afterwards), starts it,
// through the folder as spelled by `spell` when given, and reads back what
// it wrote.
ProbePaths RunProbeIn(const std::wstring& folder,
                      const std::function<std::wstring(const std::wstring&)>& spell = {}) {
    ProbePaths out;
    std::uint32_t err = 0;
    EXPECT_TRUE(platform::CreateDirectories(folder, err)) << err;
    const std::wstring exe = folder + L"mvt.exe";
    EXPECT_TRUE(CopyFileW((ui::ProgramFolder() + L"instance_probe.exe").c_str(), exe.c_str(), FALSE));
    const std::wstring report = platform::MakeTempDirectory(L"mvtpaths") + L"\\paths.txt";
    SetEnvironmentVariableW(L"MVT_PROBE_PATHS_OUT", report.c_str());
    ui::ChildProcess probe;
    const DWORD started = probe.Start(spell ? spell(folder) + L"mvt.exe" : exe, {});
    SetEnvironmentVariableW(L"MVT_PROBE_PATHS_OUT", nullptr);
    EXPECT_EQ(started, 0u);
    EXPECT_EQ(probe.WaitExit(), std::optional<DWORD>(PROBE_EXIT_PATHS));

    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::ReadWholeFile(report, bytes, err)) << err;
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    for (std::size_t at = 0, nl; (nl = text.find(L'\n', at)) != std::wstring::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    EXPECT_EQ(lines.size(), 7u);
    lines.resize(7);
    out = {lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6]};
    platform::RemoveTree(report.substr(0, report.find_last_of(L'\\')));
    platform::RemoveTree(folder);
    return out;
}

std::wstring UniqueName() { return L"MvtProbe" + std::to_wstring(GetCurrentProcessId()); }

// Below either Program Files folder (the native one and the 32-bit one) the
// program is installed: its data lie in the application-data folder, where
// init puts them for the same folder.
TEST(DataFolder, InstalledBelowEitherProgramFilesFolderUsesTheApplicationDataFolder) {
    const std::wstring programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    const std::wstring appData = ShellFolder(CSIDL_APPDATA);
    ASSERT_FALSE(appData.empty());
    for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        SCOPED_TRACE(csidl);
        const std::wstring under = ShellFolder(csidl);
        ASSERT_FALSE(under.empty());
        const std::wstring name = UniqueName();
        const ProbePaths p = RunProbeIn(under + name + L"\\");
        EXPECT_EQ(p.programFolderName, name);
        EXPECT_EQ(p.dataFolder, UpperPath(appData + name + L"\\"));
        EXPECT_EQ(p.padPath, appData + name + L"\\PAD");
        EXPECT_EQ(p.programFilesFolder, LowerPath(programFiles));
        EXPECT_EQ(p.programPath, LowerPath(under + name + L"\\mvt.exe"));
    }
}

TEST(DataFolder, AnyOtherFolderIsPortable) {
    const std::wstring programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    // A sibling whose name only begins like the Program Files folder.
    std::wstring sibling = programFiles.substr(0, programFiles.size() - 1) + L" Extra\\" + UniqueName() + L"\\";
    const std::wstring temp = platform::MakeTempDirectory(L"mvtport") + L"\\" + UniqueName() + L"\\";
    for (const std::wstring& folder : {sibling, temp}) {
        SCOPED_TRACE(testing::PrintToString(folder));
        const ProbePaths p = RunProbeIn(folder);
        EXPECT_EQ(p.dataFolder, UpperPath(folder));
        EXPECT_EQ(p.padPath, folder + L"PAD");
    }
    platform::RemoveTree(programFiles.substr(0, programFiles.size() - 1) + L" Extra");
    platform::RemoveTree(temp.substr(0, temp.find_last_of(L'\\', temp.size() - 2)));
}

std::wstring ShortFolder(const std::wstring& folder) {
    wchar_t buf[MAX_PATH] = {};
    const DWORD n = GetShortPathNameW(folder.c_str(), buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : folder;
}

// Started by another spelling of its folder, the program still finds its
// folder as the disk names it: the data folder and the PAD beside it, and
// below Program Files reached by its 8.3 name, the application data folder.
TEST(DataFolder, TheSameWhateverSpellingStartedTheProgram) {
    const std::wstring programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    const std::wstring appData = ShellFolder(CSIDL_APPDATA);
    ASSERT_FALSE(programFiles.empty());
    const std::wstring temp = platform::MakeTempDirectory(L"mvtspell");
    const std::wstring suite = temp + L"\\Suite \u0416\u0443\u03bb\\";
    const std::wstring otherCase = temp + L"\\SUITE \u0436\u0423\u039b\\";
    const std::wstring installed = programFiles + UniqueName() + L"\\";
    const struct {
        const char* spelling;
        std::wstring folder;
        std::function<std::wstring(const std::wstring&)> spell;
        std::wstring data;
    } cases[] = {
        {"other case", suite, [&](const std::wstring&) { return otherCase; }, suite},
        {"8.3 name", suite, ShortFolder, suite},
        {"8.3 name below Program Files", installed, ShortFolder, appData + UniqueName() + L"\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        const ProbePaths p = RunProbeIn(c.folder, c.spell);
        EXPECT_EQ(p.dataFolder, UpperPath(c.data));
        EXPECT_EQ(p.padPath, c.data + L"PAD");
    }
    platform::RemoveTree(temp);
}

// R: is the removable test drive when the test environment set it up.
TEST(DataFolder, ARemovableDriveIsPortable) {
    if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
    const std::wstring folder = L"R:\\" + UniqueName() + L"\\";
    const ProbePaths p = RunProbeIn(folder);
    EXPECT_EQ(p.dataFolder, UpperPath(folder));
    EXPECT_EQ(p.driveRoot, L"R:\\");
    EXPECT_EQ(p.padPath, folder + L"PAD");
    // The stick is shared: an mvt.exe left there is an installation to the starter's tests.
    platform::RemoveTree(folder.substr(0, folder.size() - 1));
}

}  // namespace
