/*
 * Decodes resource bytes (UTF-8, code page 1252, or UTF-16LE when marked) and builds the text
 * table of six languages by text id. InitLanguages sizes the table and picks the start language,
 * LoadBuiltinTexts fills German and English, the resource languages are parsed from tagged text,
 * and FillMissingTexts copies English into whatever a resource language left empty. Lookups
 * outside the table's languages or ids return an empty string.
 */
#include "settings/Language.h"

#include <array>

#include "platform/Utf16.h"

/// Decoding ///

namespace {

// Appends one code point; a wchar_t of 16 bits gets a surrogate pair.
void AppendCodePoint(std::wstring& out, std::uint32_t cp) {
    // With a 32-bit wchar_t every code point is pushed as is. U+1F600 becomes 0xF600 after the
    // subtraction, then 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// Code page 1252 where it differs from Latin-1; 0 marks the five unassigned
// bytes, which Windows maps to the control character of the same value.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::wstring DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    // A byte order mark is skipped only at the very start.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    std::wstring out;
    out.reserve(bytes.size() - i);
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        int extra = 0;
        std::uint32_t cp = 0, min = 0;
        // A stray continuation byte, or a lead byte of F8 or above, gives one replacement
        // character and advances one byte.
        if (b < 0x80) { cp = b; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; min = 0x10000; }
        else { AppendCodePoint(out, 0xFFFD); ++i; continue; }
        std::size_t j = i + 1;
        bool ok = true;
        // Each continuation byte adds six bits; C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= bytes.size() || (bytes[j] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (bytes[j] & 0x3F);
        }
        // Malformed, overlong, surrogate or out-of-range sequences become
        // one replacement character each.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            AppendCodePoint(out, 0xFFFD);
            // A complete but invalid sequence is skipped whole (C0 80 is overlong: one U+FFFD for
            // two bytes). A cut-off sequence advances only one byte, so the next byte is decoded
            // afresh.
            i = ok ? j : i + 1;
            continue;
        }
        AppendCodePoint(out, cp);
        i = j;
    }
    return out;
}

std::wstring DecodeCp1252(std::span<const std::uint8_t> bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        std::uint16_t u = b;
        // Only 0x80 to 0x9F go through the table (0x80 gives U+20AC); a zero entry keeps the byte
        // value, and every other byte maps to the same code point as in Latin-1.
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) u = kCp1252High[b - 0x80];
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

std::wstring DecodeTextResource(std::span<const std::uint8_t> bytes, const AnsiDecoder& ansi) {
    // Anything without the FF FE mark, the empty input included, goes to the ANSI decoder.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return platform::Utf16LeToWide(bytes);
    return ansi(bytes);
}

// Every language other than German and French gets the English agreement.
int AgreementResourceFor(int language) {
    if (language == C_LANGUAGE::GermanIndex()) return kAgreementGermanResource;
    if (language == C_LANGUAGE::FrenchIndex()) return kAgreementFrenchResource;
    return kAgreementEnglishResource;
}

std::wstring DecodeAgreementText(int resourceId, std::span<const std::uint8_t> bytes) {
    if (resourceId == kAgreementFrenchResource) return DecodeUtf8(bytes);
    return DecodeCp1252(bytes);
}

// Five identifiers map to German (0) and four others each to one index; anything else, 0 included,
// gives English (1).
int StartLanguageFor(std::uint16_t uiLanguage) {
    switch (uiLanguage) {
        case 0x0407: case 0x0807: case 0x0C07: case 0x1007: case 0x1407: return 0;
        case 0x040E: return 2;
        case 0x041F: return 3;
        case 0x040C: return 4;
        case 0x0412: return 5;
        default: return 1;  // Chinese variants and everything else
    }
}

/// Text table ///

C_LANGUAGE::C_LANGUAGE(int lastTextId, std::span<const BuiltinText> builtins)
    : lastTextId_(lastTextId < 1 ? 1 : lastTextId), builtins_(builtins) {}

// False before InitLanguages has sized the table; ids run from 0 to lastTextId_ inclusive.
bool C_LANGUAGE::InRange(int language, int id) const {
    return !table_.empty() && language >= FirstLanguage() && language <= LastLanguage() && id >= 0 &&
           id <= lastTextId_;
}

std::wstring C_LANGUAGE::GetText(int id) const { return GetLanguageText(current_, id); }

