// What the selection scans ask of the operating system. The Win32 answers
// ship; tests of the scan rules may answer from a table of their own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File attribute bits as Windows reports them.
namespace scanattr {
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kSystem = 0x4;
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kReparsePoint = 0x400;
}  // namespace scanattr

// Drive types as GetDriveTypeW reports them.
namespace scandrive {
constexpr std::uint32_t kUnknown = 0;
constexpr std::uint32_t kNoRootDir = 1;
constexpr std::uint32_t kRemovable = 2;
constexpr std::uint32_t kFixed = 3;
constexpr std::uint32_t kRemote = 4;
constexpr std::uint32_t kCdRom = 5;
}  // namespace scandrive

// One directory entry as a search reports it.
struct ScanFound {
    std::uint32_t attributes = 0;
    std::int64_t size = 0;
    std::uint32_t reparseTag = 0;  // 0 when the system does not say
};

// A reparse point that stands for another path: a symbolic link, a junction,
// or one whose kind the system does not report. Placeholders of cloud
// storage and the like are not links.
bool IsLinkEntry(const ScanFound& found);

class ScanSystem {
  public:
    virtual ~ScanSystem() = default;

    // The path made full: relative parts resolved against the current
    // folder, "." and ".." removed, the system's own normalisation applied.
    // Empty when the system cannot make it full.
    virtual std::wstring FullPath(const std::wstring& path) const = 0;
    // The long form of an existing path; the path itself when there is none.
    virtual std::wstring LongPath(const std::wstring& path) const = 0;
    virtual bool IsDriveRoot(const std::wstring& path) const = 0;
    // "\\SERVER\SHARE" of a network path, "X:" of a drive path.
    virtual std::wstring PathRoot(const std::wstring& path) const = 0;

    // A search for exactly this name (FindFirstFileW).
    virtual std::optional<ScanFound> FindOne(const std::wstring& path) const = 0;
    // The attributes of a name (GetFileAttributesW); nothing when the read fails.
    virtual std::optional<std::uint32_t> Attributes(const std::wstring& path) const = 0;
    // The folder's entries can be listed; an empty folder, even a drive root
    // without any entry, counts as listable.
    virtual bool CanListFolder(const std::wstring& folder) const = 0;

    // Opens the file for reading without sharing and reads its size, then,
    // when the size is at least readFrom, its first n bytes (fewer when the
    // read comes up short). False when the file cannot be opened, its size
    // cannot be read, or the read fails.
    virtual bool ReadFileStart(const std::wstring& path, std::int64_t readFrom, std::size_t n, std::int64_t& size,
                               std::vector<std::uint8_t>& bytes) const = 0;

    // Of a root with "\".
    virtual std::uint32_t DriveType(const std::wstring& rootPath) const = 0;
    virtual bool ClusterBytes(const std::wstring& rootPath, std::uint64_t& bytes) const = 0;
    virtual bool FileSystemName(const std::wstring& rootPath, std::wstring& name) const = 0;
    // The serial number of the volume in the drive; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> VolumeSerial(const std::wstring&) const { return std::nullopt; }

    // Progress: writes a text into a control of the dialog.
    virtual void ShowText(void* dialog, int control, const std::wstring& text) const = 0;
};

// The Win32 answers (Windows build only).
const ScanSystem& SystemScanSystem();
