// Stands in for mvt.exe: writes the arguments it was started with (the
// command line after its own name, as received) and its working folder to
// started.txt beside itself, then ends.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring line = GetCommandLineW();
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        const std::size_t close = line.find(L'"', 1);
        at = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        at = line.find_first_of(L" \t");
        if (at == std::wstring::npos) at = line.size();
    }
    at = line.find_first_not_of(L" \t", at);
    const std::wstring arguments = at == std::wstring::npos ? std::wstring() : line.substr(at);

    wchar_t self[MAX_PATH] = {}, folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring record = std::wstring(self);
    record = record.substr(0, record.find_last_of(L'\\') + 1) + L"started.txt";
    const std::wstring text = arguments + L"\n" + folder + L"\n";

    // Written under a temporary name and renamed, so that a reader never
    // sees half a record.
    const std::wstring temp = record + L".tmp";
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const bool ok = WriteFile(f, text.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(f);
    return ok && MoveFileExW(temp.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
