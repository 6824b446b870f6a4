// Command lines as the programs of the suite read them: the arguments after
// the program's own name, the items of those arguments, and switches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The arguments as received: the program's own name (quoted, or up to the
// first blank or tab) and the blanks and tabs after it cut off; the rest
// stays as it is, however long.
std::wstring ArgumentsOf(const std::wstring& commandLine);

// The items of an argument text: separated by blanks outside quotes, the
// quotes themselves dropped ("a b"c is the one item a bc). An empty item
// ("") is no item.
std::vector<std::wstring> SplitArguments(std::wstring_view text);

// A switch such as "/USB" in any letter case. ASCII only: a locale's case
// rules must not turn another text into a switch.
bool EqualsAsciiNoCase(std::wstring_view text, std::wstring_view upper);
