/*
 * Windows forms of the system facts the settings core needs: ANSI text through the active code
 * page, the logical drive roots, full path names and the read-only attribute.
 */
#include <windows.h>

#include "settings/IniSystem.h"

namespace ini {

std::wstring AnsiToWide(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    const auto* src = reinterpret_cast<const char*>(bytes.data());
    const int n = static_cast<int>(bytes.size());
    // The first call only measures; the second converts into a buffer of that size, and a failed
    // measure gives empty text.
    const int len = MultiByteToWideChar(CP_ACP, 0, src, n, nullptr, 0);
    if (len <= 0) return {};
    std::wstring out(static_cast<std::size_t>(len), L'\0');
    MultiByteToWideChar(CP_ACP, 0, src, n, out.data(), len);
    return out;
}

std::vector<std::wstring> LogicalDriveRoots() {
    std::vector<std::wstring> roots;
    wchar_t buf[512];
    const DWORD n = GetLogicalDriveStringsW(ARRAYSIZE(buf), buf);
    // A result at or above the buffer size is the size it would need, so too many drives give no
    // roots rather than a cut list.
    if (n == 0 || n >= ARRAYSIZE(buf)) return roots;
    for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) roots.emplace_back(p);
    return roots;
}

std::wstring FullPathName(const std::wstring& path) {
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring out(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, out.data(), nullptr);
    // The second call counts no terminator; a count that reaches the first call's size means the
    // answer changed in between, and the path is returned unchanged.
    if (got == 0 || got >= need) return path;
    out.resize(got);
    return out;
}

bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

}  // namespace ini
