/*
 * Reads command-line text the suite's way: ArgumentsOf drops the program's own name,
 * SplitArguments cuts the rest into items, and EqualsAsciiNoCase matches switches.
 */
#include "platform/CommandLine.h"

std::wstring ArgumentsOf(const std::wstring& commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        // An unclosed quote makes the whole line the name, so no arguments are left; a quoted name
        // followed by " /USB" yields "/USB".
        at = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        at = commandLine.find_first_of(L" \t");
        if (at == std::wstring::npos) at = commandLine.size();
    }
    at = commandLine.find_first_not_of(L" \t", at);
    return at == std::wstring::npos ? std::wstring() : commandLine.substr(at);
}

std::vector<std::wstring> SplitArguments(std::wstring_view text) {
    std::vector<std::wstring> items;
    std::wstring item;
    bool quoted = false;
    for (const wchar_t c : text) {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L' ' && !quoted) {
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(std::move(item));
    return items;
}

// Only text is folded to upper case, so upper must already be in upper case for any match.
bool EqualsAsciiNoCase(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != upper[i]) return false;
    }
    return true;
}
