// Entry of Morvantide2433f.exe.
#include <windows.h>
#include <commctrl.h>

#include "setup/SetupRules.h"
#include "setup/SetupWin.h"
#include "ui/ProgramShellWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramShell shell;
    shell.caption = setup::kCaption;
    // The flags name the common-control classes for the shell: the standard controls plus progress
    // bars.
    shell.commonControls = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    // The setup routine goes to RunProgram as a lambda, and RunProgram's result becomes the
    // process exit code.
    return RunProgram(instance, shell, [&] { return SetupMain(instance); });
}
