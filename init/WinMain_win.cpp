// Entry of init.exe.
#include <windows.h>
#include <commctrl.h>

#include "init/InitWin.h"
#include "ui/ProgramShellWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramShell shell;
    shell.caption = init::kCaption;
    shell.commonControls = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    shell.faultExitCode = -1;
    return RunProgram(instance, shell, [&] { return InitMain(instance, GetCommandLineW()); });
}
