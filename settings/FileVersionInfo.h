// Reads the version block of a program file: the fixed version numbers and
// the string values of one translation. The suite recognises its own
// program files by these values rather than by their names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class C_FILE_VERSION_INFO {
  public:
    static constexpr unsigned kDefaultLanguage = 1033;  // 0x0409

    std::wstring CompanyName() const { return s_[kCompanyName]; }
    std::wstring FileDescription() const { return s_[kFileDescription]; }
    std::wstring FileVersion() const { return s_[kFileVersion]; }
    std::wstring InternalName() const { return s_[kInternalName]; }
    std::wstring OriginalFilename() const { return s_[kOriginalFilename]; }
    std::wstring LegalCopyright() const { return s_[kLegalCopyright]; }
    std::wstring ProductName() const { return s_[kProductName]; }
    std::wstring ProductVersion() const { return s_[kProductVersion]; }
    std::wstring Comments() const { return s_[kComments]; }
    std::wstring SystemValue() const { return s_[kSystem]; }
    std::wstring TranslationCode() const { return code_; }  // e.g. "040904B0"

    int FileVersionMajor() const { return fixed_[0]; }
    int FileVersionMinor() const { return fixed_[1]; }
    int FileVersionRelease() const { return fixed_[2]; }
    int FileVersionBuild() const { return fixed_[3]; }
    int ProductVersionMajor() const { return fixed_[4]; }
    int ProductVersionMinor() const { return fixed_[5]; }
    int ProductVersionRelease() const { return fixed_[6]; }
    int ProductVersionBuild() const { return fixed_[7]; }

    int PreferredLanguage() const { return static_cast<int>(preferred_); }
    void SetPreferredLanguage(unsigned id);  // low 16 bits; 0 restores 1033

    // Each load replaces every value; 0 leaves the strings empty.
    bool LoadFixedInfo(const std::wstring& path);
    bool LoadWithStrings(const std::wstring& path);  // the translation of PreferredLanguage
    bool LoadFirstTranslation();                     // after a load: the first translation listed

    // The eight hex digits of a translation: language, then code page.
    static std::wstring TranslationCodeOf(unsigned language, unsigned codePage);

  private:
    enum { kCompanyName, kFileDescription, kFileVersion, kInternalName, kOriginalFilename, kLegalCopyright,
           kProductName, kProductVersion, kComments, kSystem, kStringCount };
    static const wchar_t* const kStringNames[kStringCount];

    void Clear();
    void ClearStrings();
    bool Load(const std::wstring& path);
    bool LoadStrings(bool firstTranslation);

    std::wstring path_;
    std::vector<std::uint8_t> block_;
    unsigned preferred_ = kDefaultLanguage;
    int fixed_[8] = {};
    std::wstring code_;
    std::wstring s_[kStringCount];
};
