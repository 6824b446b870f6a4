/*
 * Splits and compares paths as plain text, without touching the file system. NameStart finds where
 * the last component begins, and FolderOf, NameOf and ExtensionOf all cut at that point. The root
 * helpers recognise an X: prefix and the \\server\share form, and the case helpers fold each
 * character through UpperPathChar or LowerPathChar.
 */
#include "platform/Path.h"

#include <algorithm>
#include <utility>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::size_t NameStart(const std::wstring& path) {
    std::size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1])) --i;
    return i;
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, NameStart(path)); }

std::wstring NameOf(const std::wstring& path) { return path.substr(NameStart(path)); }

// C:\v1.2\readme gives an empty extension because its dot lies in the folder, while a.tar.gz gives
// .gz.
std::wstring ExtensionOf(const std::wstring& path) {
    const std::size_t start = NameStart(path);
    const std::size_t dot = path.rfind(L'.');
    // A dot before the name belongs to a folder.
    return dot == std::wstring::npos || dot < start ? std::wstring() : path.substr(dot);
}

wchar_t DriveLetterOf(const std::wstring& path) {
    if (path.size() < 2 || path[1] != L':' || !IsAsciiLetter(path[0])) return 0;
    // IsAsciiLetter has already passed, so a character at or above a can only be lower case here.
    return path[0] >= L'a' ? static_cast<wchar_t>(path[0] - L'a' + L'A') : path[0];
}

std::wstring VolumeRootOf(const std::wstring& path) {
    // E:anything gives E:\, even without a backslash after the colon.
    if (DriveLetterOf(path)) return path.substr(0, 2) + L'\\';
    if (path.compare(0, 2, L"\\\\") != 0) return {};
    // Both the server and the share must be named: "\\server" alone or
    // "\\\share" is no root a volume query could take.
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos || server == 2) return {};
    // share is the backslash after the share name, or the end of the text. Both \\srv\docs\x and
    // \\srv\docs give \\srv\docs\.
    const std::size_t share = std::min(path.find(L'\\', server + 1), path.size());
    if (share == server + 1) return {};
    return path.substr(0, share) + L'\\';
}

std::wstring ProgramDriveOf(const std::wstring& programFile) {
    // For example, e:\tools\app.exe gives E:.
    return UpperPath(StripTrailingBackslashes(VolumeRootOf(programFile)));
}

std::wstring StripTrailingBackslashes(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring WithOneBackslash(std::wstring folder) {
    folder = StripTrailingBackslashes(std::move(folder));
    if (folder.empty()) return {};
    return folder + L'\\';
}

bool PathIsUnder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring f = WithOneBackslash(LowerPath(folder));
    if (f.empty()) return false;
    const std::wstring p = WithOneBackslash(LowerPath(path));
    // Both sides end in one backslash, so a path equal to the folder also counts as under it.
    return p.size() >= f.size() && p.compare(0, f.size(), f) == 0;
}

std::wstring UpperPath(std::wstring s) {
    for (auto& c : s) c = UpperPathChar(c);
    return s;
}

std::wstring LowerPath(std::wstring s) {
    for (auto& c : s) c = LowerPathChar(c);
    return s;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpperPathChar(a[i]) != UpperPathChar(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view head) {
    return text.size() >= head.size() && EqualsNoCase(text.substr(0, head.size()), head);
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view tail) {
    return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}
