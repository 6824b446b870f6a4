// Files and folders that no run may touch, whatever the selection: the data
// folder, the Windows and program folders, the starter programs. Filled once
// at start-up, read by the scans.
//
// A path may reach these by many names: another case, a second drive letter
// for the same folder, an 8.3 name, a link. Each entry therefore keeps what
// it is (its file identity, taken when it is added) beside its name, and a
// candidate is refused when its name or its identity, or that of a folder on
// its way, matches. The name alone decides only where nothing can be opened.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

class cMvtExcludedFiles {
  public:
    static constexpr std::int32_t kFile = 1;
    static constexpr std::int32_t kFolder = 2;  // a prefix: meant to end with "\"

    std::int32_t P_COUNT() const { return static_cast<std::int32_t>(paths_.size()); }
    std::int32_t P_LBOUND() const { return 0; }
    std::int32_t P_UBOUND() const { return P_COUNT() - 1; }

    void CLEAR();
    void ADDEXCLUDED(const std::wstring& path, std::int32_t type);
    // 1 when the folder, or a folder above it, is excluded by a folder entry.
    std::int32_t ISINEXCLUDEDFOLDER(const std::wstring& folder) const;
    // objectType: 1 file, 2 folder, 3 drive.
    std::int32_t ISEXCLUDED(const std::wstring& path, std::int32_t objectType) const;

    // For a walk that never follows links and has found the folder above
    // not excluded: whether this folder itself is excluded, by name or
    // identity, without opening the folders above it again.
    bool IsExcludedSubfolder(const std::wstring& folder) const;
    // Whether the folder holds a file entry under some name; only then need
    // its files be opened to compare their identity.
    bool MayHoldExcludedFile(const std::wstring& folder) const;
    // A file of a folder the walk reached: its name, and its identity when
    // the folder may hold an excluded file.
    bool IsExcludedFileIn(const std::wstring& path, bool mayHold) const;

  private:
    bool FolderEntryMatches(std::size_t i, const std::wstring& candidate) const;
    bool NameExcluded(const std::wstring& candidate, bool file) const;
    bool FolderOrAboveIsEntry(const std::wstring& folder) const;
    std::vector<std::wstring> paths_;
    std::vector<std::int32_t> types_;
    std::vector<std::int32_t> lengths_;
    // What the entries that could be opened are.
    std::vector<platform::FileIdentity> folderIds_, fileIds_;
    std::vector<platform::FileIdentity> holderIds_;  // the folders of file entries
};

// Whether a file (objectType 1) or folder lies in folder, or is it: by name
// under the file system's case rules, or by the identity of the folders on
// its way, so that another spelling of the folder does not slip past.
bool LiesInFolder(const std::wstring& path, std::int32_t objectType, const std::wstring& folder);
