#include "settings/IniFav.h"

#include <algorithm>
#include <optional>

#include "platform/File.h"
#include "platform/Path.h"
#include "settings/IniSystem.h"

namespace {

constexpr wchar_t kMarker[] = L"**";

wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

std::wstring UpperAscii(std::wstring s) {
    for (auto& c : s) c = UpperAscii(c);
    return s;
}

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::wstring& s, const std::wstring& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}


// A wildcard or a trailing colon never names a file, whatever the system says.
bool CanBeFile(const std::wstring& path) {
    return !path.empty() && path.back() != L':' && path.find_first_of(L"*?") == std::wstring::npos;
}

class SystemFs final : public FavFileSystem {
  public:
    std::vector<std::wstring> DriveRoots() const override { return ini::LogicalDriveRoots(); }
    bool IsFolder(const std::wstring& path) const override { return platform::DirectoryExists(path); }
    bool IsFile(const std::wstring& path) const override { return platform::FileExists(path); }
    std::wstring FullPath(const std::wstring& path) const override { return ini::FullPathName(path); }
};

}  // namespace

const FavFileSystem& SystemFavFileSystem() {
    static const SystemFs fs;
    return fs;
}

void C_MVT_INI_FAV::FAVINIT() {
    paths_.clear();
    types_.clear();
    listed_.clear();
}

std::wstring C_MVT_INI_FAV::GETFAVORIT(std::int32_t i) const {
    return Valid(i) ? paths_[static_cast<std::size_t>(i)] : std::wstring();
}

std::int32_t C_MVT_INI_FAV::GETFAVTYPE(std::int32_t i) const {
    return Valid(i) ? types_[static_cast<std::size_t>(i)] : kTypeMissing;
}

void C_MVT_INI_FAV::ADDFAVORIT(const std::wstring& path) {
    if (!listed_.insert(path).second) return;
    paths_.push_back(path);
    types_.push_back(kTypeMissing);
}

void C_MVT_INI_FAV::FAVSORT_GROUPTYPE(const std::wstring& drive, const std::wstring& ext, const FavFileSystem& fs) {
    // Sorted as Windows compares paths, without regard to letter case; the
    // exact text decides between equals so that the order is always the same.
    // Each key is made once, not in every comparison.
    std::vector<std::pair<std::wstring, std::wstring>> keyed;  // upper case, path
    keyed.reserve(paths_.size());
    for (const std::wstring& p : paths_) keyed.emplace_back(UpperAscii(p), p);
    std::stable_sort(keyed.begin(), keyed.end());
    std::vector<std::wstring> sorted;
    sorted.reserve(keyed.size());
    for (auto& k : keyed) sorted.push_back(std::move(k.second));
    keyed.clear();

    std::optional<std::vector<std::wstring>> roots;  // asked for once, when first needed
    std::vector<std::wstring> groupPaths[5];

    for (const std::wstring& path : sorted) {
        const bool marked = StartsWith(path, kMarker);
        // The whole path is tested: a path cut to 259 characters could name
        // another file, and its cut form must never replace the entry.
        const std::wstring copy = marked ? drive + path.substr(2) : path;
        std::wstring stored = path;
        std::int32_t type = kTypeMissing;

        std::wstring root = copy;
        while (!root.empty() && root.front() == L'"') root.erase(0, 1);
        while (!root.empty() && root.back() == L'"') root.pop_back();
        root = UpperAscii(root);
        if (root.size() == 2) root += L'\\';
        if (root.size() == 3 && root[1] == L':' && root[2] == L'\\') {
            if (!roots) roots = fs.DriveRoots();
            for (const auto& r : *roots) {
                if (UpperAscii(r) == root) type = kTypeDrive;
            }
        }

        if (type == kTypeMissing && fs.IsFolder(copy)) type = kTypeFolder;

        if (type == kTypeMissing) {
            const std::wstring plain = (!ext.empty() && EndsWith(copy, ext)) ? copy.substr(0, copy.size() - ext.size()) : copy;
            const std::wstring encrypted = plain + ext;
            const bool hasPlain = CanBeFile(plain) && fs.IsFile(plain);
            const bool hasEncrypted = CanBeFile(encrypted) && fs.IsFile(encrypted);
            if (hasPlain && hasEncrypted) {
                type = kTypeBothForms;
            } else if (hasPlain || hasEncrypted) {
                type = kTypeOneForm;
                const std::wstring& existing = hasPlain ? plain : encrypted;
                const std::wstring full = fs.FullPath(existing);
                if (!marked) {
                    stored = full;
                } else {
                    // A favourite on the program's drive keeps its marker, or it
                    // would break the next time the stick gets another letter.
                    const std::wstring& onDrive = (!drive.empty() && StartsWithNoCase(full, drive)) ? full : existing;
                    stored = kMarker + onDrive.substr(std::min(drive.size(), onDrive.size()));
                }
            }
        }
        groupPaths[type].push_back(stored);
    }

    paths_.clear();
    types_.clear();
    listed_.clear();
    for (std::int32_t type = kTypeBothForms; type >= kTypeMissing; --type) {
        for (auto& p : groupPaths[type]) {
            listed_.insert(p);
            paths_.push_back(std::move(p));
            types_.push_back(type);
        }
    }
}
