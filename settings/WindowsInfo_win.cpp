/*
 * Windows side of C_WINDOWS_INFO and SystemLibrary. SystemLibrary loads a bare-named DLL only by
 * its full path in the system folder and hands out entry points, or nullptr. The constructor reads
 * the UI language and version once into fields. The folder getters ask Windows on every call and
 * bring each answer to one trailing backslash.
 */
#include "settings/WindowsInfo.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/UniqueHandleWin.h"

namespace {

// Fills a 260-character buffer through `ask` and brings it to the one form.
template <class Ask>
std::wstring AskFolder(Ask ask) {
    wchar_t buf[MAX_PATH] = {};
    UINT n = ask(buf, MAX_PATH);
    // n is 0 on failure, and at least MAX_PATH when the buffer was too small, because the call
    // then reports the size it needed; both give an empty result instead of a cut path.
    if (n == 0 || n >= MAX_PATH) return {};
    return FolderWithOneBackslash(std::wstring(buf, n));
}

}  // namespace

SystemLibrary::SystemLibrary(const wchar_t* fileName) {
    std::wstring name = fileName ? fileName : L"";
    // Only a bare file name is accepted; a separator or drive colon leaves the library unloaded,
    // so Find returns nullptr.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return;
    wchar_t sys[MAX_PATH];
    UINT n = GetSystemDirectoryW(sys, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    // A full path, so the search order (and a planted copy beside the
    // program) plays no part; its own imports come from the same folder.
    std::wstring full = std::wstring(sys, n) + L"\\" + name;
    module_ = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The header stays free of Windows: the owner takes the module over here.
SystemLibrary::~SystemLibrary() { const platform::UniqueLibrary owned(static_cast<HMODULE>(module_)); }

SystemLibrary::AnyProc SystemLibrary::FindProc(const char* name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<AnyProc>(GetProcAddress(static_cast<HMODULE>(module_), name));
}

C_WINDOWS_INFO::C_WINDOWS_INFO() {
    {
        SystemLibrary kernel(L"kernel32.dll");
        if (auto get = kernel.Find<LANGID(WINAPI*)()>("GetUserDefaultUILanguage")) uiLanguage_ = get();
    }
    if (uiLanguage_ != 0) {
        isGerman_ = IsGermanLanguageId(static_cast<unsigned>(uiLanguage_));
        isChinese_ = IsChineseLanguageId(static_cast<unsigned>(uiLanguage_));
    } else {
        // Without a UI language, only the German flag is taken, from the system locale's language
        // text; uiLanguage_ stays 0.
        wchar_t text[16] = {};
        if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, text, 16) > 0)
            isGerman_ = IsGermanLanguageId(LanguageIdFromLocaleText(text));
    }
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    BOOL ok = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v));
    WindowsVersionFlags f = VersionFlagsFrom(ok != FALSE, v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
    is51_ = f.isVersion51OrLater;
    isAbove5_ = f.isMajorAbove5;
    is62_ = f.isVersion62OrLater;
}

std::wstring C_WINDOWS_INFO::WindowsFolder() const {
    return AskFolder([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
}

std::wstring C_WINDOWS_INFO::SystemFolder() const {
    return AskFolder([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
}

std::wstring C_WINDOWS_INFO::TempFolder() const {
    return AskFolder([](wchar_t* b, UINT n) { return static_cast<UINT>(GetTempPathW(n, b)); });
}

std::wstring C_WINDOWS_INFO::ShellFolder(int csidl) const {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return {};
    // wcsnlen keeps the length within the buffer, so no trailing NULs reach the folder text.
    return FolderWithOneBackslash(std::wstring(buf, wcsnlen(buf, MAX_PATH)));
}
