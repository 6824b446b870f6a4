#include "platform/SingleInstance.h"

namespace instance {

namespace {

// ASCII only: the texts compared here are ASCII switches, and a locale's
// case rules must not turn some other text into one.
bool EqualsAsciiNoCase(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace

std::wstring BuildHandOverText(std::wstring_view commandText) {
    std::wstring out;
    std::size_t i = 0;
    const std::size_t n = commandText.size();
    for (;;) {
        while (i < n && commandText[i] == L' ') ++i;
        std::wstring item;
        bool quoted = false;
        for (; i < n; ++i) {
            const wchar_t c = commandText[i];
            if (c == L'"') {
                quoted = !quoted;
            } else if (c == L' ' && !quoted) {
                break;
            } else {
                item += c;
            }
        }
        // An empty quoted item ("") is skipped; only the end of the text ends the list.
        if (item.empty()) {
            if (i >= n) break;
            continue;
        }
        out += L'"';
        out += item;
        out += L"\" ";
    }
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return out;
}

bool IsExitHandOver(std::wstring_view text) {
    if (!text.empty() && text.front() == L'"') text.remove_prefix(1);
    if (!text.empty() && text.back() == L'"') text.remove_suffix(1);
    return EqualsAsciiNoCase(text, L"/EXIT");
}

bool IsExitCommand(std::wstring_view text) {
    auto trimmed = [](wchar_t c) { return c == L' ' || c == L'"'; };
    while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
    return EqualsAsciiNoCase(text, L"/EXIT");
}

}  // namespace instance
