#include "runs/ExcludedFiles.h"

#include "runs/ScanText.h"

void cMvtExcludedFiles::CLEAR() {
    paths_.clear();
    types_.clear();
    lengths_.clear();
}

void cMvtExcludedFiles::ADDEXCLUDED(const std::wstring& path, std::int32_t type) {
    paths_.push_back(UpperPath(path));
    types_.push_back(type);
    lengths_.push_back(static_cast<std::int32_t>(path.size()));
}

// An empty folder entry would be a prefix of every path and exclude
// everything; it excludes nothing instead.
bool cMvtExcludedFiles::FolderEntryMatches(std::size_t i, const std::wstring& candidate) const {
    if (types_[i] != kFolder || paths_[i].empty()) return false;
    const std::size_t n = static_cast<std::size_t>(lengths_[i]);
    return candidate.size() >= n && candidate.compare(0, n, paths_[i], 0, n) == 0;
}

std::int32_t cMvtExcludedFiles::ISINEXCLUDEDFOLDER(const std::wstring& folder) const {
    const std::wstring candidate = UpperPath(ScanFolderPath(folder));
    for (std::size_t i = 0; i < paths_.size(); ++i)
        if (FolderEntryMatches(i, candidate)) return 1;
    return 0;
}

std::int32_t cMvtExcludedFiles::ISEXCLUDED(const std::wstring& path, std::int32_t objectType) const {
    const std::wstring candidate = UpperPath(objectType == kFile ? path : ScanFolderPath(path));
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (types_[i] == kFile && !paths_[i].empty() && candidate == paths_[i]) return 1;
        if (FolderEntryMatches(i, candidate)) return 1;
    }
    return 0;
}
