// Stands in for setup (FAULT_HOST_SETUP) or the uninstaller with a fault
// planted in its window: the program's own main behind a shell like its
// own, and, once the window is ready for input, its thread out of memory
// in the handler of a command (setup's language choice, the uninstaller's
// Yes).
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <thread>

#include "util/FailNextAllocation.h"
#include "ui/ProgramShellWin.h"
#include "ui/UiDriver.h"
#ifdef FAULT_HOST_SETUP
#include "setup/SetupIds.h"
#include "setup/SetupRules.h"
#include "setup/SetupWin.h"
#else
#include "resources/version/Version.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/UninstallWin.h"
#endif

namespace {

#ifdef FAULT_HOST_SETUP
constexpr int kReady = IDC_SETUP_LANGUAGE;  // shown once the preparation has ended
constexpr int kCommand = IDC_SETUP_LANGUAGE;
constexpr WORD kCode = CBN_SELCHANGE;
#else
constexpr int kReady = IDC_UNINSTALL_NO;  // enabled once the checks have ended
constexpr int kCommand = IDC_UNINSTALL_YES;
constexpr WORD kCode = BN_CLICKED;
#endif

void FailInTheWindow() {
    std::thread([] {
        HWND window = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) {
                const HWND ready = ui::FindControl(w, kReady);
                if (ready && IsWindowVisible(ready) && IsWindowEnabled(ready)) window = w;
            }
            return window != nullptr;
        }, ui::Millis(60000));
        if (!window) return;
        g_failOnThread = GetWindowThreadProcessId(window, nullptr);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(kCommand, kCode),
                     reinterpret_cast<LPARAM>(ui::FindControl(window, kCommand)));
    }).detach();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramShell shell;
#ifdef FAULT_HOST_SETUP
    shell.caption = setup::kCaption;
    shell.commonControls = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
#else
    shell.caption = L"" MVT_PRODUCT " Uninstall";
    shell.commonControls = ICC_STANDARD_CLASSES;
#endif
    FailInTheWindow();
    return RunProgram(instance, shell, [&] {
#ifdef FAULT_HOST_SETUP
        return SetupMain(instance);
#else
        return UninstallMain(instance);
#endif
    });
}
