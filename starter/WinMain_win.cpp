// Entry of Morvantide.exe.
#include <windows.h>

#include "starter/StarterWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Libraries loaded later come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    try {
        return StarterMain(instance, GetCommandLineW());
    } catch (...) {
        MessageBoxW(nullptr, L"Unexpected error", starter::kCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return 0;
    }
}
