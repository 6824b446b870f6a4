// Entry of mvt.exe, the main program.
#include <windows.h>

#include "app/MainAppWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandText, int) {
    // Libraries loaded later come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // One program, one state: too large for the stack, alive until the end.
    static MainProgram program;
    static MainApp app;
    return ProgramMain(instance, commandText ? commandText : L"", program, app);
}
