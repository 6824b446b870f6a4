/*
 * Keeps the excluded entries as parallel lists of upper-cased name, type and given length, plus
 * the file identities of the entries, and of file entries' folders, that could be opened when
 * added. Lookups compare names first: exact for file entries, leading characters for folder
 * entries. They then compare identities, walking a folder and its parents so that another spelling
 * of an excluded folder still matches. CLEAR empties every list together, keeping their indexes
 * aligned.
 */
#include "runs/ExcludedFiles.h"

#include "runs/ScanText.h"

namespace {

// The folder and each folder above it, up to the root, by name.
template <class Visit>
bool AnyFolderUpwards(const std::wstring& folder, Visit visit) {
    std::wstring p = StripTrailingBackslashes(folder);
    while (!p.empty()) {
        if (visit(p)) return true;
        const std::wstring up = StripTrailingBackslashes(FolderOf(p));
        // Stops once FolderOf no longer shortens the path, as at a root, so the walk always ends.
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
    folderIds_.clear();
    fileIds_.clear();
    holderIds_.clear();
}

void cMvtExcludedFiles::ADDEXCLUDED(const std::wstring& path, std::int32_t type) {
    paths_.push_back(UpperPath(path));
    types_.push_back(type);
    // The length kept is that of the path as given; FolderEntryMatches compares that many leading
    // characters.
    lengths_.push_back(static_cast<std::int32_t>(path.size()));
    // An empty entry names nothing, so it stands for no file either.
    platform::FileIdentity id;
    // An entry whose identity cannot be taken, such as one that does not exist yet, is matched by
    // name only.
    if (path.empty() || !platform::FileIdentityOf(path, id)) return;
    if (type == kFolder) {
        folderIds_.push_back(id);
    } else if (type == kFile) {
        fileIds_.push_back(id);
        // Recording the file entry's folder lets a walk open files only in folders that may hold
        // one.
        if (platform::FileIdentityOf(FolderOf(path), id)) holderIds_.push_back(id);
    }
}

// An empty folder entry would be a prefix of every path and exclude
// everything; it excludes nothing instead.
bool cMvtExcludedFiles::FolderEntryMatches(std::size_t i, const std::wstring& candidate) const {
    if (types_[i] != kFolder || paths_[i].empty()) return false;
    const std::size_t n = static_cast<std::size_t>(lengths_[i]);
    // Example: entry "C:\DATA\" (8 characters) matches "C:\DATA\" and "C:\DATA\X.TXT". A shorter
    // candidate such as "C:\DAT" fails the size test first.
    return candidate.size() >= n && candidate.compare(0, n, paths_[i], 0, n) == 0;
}

bool cMvtExcludedFiles::NameExcluded(const std::wstring& candidate, bool file) const {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        // File entries match only whole names, and only when a file is being asked about.
        if (file && types_[i] == kFile && !paths_[i].empty() && candidate == paths_[i]) return true;
        if (FolderEntryMatches(i, candidate)) return true;
    }
    return false;
}

bool cMvtExcludedFiles::FolderOrAboveIsEntry(const std::wstring& folder) const {
    // Without folder identities there is nothing to compare, so no folder is opened.
    if (folderIds_.empty()) return false;
    return AnyFolderUpwards(folder, [&](const std::wstring& p) { return platform::FileIsOneOf(p, folderIds_); });
}

std::int32_t cMvtExcludedFiles::ISINEXCLUDEDFOLDER(const std::wstring& folder) const {
    const std::wstring candidate = ScanFolderPath(folder);
    // file is false here, so file entries never exclude a folder.
    return NameExcluded(UpperPath(candidate), false) || FolderOrAboveIsEntry(candidate) ? 1 : 0;
}

std::int32_t cMvtExcludedFiles::ISEXCLUDED(const std::wstring& path, std::int32_t objectType) const {
    const bool file = objectType == kFile;
    // Folders go through ScanFolderPath so they compare as prefixes; file paths are used as given.
    const std::wstring candidate = file ? path : ScanFolderPath(path);
    if (NameExcluded(UpperPath(candidate), file)) return 1;
    if (file && platform::FileIsOneOf(candidate, fileIds_)) return 1;
    // The identity walk starts at a file's folder, or at the folder itself.
    return FolderOrAboveIsEntry(file ? FolderOf(candidate) : candidate) ? 1 : 0;
}

bool cMvtExcludedFiles::IsExcludedSubfolder(const std::wstring& folder) const {
    const std::wstring candidate = ScanFolderPath(folder);
    // Only this folder's own identity is compared, with no walk upwards.
    return NameExcluded(UpperPath(candidate), false) || platform::FileIsOneOf(candidate, folderIds_);
}

bool cMvtExcludedFiles::MayHoldExcludedFile(const std::wstring& folder) const {
    return platform::FileIsOneOf(folder, holderIds_);
}

bool cMvtExcludedFiles::IsExcludedFileIn(const std::wstring& path, bool mayHold) const {
    // Identities are compared only when mayHold is set, which spares opening every file.
    return NameExcluded(UpperPath(path), true) || (mayHold && platform::FileIsOneOf(path, fileIds_));
}

bool LiesInFolder(const std::wstring& path, std::int32_t objectType, const std::wstring& folder) {
    if (folder.empty()) return false;
    const std::wstring dir = ScanFolderPath(folder);
    const std::wstring candidate = objectType == cMvtExcludedFiles::kFile ? path : ScanFolderPath(path);
    if (StartsWithNoCase(candidate, dir)) return true;
    platform::FileIdentity target;
    // When the folder cannot be identified, the name test above decides alone.
    if (!platform::FileIdentityOf(dir, target)) return false;
    const platform::FileIdentity set[] = {target};
    return AnyFolderUpwards(objectType == cMvtExcludedFiles::kFile ? FolderOf(candidate) : candidate,
                            [&](const std::wstring& p) { return platform::FileIsOneOf(p, set); });
}
