/*
 * Rules behind C_WINDOWS_INFO that make no Windows calls: version flags, language-ID tests,
 * parsing a hexadecimal locale text and normalizing folder strings.
 */
#include "settings/WindowsInfo.h"

#include <utility>

#include "platform/Path.h"

WindowsVersionFlags VersionFlagsFrom(bool queried, std::uint32_t platformId, std::uint32_t major,
                                     std::uint32_t minor) {
    WindowsVersionFlags f;
    if (!queried || platformId != kPlatformNt) return f;
    f.isNtPlatform = 1;
    // Example: major 5, minor 1 gives isVersion51OrLater 1, isMajorAbove5 0 and isVersion62OrLater
    // 0; major 6, minor 2 sets all three.
    f.isVersion51OrLater = (major == 5 && minor >= 1) || major > 5;
    f.isMajorAbove5 = major > 5;
    f.isVersion62OrLater = major > 5 && minor > 1;
    return f;
}

bool IsGermanLanguageId(unsigned id) {
    return id == 0x0407 || id == 0x0807 || id == 0x0C07 || id == 0x1007 || id == 0x1407;
}

bool IsChineseLanguageId(unsigned id) { return id == 0x0404 || id == 0x0804 || id == 0x0C04 || id == 0x1004; }

unsigned LanguageIdFromLocaleText(const std::wstring& text) {
    std::size_t end = text.find(L'\0');
    // Only the text before the first NUL counts, since a buffer the system filled may carry
    // trailing NULs. At most 8 digits are taken, so the value fits in 32 bits; for example, "0407"
    // gives 0x0407.
    const std::wstring t = text.substr(0, end);
    if (t.empty() || t.size() > 8) return 0;
    unsigned v = 0;
    for (wchar_t c : t) {
        unsigned d;
        if (c >= L'0' && c <= L'9') d = static_cast<unsigned>(c - L'0');
        else if (c >= L'a' && c <= L'f') d = static_cast<unsigned>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') d = static_cast<unsigned>(c - L'A' + 10);
        else return 0;
        v = v * 16 + d;
    }
    return v;
}

std::wstring FolderWithOneBackslash(std::wstring folder) {
    // A buffer the system filled may end in NULs, before or after the backslashes.
    while (!folder.empty() && (folder.back() == L'\0' || folder.back() == L'\\')) folder.pop_back();
    return WithOneBackslash(std::move(folder));
}
