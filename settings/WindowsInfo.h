// What a program of the suite asks about the Windows it runs on: version
// family, user-interface language, the Windows, System, Temp and shell
// folders. Created, asked, released; it changes nothing on the system.
#pragma once
#include <cstdint>
#include <string>

class C_WINDOWS_INFO {
  public:
    C_WINDOWS_INFO();

    int UILanguage() const { return uiLanguage_; }  // LANGID, 0 when it cannot be asked
    int IsGerman() const { return isGerman_; }
    int IsChinese() const { return isChinese_; }
    int IsVersion51OrLater() const { return is51_; }
    int IsMajorAbove5() const { return isAbove5_; }
    int IsVersion62OrLater() const { return is62_; }

    // Each with exactly one "\" at the end; empty when Windows reports nothing.
    std::wstring WindowsFolder() const;
    std::wstring SystemFolder() const;
    std::wstring TempFolder() const;
    std::wstring ShellFolder(int csidl) const;  // the current path of that CSIDL

  private:
    int uiLanguage_ = 0, isGerman_ = 0, isChinese_ = 0;
    int is51_ = 0, isAbove5_ = 0, is62_ = 0;
};

//// Rules, kept apart from the queries ////

struct WindowsVersionFlags {
    int isNtPlatform = 0, isVersion51OrLater = 0, isMajorAbove5 = 0, isVersion62OrLater = 0;
};
constexpr std::uint32_t kPlatformNt = 2;
// All 0 when the query failed or the platform is not NT. The 6.2 flag tests
// major above 5 and minor above 1, as the suite has always read it.
WindowsVersionFlags VersionFlagsFrom(bool queried, std::uint32_t platformId, std::uint32_t major,
                                     std::uint32_t minor);
bool IsGermanLanguageId(unsigned langId);
bool IsChineseLanguageId(unsigned langId);
// A LOCALE_ILANGUAGE text (hexadecimal digits) as a number; 0 when it is not one.
unsigned LanguageIdFromLocaleText(const std::wstring& text);
// Trailing NULs and backslashes dropped, one backslash appended; empty stays empty.
std::wstring FolderWithOneBackslash(std::wstring folder);

//// Run-time lookups ////

// An optional system DLL, loaded from the system folder only, never from
// the program's folder or the current one. Every run-time lookup of the
// suite goes through this class.
class SystemLibrary {
  public:
    using AnyProc = void (*)();
    explicit SystemLibrary(const wchar_t* fileName);  // a bare file name
    ~SystemLibrary();
    SystemLibrary(SystemLibrary&& o) noexcept : module_(o.module_) { o.module_ = nullptr; }
    SystemLibrary& operator=(SystemLibrary&&) = delete;
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool IsLoaded() const { return module_ != nullptr; }
    void* Module() const { return module_; }
    // nullptr when the library or the entry point is missing.
    template <class Fn>
    Fn Find(const char* name) const {
        return reinterpret_cast<Fn>(FindProc(name));
    }

  private:
    AnyProc FindProc(const char* name) const;
    void* module_ = nullptr;
};
