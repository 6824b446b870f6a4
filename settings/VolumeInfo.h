// A volume's label, file system, serial number, cluster size and space, as
// of the last successful query.
#pragma once
#include <cstdint>
#include <string>

class cVolumeInfo {
  public:
    std::wstring VolumeRoot() const { return root_; }      // with "\"
    std::wstring VolumeName() const { return label_; }
    std::wstring FileSystemName() const { return fs_; }    // upper case
    std::uint32_t VolumeSerial() const { return serial_; }
    std::uint32_t ClusterSize() const { return cluster_; }
    std::uint64_t FreeBytes() const { return free_; }      // available to the caller
    std::uint64_t TotalBytes() const { return total_; }

    // 0, or -1 with every value cleared.
    int QueryVolume(const std::wstring& path);

    // The drive or share part of the path, upper case, with one "\".
    static std::wstring RootOf(const std::wstring& path);

  private:
    void Clear();
    std::wstring root_, label_, fs_;
    std::uint32_t serial_ = 0, cluster_ = 0;
    std::uint64_t free_ = 0, total_ = 0;
};
