/*
 * Loads a file's version block through version.dll functions found at run time, then reads values
 * out of the copy kept in block_. Load fills the fixed numbers and keeps the block. LoadStrings
 * then picks one translation from the block's list and fills the named strings, so it works only
 * after a successful Load. LoadFirstTranslation reuses the kept block instead of reading the file
 * again.
 */
#include "settings/FileVersionInfo.h"

#include <windows.h>

#include "settings/WindowsInfo.h"

namespace {

// version.dll is no known system library: imported, it would be looked for
// beside the program before the system folder, so it is loaded at its
// first use, from the system folder, and kept until the process ends.
struct VersionFunctions {
    // Declared first, so it is initialised before the Find calls below use it.
    SystemLibrary library{L"version.dll"};
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using ReadFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    SizeFn size = library.Find<SizeFn>("GetFileVersionInfoSizeW");
    ReadFn read = library.Find<ReadFn>("GetFileVersionInfoW");
    QueryFn query = library.Find<QueryFn>("VerQueryValueW");

    // A function-local static: built once on the first call, with initialisation the language
    // makes safe across threads, and shared by every later call.
    static const VersionFunctions& Get() {
        static const VersionFunctions functions;
        return functions;
    }
    bool Available() const { return size && read && query; }
};

// A value inside the block; false when the block has none under that name.
bool Query(std::vector<std::uint8_t>& block, const std::wstring& name, void*& value, UINT& size) {
    value = nullptr;
    size = 0;
    const VersionFunctions& v = VersionFunctions::Get();
    return v.query && v.query(block.data(), name.c_str(), &value, &size) && value != nullptr;
}

}  // namespace

// Clears everything first, so a failed load leaves no values of a former file; path_ is set even
// when the load fails.
bool C_FILE_VERSION_INFO::Load(const std::wstring& path) {
    Clear();
    path_ = path;
    const VersionFunctions& v = VersionFunctions::Get();
    if (!v.Available()) return false;
    DWORD ignored = 0;
    DWORD size = v.size(path.c_str(), &ignored);
    // Size 0 means the file has no version block or cannot be read.
    if (size == 0) return false;
    std::vector<std::uint8_t> block(size);
    if (!v.read(path.c_str(), 0, size, block.data())) return false;
    void* value = nullptr;
    UINT len = 0;
    // The root query "\" answers with the fixed info; an answer shorter than that structure is
    // refused.
    if (!Query(block, L"\\", value, len) || len < sizeof(VS_FIXEDFILEINFO)) return false;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const DWORD words[4] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                            fixed->dwProductVersionLS};
    // Each DWORD holds two numbers, high word first, e.g. dwFileVersionMS 0x00020005 gives major 2
    // and minor 5.
    for (int i = 0; i < 4; ++i) {
        fixed_[2 * i] = HIWORD(words[i]);
        fixed_[2 * i + 1] = LOWORD(words[i]);
    }
    // Kept only after full success; later string queries read from this copy.
    block_ = std::move(block);
    return true;
}

bool C_FILE_VERSION_INFO::LoadStrings(bool firstTranslation) {
    void* value = nullptr;
    UINT len = 0;
    if (!Query(block_, L"\\VarFileInfo\\Translation", value, len)) return false;
    const auto* pairs = static_cast<const WORD*>(value);
    // Each entry is a language word and a code page word, 4 bytes in all, so a 10-byte answer
    // gives 2 entries.
    const UINT count = len / (2 * sizeof(WORD));
    UINT pick = count;
    for (UINT i = 0; i < count; ++i) {
        // Otherwise the first entry in the preferred language wins, whatever its code page.
        if (firstTranslation || pairs[2 * i] == preferred_) {
            pick = i;
            break;
        }
    }
    // No entry matched, so the code and the strings stay empty.
    if (pick == count) return false;
    code_ = TranslationCodeOf(pairs[2 * pick], pairs[2 * pick + 1]);
    for (int i = 0; i < kStringCount; ++i) {
        // A missing value leaves its string empty. len counts characters here, and wcsnlen stops
        // at the ending NUL within it.
        if (Query(block_, L"\\StringFileInfo\\" + code_ + L"\\" + kStringNames[i], value, len) && len > 0)
            s_[i] = std::wstring(static_cast<const wchar_t*>(value), wcsnlen(static_cast<const wchar_t*>(value), len));
    }
    return true;
}

bool C_FILE_VERSION_INFO::LoadFixedInfo(const std::wstring& path) { return Load(path); }

bool C_FILE_VERSION_INFO::LoadWithStrings(const std::wstring& path) {
    return Load(path) && LoadStrings(false);
}

bool C_FILE_VERSION_INFO::LoadFirstTranslation() {
    // Strings are cleared first, so a value of the former translation does not remain where the
    // new one has none.
    if (path_.empty() || block_.empty()) return false;
    ClearStrings();
    return LoadStrings(true);
}
