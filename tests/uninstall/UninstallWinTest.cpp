// The uninstaller's dialog inside the test, for what only its own thread
// sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/UiDriver.h"
#include "uninstall/UninstallIds.h"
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

}  // namespace
