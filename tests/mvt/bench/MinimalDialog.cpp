// The smallest Win32 program with a dialog: the reference beside which the
// start-up benchmark sets mvt.exe.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    MessageBoxW(nullptr, L"Ready.", L"Minimal", MB_OK);
    return 0;
}
