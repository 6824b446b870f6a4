// Files and folders that no run may touch, whatever the selection: the data
// folder, the Windows and program folders, the starter programs. Filled once
// at start-up, read by the scans.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

  private:
    bool FolderEntryMatches(std::size_t i, const std::wstring& candidate) const;
    std::vector<std::wstring> paths_;
    std::vector<std::int32_t> types_;
    std::vector<std::int32_t> lengths_;
};
