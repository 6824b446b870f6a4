// A tiny program for the version-block and shell tests: it carries a
// version block and, given a file name, writes its own command line there.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 0;
    HANDLE h = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(h, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(h);
    return 0;
}
