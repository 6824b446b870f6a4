// A version.dll planted beside a program. It leaves the file
// "planted-version.used" beside itself when the program itself takes it:
// when the program's own import table names version.dll (the loader then
// took this file for it), or when a call from the program's own code
// reaches one of its functions. Wine's user32 imports version.dll too,
// where Windows' does not, so its mere load is no evidence. Every call
// answers with a failure.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

HMODULE g_self = nullptr;

void LeaveMark() {
    wchar_t path[MAX_PATH + 32] = {};
    DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') --n;
    lstrcpyW(path + n, L"planted-version.used");
    const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
}

bool ProgramImportsVersion() {
    const auto* base = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (d.VirtualAddress == 0) return false;
    for (const auto* i = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + d.VirtualAddress); i->Name; ++i) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + i->Name), "version.dll") == 0) return true;
    }
    return false;
}

// A call from the program's own code, not from a system library.
void MarkIfProgramCalls(void* returnAddress) {
    HMODULE caller = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(returnAddress), &caller) &&
        caller == GetModuleHandleW(nullptr))
        LeaveMark();
}

}  // namespace

extern "C" {

DWORD WINAPI PlantedSize(LPCWSTR, LPDWORD) {
    MarkIfProgramCalls(__builtin_return_address(0));
    return 0;
}
BOOL WINAPI PlantedRead(LPCWSTR, DWORD, DWORD, LPVOID) {
    MarkIfProgramCalls(__builtin_return_address(0));
    return FALSE;
}
BOOL WINAPI PlantedQuery(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
    MarkIfProgramCalls(__builtin_return_address(0));
    return FALSE;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    g_self = module;
    if (ProgramImportsVersion()) LeaveMark();
    return TRUE;
}

}  // extern "C"
