// Entry of uninstall.exe.
#include <windows.h>

#include "uninstall/UninstallWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Libraries loaded later come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    try {
        return UninstallMain(instance);
    } catch (...) {
        MessageBoxW(nullptr, L"Unexpected error", L"Morvantide Uninstall", MB_SYSTEMMODAL | MB_ICONERROR);
        return 0;
    }
}
