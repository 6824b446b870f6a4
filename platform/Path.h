// Paths as text: where a path splits into folder, name and extension, its
// drive and root, and the case rules under which two paths compare equal.
// "\" and "/" both end a folder, as Windows takes both.
#pragma once
#include <string>
#include <string_view>

// Up to and with the last "\" or "/"; empty when there is none.
std::wstring FolderOf(const std::wstring& path);
// What follows the last "\" or "/"; the whole path when there is none.
std::wstring NameOf(const std::wstring& path);
// From the last dot of the name, with the dot; empty when the name has none.
std::wstring ExtensionOf(const std::wstring& path);
// The drive letter in upper case; 0 when the path starts with none.
wchar_t DriveLetterOf(const std::wstring& path);
// "E:\" or "\\server\share\" as the path writes them; empty for anything else.
std::wstring VolumeRootOf(const std::wstring& path);
// The drive a program file lies on, as every program names its own drive:
// "E:" or "\\SERVER\SHARE", upper case, without the closing "\"; empty
// when the path has neither.
std::wstring ProgramDriveOf(const std::wstring& programFile);

std::wstring StripTrailingBackslashes(std::wstring path);
// The folder, lower-cased and with exactly one trailing "\", starts the
// path, lower-cased and with one trailing "\": "C:\Program Files2" is not
// under "C:\Program Files". An empty folder holds nothing.
bool PathIsUnder(const std::wstring& path, const std::wstring& folder);
// Trailing backslashes removed, then exactly one appended ("" stays "").
std::wstring WithOneBackslash(std::wstring folder);

// Upper and lower case for paths as the file system folds names: every
// script, one character for one, and never by the user's language (a
// Turkish "i" stays "I"). The POSIX side, which only tests and benchmarks
// use, knows ASCII, Latin-1, Greek and Cyrillic.
wchar_t UpperPathChar(wchar_t c);
wchar_t LowerPathChar(wchar_t c);
std::wstring UpperPath(std::wstring s);
std::wstring LowerPath(std::wstring s);
// Compared under the same case rules, without building a copy.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view head);
bool EndsWithNoCase(std::wstring_view text, std::wstring_view tail);
