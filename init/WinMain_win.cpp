// Entry of init.exe.
#include <windows.h>

#include "init/InitWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Libraries loaded later come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    try {
        return InitMain(instance, GetCommandLineW());
    } catch (...) {
        MessageBoxW(nullptr, L"Unexpected error", init::kCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return -1;
    }
}
