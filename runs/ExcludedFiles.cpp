#include "runs/ExcludedFiles.h"

#include "runs/ScanText.h"

namespace {

std::optional<platform::FileIdentity> IdentityOf(const std::wstring& path) {
    platform::FileIdentity id;
    if (path.empty() || !platform::FileIdentityOf(path, id)) return std::nullopt;
    return id;
}

// The folder and each folder above it, up to the root, by name.
template <class Visit>
bool AnyFolderUpwards(const std::wstring& folder, Visit visit) {
    std::wstring p = StripTrailingBackslashes(folder);
    while (!p.empty()) {
        if (visit(p)) return true;
        const std::wstring up = StripTrailingBackslashes(FolderOf(p));
        if (up.size() >= p.size()) break;
        p = up;
    }
    return false;
}

}  // namespace

void cMvtExcludedFiles::CLEAR() {
    paths_.clear();
    types_.clear();
    lengths_.clear();
    ids_.clear();
    holderIds_.clear();
    anyIdentity_ = false;
}

void cMvtExcludedFiles::ADDEXCLUDED(const std::wstring& path, std::int32_t type) {
    paths_.push_back(UpperPath(path));
    types_.push_back(type);
    lengths_.push_back(static_cast<std::int32_t>(path.size()));
    // An empty entry names nothing, so it stands for no file either.
    const bool known = !path.empty() && (type == kFile || type == kFolder);
    ids_.push_back(known ? IdentityOf(path) : std::nullopt);
    holderIds_.push_back(known && type == kFile ? IdentityOf(FolderOf(path)) : std::nullopt);
    anyIdentity_ = anyIdentity_ || ids_.back().has_value();
}

// An empty folder entry would be a prefix of every path and exclude
// everything; it excludes nothing instead.
bool cMvtExcludedFiles::FolderEntryMatches(std::size_t i, const std::wstring& candidate) const {
    if (types_[i] != kFolder || paths_[i].empty()) return false;
    const std::size_t n = static_cast<std::size_t>(lengths_[i]);
    return candidate.size() >= n && candidate.compare(0, n, paths_[i], 0, n) == 0;
}

bool cMvtExcludedFiles::NameExcluded(const std::wstring& candidate, bool file) const {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (file && types_[i] == kFile && !paths_[i].empty() && candidate == paths_[i]) return true;
        if (FolderEntryMatches(i, candidate)) return true;
    }
    return false;
}

bool cMvtExcludedFiles::IdentityIsFolderEntry(const platform::FileIdentity& id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (types_[i] == kFolder && ids_[i] && *ids_[i] == id) return true;
    return false;
}

bool cMvtExcludedFiles::FolderOrAboveIsEntry(const std::wstring& folder) const {
    if (!anyIdentity_) return false;
    return AnyFolderUpwards(folder, [&](const std::wstring& p) {
        const auto id = IdentityOf(p);
        return id && IdentityIsFolderEntry(*id);
    });
}

bool cMvtExcludedFiles::FileIdentityIsEntry(const std::wstring& path) const {
    if (!anyIdentity_) return false;
    const auto id = IdentityOf(path);
    if (!id) return false;
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (types_[i] == kFile && ids_[i] && *ids_[i] == *id) return true;
    return false;
}

std::int32_t cMvtExcludedFiles::ISINEXCLUDEDFOLDER(const std::wstring& folder) const {
    const std::wstring candidate = ScanFolderPath(folder);
    return NameExcluded(UpperPath(candidate), false) || FolderOrAboveIsEntry(candidate) ? 1 : 0;
}

std::int32_t cMvtExcludedFiles::ISEXCLUDED(const std::wstring& path, std::int32_t objectType) const {
    const bool file = objectType == kFile;
    const std::wstring candidate = file ? path : ScanFolderPath(path);
    if (NameExcluded(UpperPath(candidate), file)) return 1;
    if (file && FileIdentityIsEntry(candidate)) return 1;
    return FolderOrAboveIsEntry(file ? FolderOf(candidate) : candidate) ? 1 : 0;
}

bool cMvtExcludedFiles::IsExcludedSubfolder(const std::wstring& folder) const {
    const std::wstring candidate = ScanFolderPath(folder);
    if (NameExcluded(UpperPath(candidate), false)) return true;
    if (!anyIdentity_) return false;
    const auto id = IdentityOf(candidate);
    return id && IdentityIsFolderEntry(*id);
}

bool cMvtExcludedFiles::MayHoldExcludedFile(const std::wstring& folder) const {
    bool any = false;
    for (const auto& h : holderIds_) any = any || h.has_value();
    if (!any) return false;
    const auto id = IdentityOf(folder);
    if (!id) return false;
    for (const auto& h : holderIds_)
        if (h && *h == *id) return true;
    return false;
}

bool cMvtExcludedFiles::IsExcludedFileIn(const std::wstring& path, bool mayHold) const {
    return NameExcluded(UpperPath(path), true) || (mayHold && FileIdentityIsEntry(path));
}

bool LiesInFolder(const std::wstring& path, std::int32_t objectType, const std::wstring& folder) {
    if (folder.empty()) return false;
    const std::wstring dir = ScanFolderPath(folder);
    const std::wstring candidate = objectType == cMvtExcludedFiles::kFile ? path : ScanFolderPath(path);
    if (StartsWithNoCase(candidate, dir)) return true;
    const auto target = IdentityOf(dir);
    if (!target) return false;
    return AnyFolderUpwards(objectType == cMvtExcludedFiles::kFile ? FolderOf(candidate) : candidate,
                            [&](const std::wstring& p) {
                                const auto id = IdentityOf(p);
                                return id && *id == *target;
                            });
}
