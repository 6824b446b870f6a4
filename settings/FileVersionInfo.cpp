/*
 * Holds the parts of the version reader that make no system calls: the string value names, the
 * preferred language and the translation code.
 */
#include "settings/FileVersionInfo.h"

// Ordered like the private index enum, so kStringNames[k] names s_[k].
const wchar_t* const C_FILE_VERSION_INFO::kStringNames[kStringCount] = {
    L"CompanyName",    L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename",
    L"LegalCopyright", L"ProductName",     L"ProductVersion", L"Comments", L"System"};

void C_FILE_VERSION_INFO::SetPreferredLanguage(unsigned id) {
    // Only 16 bits name a language, so 0x10409 becomes 0x0409, and 0 selects the default.
    id &= 0xFFFFu;
    preferred_ = id == 0 ? kDefaultLanguage : id;
}

std::wstring C_FILE_VERSION_INFO::TranslationCodeOf(unsigned language, unsigned codePage) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    // Language fills the upper four digits and code page the lower, e.g. 0x0409 and 0x04B0 give
    // "040904B0".
    const std::uint32_t v = ((language & 0xFFFFu) << 16) | (codePage & 0xFFFFu);
    std::wstring s(8, L'0');
    for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = kHex[(v >> (28 - 4 * i)) & 0xF];
    return s;
}

void C_FILE_VERSION_INFO::ClearStrings() {
    for (auto& s : s_) s.clear();
    code_.clear();
}

void C_FILE_VERSION_INFO::Clear() {
    ClearStrings();
    for (int& v : fixed_) v = 0;
    block_.clear();
    path_.clear();
}
