/*
 * Checks a loaded language table against English. For every language and every id, it compares how
 * often placeholders, line breaks, carriage returns and ampersands occur. It also flags texts that
 * are empty where English has text. Printable turns a text into a short ASCII form for failure
 * messages.
 */
#include "settings/LanguageTestUtil.h"

namespace {

std::size_t Count(const std::wstring& text, const std::wstring& what) {
    std::size_t n = 0;
    // Matches do not overlap, because the search goes on after the end of each one. For example,
    // "###" holds one "##" and "\r\n\r\n" holds two "\r".
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

std::string Printable(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\r') out += "\\r";
        else if (c == L'\n') out += "\\n";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += '?';
        // Once the output passes 60 characters, it stops and ends with "..."; escapes count as two
        // characters each.
        if (out.size() > 60) return out + "...";
    }
    return out;
}

std::vector<std::string> TranslationMismatches(const C_LANGUAGE& texts) {
    std::vector<std::string> problems;
    for (int language = C_LANGUAGE::FirstLanguage(); language <= C_LANGUAGE::LastLanguage(); ++language) {
        // Ids 0 and the last id are skipped, since the parser never fills them.
        for (int id = 1; id < texts.LastTextId(); ++id) {
            const std::wstring en = texts.GetLanguageText(C_LANGUAGE::EnglishIndex(), id);
            const std::wstring t = texts.GetLanguageText(language, id);
            struct { const char* what; const wchar_t* mark; } const kMarks[] = {
                {"placeholders", L"##"}, {"line breaks", L"\r\n"}, {"lone CR", L"\r"}, {"& marks", L"&"}};
            for (const auto& m : kMarks) {
                if (Count(t, m.mark) != Count(en, m.mark)) {
                    problems.push_back("language " + std::to_string(language) + " id " + std::to_string(id) + ": " +
                                       m.what + " differ from English in \"" + Printable(t) + "\"");
                }
            }
            // After FillMissingTexts, an empty text here means English was empty too, unless
            // filling was skipped.
            if (!en.empty() && t.empty()) {
                problems.push_back("language " + std::to_string(language) + " id " + std::to_string(id) + " is empty");
            }
        }
    }
    return problems;
}
