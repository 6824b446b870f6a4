// The Win32 answers to the scans' questions. Drive roots, path roots and long
// forms come from the file-information object the caller hands in.
#pragma once
#include "runs/ScanSystem.h"

class cFileInfo;

// Forwards the path questions (long form, drive root, path root) to a file-information object and
// answers every other question with a direct Win32 call. It keeps no state but that pointer, so
// one instance can serve any number of scans.
class Win32ScanSystem final : public ScanSystem {
  public:
    // fileInfo may be null; then a default cFileInfo shared by all such instances is used. The
    // object is not owned, so one that is given must outlive this one.
    explicit Win32ScanSystem(const cFileInfo* fileInfo);

    std::wstring FullPath(const std::wstring& path) const override;
    std::wstring LongPath(const std::wstring& path) const override;
    bool IsDriveRoot(const std::wstring& path) const override;
    std::wstring PathRoot(const std::wstring& path) const override;
    std::optional<ScanFound> FindOne(const std::wstring& path) const override;
    std::optional<std::uint32_t> Attributes(const std::wstring& path) const override;
    bool CanListFolder(const std::wstring& folder) const override;
    bool ReadFileStart(const std::wstring& path, std::int64_t readFrom, std::size_t n, std::int64_t& size,
                       std::vector<std::uint8_t>& bytes) const override;
    std::uint32_t DriveType(const std::wstring& rootPath) const override;
    bool ClusterBytes(const std::wstring& rootPath, std::uint64_t& bytes) const override;
    bool FileSystemName(const std::wstring& rootPath, std::wstring& name) const override;
    std::optional<std::uint32_t> VolumeSerial(const std::wstring& rootPath) const override;
    void ShowText(void* dialog, int control, const std::wstring& text) const override;

  private:
    // The object handed in, or the shared default when none was; never a null reference.
    const cFileInfo& Info() const;
    const cFileInfo* fileInfo_;
};
