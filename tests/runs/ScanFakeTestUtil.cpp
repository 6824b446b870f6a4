/*
 * Answers the scan code's system queries from FakeScanSystem's public tables, so rule tests need
 * no disk. Every node lookup goes through Find, which strips trailing backslashes and upper-cases
 * the path to match the keys of nodes, so case and a closing "\" never matter there. Drive answers
 * come from driveTypes, noInfo and cluster, and ShowText only records what would have been shown.
 */
#include "ScanFakeSystem.h"

namespace scantest {

// The pointer goes into nodes and stays valid while that entry is there; "c:\work\" and "C:\WORK"
// find the same node.
const FakeNode* FakeScanSystem::Find(const std::wstring& path) const {
    const auto it = nodes.find(UpperPath(StripTrailingBackslashes(path)));
    return it == nodes.end() ? nullptr : &it->second;
}

// Enough of the system's full-path rules for the tests: relative paths join
// the current folder, "." and ".." go, repeated "\" fold.
std::wstring FakeScanSystem::FullPath(const std::wstring& path) const {
    std::wstring p = path;
    if (p.empty()) return {};
    // A leading single "\" takes the drive of cwd; anything not shaped "X:\..." and not starting
    // with "\\" is joined to cwd. Only "\" separates parts.
    if (p[0] == L'\\' && (p.size() < 2 || p[1] != L'\\'))
        p = cwd.substr(0, 2) + p;
    else if (p.size() < 2 || p[1] != L':' || (p.size() > 2 && p[2] != L'\\'))
        if (p.rfind(L"\\\\", 0) != 0) p = cwd + L"\\" + p;
    const bool unc = p.rfind(L"\\\\", 0) == 0;
    std::vector<std::wstring> parts;
    std::size_t start = unc ? 2 : 0;
    while (start <= p.size()) {
        std::size_t end = p.find(L'\\', start);
        if (end == std::wstring::npos) end = p.size();
        const std::wstring part = p.substr(start, end - start);
        if (part == L"..") {
            // A ".." never drops the drive, nor a UNC server and share: with cwd "C:\DATA",
            // "..\DATA\.\mvt.phr" ends as the parts C:, DATA, mvt.phr.
            if (parts.size() > (unc ? 2u : 1u)) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring out = unc ? L"\\\\" : L"";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? L"\\" : L"") + parts[i];
    // A bare drive gets its root "\", so "C:" and "C:\\\" both give "C:\".
    if (!unc && parts.size() == 1) out += L"\\";
    if (!path.empty() && path.back() == L'\\' && out.back() != L'\\') out += L'\\';
    return out;
}

// Only a whole registered short path maps; any other path comes back unchanged, case included.
std::wstring FakeScanSystem::LongPath(const std::wstring& path) const {
    const auto it = longForms.find(UpperPath(path));
    return it == longForms.end() ? path : it->second;
}

bool FakeScanSystem::IsDriveRoot(const std::wstring& path) const {
    std::wstring p = UpperPath(StripTrailingBackslashes(path));
    return p.size() == 2 && driveTypes.count(p) != 0;
}

// "C:\x" gives "C:"; "\\srv\share\x" gives "\\srv\share", or the whole path when no "\" follows
// the server or the share.
std::wstring FakeScanSystem::PathRoot(const std::wstring& path) const {
    if (path.rfind(L"\\\\", 0) != 0) return path.substr(0, 2);
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return path;
    return path.substr(0, path.find(L'\\', server + 1));
}

std::optional<ScanFound> FakeScanSystem::FindOne(const std::wstring& path) const {
    const FakeNode* n = Find(path);
    if (!n || path.find_first_of(L"*?") != std::wstring::npos) return std::nullopt;
    return ScanFound{n->attributes, static_cast<std::int64_t>(n->bytes.size()), n->reparseTag};
}

std::optional<std::uint32_t> FakeScanSystem::Attributes(const std::wstring& path) const {
    const FakeNode* n = Find(path);
    if (!n) return std::nullopt;
    return n->attributes;
}

bool FakeScanSystem::CanListFolder(const std::wstring& folder) const {
    const FakeNode* n = Find(folder);
    // A drive root in driveTypes is listable without any node; a locked folder never is.
    return IsDriveRoot(folder) || (n && (n->attributes & scanattr::kDirectory) && !n->locked);
}

bool FakeScanSystem::ReadFileStart(const std::wstring& path, std::int64_t readFrom, std::size_t n,
                                   std::int64_t& size, std::vector<std::uint8_t>& bytes) const {
    bytes.clear();
    const FakeNode* node = Find(path);
    if (!node || node->locked) return false;
    size = static_cast<std::int64_t>(node->bytes.size());
    // An offset past the end succeeds with no bytes; otherwise up to n bytes come from the start
    // of the content.
    if (size < readFrom) return true;
    bytes.assign(node->bytes.begin(), node->bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, node->bytes.size())));
    return true;
}

std::uint32_t FakeScanSystem::DriveType(const std::wstring& rootPath) const {
    const auto it = driveTypes.find(UpperPath(StripTrailingBackslashes(rootPath)));
    return it == driveTypes.end() ? scandrive::kNoRootDir : it->second;
}

bool FakeScanSystem::ClusterBytes(const std::wstring& rootPath, std::uint64_t& bytes) const {
    for (const auto& r : noInfo)
        if (EqualsNoCase(r, StripTrailingBackslashes(rootPath))) return false;
    bytes = cluster;
    return true;
}

bool FakeScanSystem::FileSystemName(const std::wstring&, std::wstring& name) const {
    name = L"ntfs";
    return true;
}

void FakeScanSystem::ShowText(void*, int control, const std::wstring& text) const { shown.emplace_back(control, text); }

}  // namespace scantest
