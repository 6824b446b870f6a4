// Entry of Morvantide.exe.
#include <windows.h>
#include <commctrl.h>

#include "starter/StarterRules.h"
#include "starter/StarterWin.h"
#include "ui/ProgramShellWin.h"

// The caption and the standard control classes are set before RunProgram runs StarterMain.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramShell shell;
    shell.caption = starter::kCaption;
    shell.commonControls = ICC_STANDARD_CLASSES;
    // StarterMain receives the full command line, program name included, rather than the PWSTR
    // argument.
    return RunProgram(instance, shell, [&] { return StarterMain(instance, GetCommandLineW()); });
}
