// Entry of uninstall.exe.
#include <windows.h>
#include <commctrl.h>

#include "resources/version/Version.h"
#include "ui/ProgramShellWin.h"
#include "uninstall/UninstallWin.h"

// Sets the shell's caption and common-control classes, then runs UninstallMain inside RunProgram;
// that result becomes the process exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramShell shell;
    shell.caption = L"" MVT_PRODUCT " Uninstall";
    shell.commonControls = ICC_STANDARD_CLASSES;
    return RunProgram(instance, shell, [&] { return UninstallMain(instance); });
}