std::wstring C_LANGUAGE::GetLanguageText(int language, int id) const {
    if (!InRange(language, id)) return {};
    return table_[static_cast<std::size_t>(language)][static_cast<std::size_t>(id)];
}

// An index outside 0 to 5 is ignored and the current language stays.
void C_LANGUAGE::SetCurrentLanguage(int language) {
    if (language >= FirstLanguage() && language <= LastLanguage()) current_ = language;
}

// Since every setter keeps current_ within 0 to 5, only index 5 answers true.
bool C_LANGUAGE::IsKoreanLanguage() const { return current_ < 0 || current_ > 4; }

// Six rows of lastTextId_+1 empty texts each. Calling this again discards any loaded texts and
// resets the current language.
void C_LANGUAGE::InitLanguages() {
    table_.assign(static_cast<std::size_t>(LastLanguage() + 1),
                  std::vector<std::wstring>(static_cast<std::size_t>(lastTextId_ + 1)));
    current_ = StartLanguageFor(UserDefaultUiLanguage());
}

void C_LANGUAGE::LoadBuiltinTexts() {
    if (table_.empty()) InitLanguages();
    for (const BuiltinText& t : builtins_) {
        // Ids 0 and the last id stay empty in every language.
        if (t.id < 1 || t.id >= lastTextId_) continue;
        // A null pointer becomes an empty text, which FillMissingTexts then treats as missing.
        Entry(GermanIndex(), t.id) = t.german ? t.german : L"";
        Entry(EnglishIndex(), t.id) = t.english ? t.english : L"";
    }
}

// The language index itself is passed as the resource id. The first resource that is empty (-1) or
// has a duplicate (-2) returns 0 and leaves later languages unloaded.
int C_LANGUAGE::LoadResourceLanguagesWith(const std::function<std::wstring(int)>& read) {
    if (table_.empty()) InitLanguages();
    for (int language : kResourceLanguages) {
        if (ParseLanguageText(language, read(language)) != 0) return 0;
    }
    return 1;
}

int C_LANGUAGE::ParseLanguageText(int language, std::wstring text) {
    if (table_.empty()) InitLanguages();
    if (language < FirstLanguage() || language > LastLanguage()) return -1;
    // Drops the mark that DecodeTextResource keeps for UTF-16LE resources.
    if (!text.empty() && text[0] == L'\xFEFF') text.erase(0, 1);
    if (text.empty()) return -1;
    int result = 0;
    // Only the first opening tag of each id counts; "<1>" cannot match "<12>" because the ">" must
    // follow. For "<12>Hello</12>", text 12 is "Hello".
    for (int n = 1; n < lastTextId_; ++n) {
        const std::wstring num = std::to_wstring(n);
        const std::wstring open = L"<" + num + L">";
        const std::wstring close = L"</" + num + L">";
        const std::size_t o = text.find(open);
        if (o == std::wstring::npos) continue;
        const std::size_t start = o + open.size();
        // A closing tag must follow the opening one; a stray pair is left
        // out (English shows) rather than taking the rest of the file.
        const std::size_t c = text.find(close, start);
        if (c == std::wstring::npos) continue;
        std::wstring& entry = Entry(language, n);
        // A second load into a filled entry gives -2 but still parses the remaining ids.
        if (!entry.empty()) {
            result = -2;
            continue;
        }
        entry = text.substr(start, c - start);
    }
    return result;
}

// German and English are never filled, and ids 0 and lastTextId_ stay empty; an empty English text
// leaves the entry empty.
void C_LANGUAGE::FillMissingTexts() {
    if (table_.empty()) return;
    for (int id = 1; id < lastTextId_; ++id) {
        for (int language : kResourceLanguages) {
            std::wstring& entry = Entry(language, id);
            if (entry.empty()) entry = Entry(EnglishIndex(), id);
        }
    }
}

// Text 2 holds each language's name; the comparison is exact and case-sensitive.
int C_LANGUAGE::LanguageIndexByName(const std::wstring& name) const {
    for (int language = FirstLanguage(); language <= LastLanguage(); ++language) {
        if (GetLanguageText(language, 2) == name) return language;
    }
    return EnglishIndex();
}

std::span<const int> C_LANGUAGE::ComboOrder() {
    static constexpr int kOrder[] = {0, 1, 4, 2, 3, 5};
    return kOrder;
}
