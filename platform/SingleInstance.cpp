/*
 * Builds the hand-over text a second start passes on, and recognises "/EXIT" either in that text
 * or in a first start's own command text. The hand-over check strips one quote from each end; the
 * command check strips any run of blanks and quotes.
 */
#include "platform/SingleInstance.h"

#include "platform/CommandLine.h"

namespace instance {

std::wstring BuildHandOverText(std::wstring_view commandText) {
    std::wstring out;
    for (const std::wstring& item : SplitArguments(commandText)) {
        if (!out.empty()) out += L' ';
        out += L'"' + item + L'"';
    }
    return out;
}

bool IsExitHandOver(std::wstring_view text) {
    // A hand-over of the single item /EXIT arrives as "/EXIT" and matches; two items, "/EXIT" "x",
    // keep their inner quotes and fail.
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
