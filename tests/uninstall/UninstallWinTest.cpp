// The uninstaller's dialog inside the test, for what only its own thread
// sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/PhrFile.h"
#include "platform/ComScopeWin.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "settings/FileInfo.h"
#include "settings/IoErrors.h"
#include "settings/WindowsInfo.h"
#include "ui/UiDriver.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/UninstallRules.h"
#include "uninstall/UninstallTexts.h"
#include "uninstall/UninstallWin.h"

namespace {

constexpr auto kSlow = std::chrono::milliseconds(15000);

// The dialog is on screen while its checks run, and a button that looks
// ready takes the click: No, clicked the moment the checks let it come on,
// ends the dialog; one that came while the checks still held the dialog
// would be dropped.
TEST(UninstallInProcess, AButtonThatLooksReadyTakesTheClick) {
    UninstallState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    std::atomic<bool> release{false};
    s.check = [&](UninstallState&) {
        ui::WaitUntil([&] { return release.load(); }, kSlow);
        return platform::Outcome::Done();
    };
    std::atomic<INT_PTR> result{-100};
    std::thread gui([&] { result = ShowUninstallDialog(s).ResultOr(IDABORT); });
    HWND d = ui::WaitForTopWindow({L"#32770", L"", GetCurrentProcessId()}, kSlow);
    HWND no = d ? ui::FindControl(d, IDC_UNINSTALL_NO) : nullptr;
    if (no) {
        EXPECT_FALSE(IsWindowEnabled(no));
        EXPECT_TRUE(ui::ClickWhen(no, WM_ENABLE));
    }
    release = true;
    EXPECT_TRUE(ui::WaitUntil([&] { return result != -100; }, kSlow));
    if (HWND open = d ? d : ui::FindTopWindow({L"#32770", L"", GetCurrentProcessId(), false}); open && result == -100)
        ui::WaitUntil([&] { return !IsWindow(open) || !PostMessageW(open, WM_COMMAND, IDC_UNINSTALL_NO, 0); }, kSlow);
    gui.join();
    ASSERT_TRUE(d);
    ASSERT_TRUE(no);
    EXPECT_EQ(result, IDCANCEL);
}

// Checks that failed on a file say which and why, as a failed removal does.
TEST(UninstallInProcess, AFailedCheckTellsItsPathAndTheSystemsReason) {
    UninstallState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    const std::wstring file = L"C:\\Mvt Check\\mvt.exe";
    s.check = [&](UninstallState&) {
        return platform::Outcome::Failed(utxt::kUninstallerCorrupt, platform::SystemError(ERROR_ACCESS_DENIED), file);
    };
    std::atomic<INT_PTR> result{-100};
    std::thread gui([&] { result = ShowUninstallDialog(s).ResultOr(IDABORT); });
    HWND d = ui::WaitForTopWindow({L"#32770", L"", GetCurrentProcessId()}, kSlow);
    HWND notice = d ? ui::FindControl(d, IDC_UNINSTALL_NOTICE) : nullptr;
    std::wstring told;
    if (notice)
        ui::WaitUntil([&] { return (told = ui::GetText(notice).value_or(L"")).find(file) != std::wstring::npos; }, kSlow);
    if (d) ui::WaitUntil([&] { return !IsWindow(d) || !PostMessageW(d, WM_COMMAND, IDC_UNINSTALL_NO, 0); }, kSlow);
    gui.join();
    ASSERT_TRUE(notice);
    EXPECT_EQ(told, s.T(utxt::kUninstallerCorrupt) + L"\r\n\r\n" + file + L"\r\n" + s.T(utxt::kSystemError) +
                        IoErrorText(phrfile::FileErrorNumber(ERROR_ACCESS_DENIED)) + L"\r\n");
    EXPECT_EQ(result, IDCANCEL);
}

// A folder whose listing for shortcuts stops part-way (the profiles or a
// profile's desktop) may keep links to the suite that should go: the
// removal tells it with the folder and the system's reason and does not
// end as done. Listed whole, both links go.
TEST(UninstallInProcess, AShortcutListingThatStopsPartWayIsTold) {
    const ComScope com;
    const std::wstring program = platform::MakeTempDirectory(L"mvtuninst") + L"\\";
    const std::wstring desktop = StripTrailingBackslashes(C_WINDOWS_INFO().ShellFolder(CSIDL_DESKTOPDIRECTORY));
    ASSERT_FALSE(desktop.empty());
    const std::wstring root = uninstall::ProfilesRootOf(desktop);
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::vector<std::wstring> links = {desktop + L"\\mvt stop a " + tag + L".lnk",
                                             desktop + L"\\mvt stop b " + tag + L".lnk"};
    const struct {
        const char* stopped;
        std::wstring folder;  // empty: none stops
    } cases[] = {{"none", L""}, {"profiles", root}, {"desktop", desktop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopped);
        std::uint32_t err = 0;
        const std::uint8_t stub[] = {'M', 'Z'};
        ASSERT_TRUE(platform::WriteFileAtomic(program + L"mvt.exe", stub, err));
        for (const std::wstring& l : links)
            ASSERT_TRUE(cFileInfo().CreateShortcut(l, program + L"mvt.exe", L"", L"", SW_SHOWNORMAL, L"", L"", -1));
        UninstallState s;
        s.texts.InitLanguages();
        s.texts.LoadBuiltinTexts();
        s.texts.FillMissingTexts();
        s.programFolder = program;
        s.desktop = desktop;
        const std::wstring wildcard = c.folder == desktop ? L"\\*.lnk" : L"\\*";
        s.listingStop = [&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
            return !c.folder.empty() && LowerPath(pattern) == LowerPath(c.folder + wildcard) && read == 1
                       ? ERROR_DEV_NOT_EXIST
                       : 0;
        };
        CollectWhatGoes(s);
        const platform::Outcome removed = RemoveInstallation(s);
        if (c.folder.empty()) {
            EXPECT_TRUE(removed.Ok());
            for (const std::wstring& l : links) EXPECT_FALSE(platform::FileExists(l));
            continue;
        }
        EXPECT_EQ(removed.Is(), platform::Ending::Failed);
        EXPECT_EQ(removed.Shown(), utxt::kNotSuccessful);
        ASSERT_EQ(s.stayed.size(), 1u);
        EXPECT_EQ(LowerPath(s.stayed[0].path), LowerPath(c.folder));
        EXPECT_EQ(s.stayed[0].error, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
        const std::wstring text = UninstallMessage(s, removed);
        EXPECT_NE(LowerPath(text).find(LowerPath(c.folder) + L"\r\n"), std::wstring::npos);
        // One link at most was read before the stop.
        EXPECT_TRUE(platform::FileExists(links[0]) || platform::FileExists(links[1]));
        for (const std::wstring& l : links) DeleteFileW(l.c_str());
    }
    platform::RemoveTree(program);
}

}  // namespace
