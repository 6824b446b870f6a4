// Imports version.dll at load time and asks it one question.
#include <windows.h>
#include <winver.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    DWORD ignored = 0;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return GetFileVersionInfoSizeW(self, &ignored) != 0 ? 0 : 1;
}
