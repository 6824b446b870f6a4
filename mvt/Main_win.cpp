// Entry of mvt.exe, the main program.
#include <windows.h>

#include "app/MainAppWin.h"
#include "ui/ProgramShellWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandText, int) {
    // One program, one state: too large for the stack, alive until the end.
    static MainProgram program;
    static MainApp app;
    const std::wstring command = commandText ? commandText : L"";
    return RunProgram(instance, MainProgramShell(program, app),
                      [&] { return ProgramMain(instance, command, program, app); });
}
