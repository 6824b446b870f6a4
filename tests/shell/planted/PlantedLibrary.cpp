// A library planted beside a program under a name that a system library
// loads by name (uxtheme.dll, msimg32.dll, ...). Whoever loads it, it
// leaves the file "planted-<its name>.used" beside itself; it exports
// nothing, so a call into it would fail.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH + 32] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    DWORD name = n;
    while (name > 0 && path[name - 1] != L'\\') --name;
    wchar_t mark[MAX_PATH + 32] = {};
    lstrcpynW(mark, path, static_cast<int>(name) + 1);
    lstrcatW(mark, L"planted-");
    lstrcatW(mark, path + name);
    lstrcatW(mark, L".used");
    const HANDLE h = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return TRUE;
}
