/*
 * Path and file helpers of cFileInfo: the root of a path, a free numbered name, a file's size,
 * whether a file can be opened exclusively, and path texts shaped for quoting, drive roots and
 * shortcuts. Only the name, size and open checks ask the file system; the rest is string work.
 */
#include "settings/FileInfo.h"

#include "platform/File.h"
#include "platform/Path.h"
#include "settings/IniData.h"

namespace {

// The file or folder exists; either blocks a free name.
bool NameTaken(const std::wstring& path) { return platform::FileExists(path) || platform::DirectoryExists(path); }

}  // namespace

std::wstring cFileInfo::PathRoot(const std::wstring& path) const {
    std::wstring root = VolumeRootOf(path);
    // The root's last character is dropped; an empty root stays empty.
    if (!root.empty()) root.pop_back();
    return root;
}

std::wstring cFileInfo::NumberedFreePath(const std::wstring& path) const {
    if (!NameTaken(path)) return path;
    std::wstring ext = ExtensionOf(path);
    // A dot that starts the name is no extension: ".profile (1)".
    if (ext.size() == NameOf(path).size()) ext.clear();
    const std::wstring stem = path.substr(0, path.size() - ext.size());
    // Numbers count up from 1, and the first name taken by neither a file nor a folder wins:
    // "a.txt" taken gives "a (1).txt".
    for (unsigned n = 1;; ++n) {
        std::wstring candidate = stem + L" (" + std::to_wstring(n) + L")" + ext;
        if (!NameTaken(candidate)) return candidate;
    }
}

// Shared for reading: a backup tool or a scanner that reads the file does
// not make its size unknown, while one that may write it still does.
std::int64_t cFileInfo::FileSize(const std::wstring& path) const {
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t size = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead, 0, err) ||
        !f.Size(size, err))
        return -static_cast<std::int64_t>(err);
    return static_cast<std::int64_t>(size);
}

bool cFileInfo::CanOpenFile(const std::wstring& path) const {
    platform::File f;
    std::uint32_t err = 0;
    // Read and write access with no sharing fails while another handle holds the file open, so
    // true means nothing else has it open at that moment.
    return f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                  err);
}

std::wstring cFileInfo::QuotedPathList(const std::wstring& folder, const std::wstring& names) const {
    std::wstring out;
    std::size_t start = 0;
    while (start < names.size()) {
        // The names are separated by NUL characters; empty entries are skipped. Folder "C:\T\"
        // with "a", "b" gives "C:\T\a" and "C:\T\b", each quoted and separated by a space.
        std::size_t end = names.find(L'\0', start);
        if (end == std::wstring::npos) end = names.size();
        if (end > start) out += L"\"" + folder + names.substr(start, end - start) + L"\" ";
        start = end + 1;
    }
    // With no nonempty entry the folder alone comes back, unquoted.
    if (out.empty()) return folder + names.substr(0, names.find(L'\0'));
    return ini::TrimBlanks(out);
}

std::wstring cFileInfo::DriveRootText(const std::wstring& path) {
    std::wstring p = path;
    if (!p.empty() && p.front() == L'"') p.erase(0, 1);
    if (!p.empty() && p.back() == L'"') p.pop_back();
    p = UpperPath(p);
    // After one leading and one trailing quote are removed, a bare drive such as "e:" becomes
    // "E:\".
    if (p.size() == 2) p += L'\\';
    return p;
}

std::wstring cFileInfo::ShortcutFolder(std::wstring folder) {
    folder = StripTrailingBackslashes(folder);
    // Trailing backslashes are stripped, but a drive root gets its backslash back: "C:\\" gives
    // "C:\".
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

int cFileInfo::ShortcutShowCommand(int show) {
    // Any value other than 2 or 3 shows the window normally.
    if (show == 2) return 7;  // SW_SHOWMINNOACTIVE
    if (show == 3) return 3;  // SW_SHOWMAXIMIZED
    return 1;                 // SW_SHOWNORMAL
}
