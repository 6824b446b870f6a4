// Entry of init.exe.
#include <windows.h>

#include "init/InitWin.h"
#include "ui/ProgramShellWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return RunProgram(instance, InitProgramShell(), [&] { return InitMain(instance, GetCommandLineW()); });
}
