// Entry of Morvantide2433f.exe.
#include <windows.h>

#include "setup/SetupRules.h"
#include "setup/SetupWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Libraries loaded later come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    try {
        return SetupMain(instance);
    } catch (...) {
        MessageBoxW(nullptr, L"Unexpected error", setup::kCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return 0;
    }
}
