// Files through the seam. Failures carry Windows error numbers, the common
// language of every caller; the POSIX side maps errno onto them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

namespace winerr {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kHandleDiskFull = 39;
constexpr std::uint32_t kFileExists = 80;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kDiskFull = 112;
constexpr std::uint32_t kAlreadyExists = 183;
constexpr std::uint32_t kCantAccessFile = 1920;  // a link where a file was wanted
}  // namespace winerr

enum class Access { Read, Write, ReadWrite };
enum class Disposition { OpenExisting, CreateNew, CreateAlways, OpenAlways };

// Share modes as Windows knows them; the POSIX side has no mandatory locks.
enum Share : unsigned { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };

enum OpenFlag : unsigned {
    kFlagNone = 0,
    kFlagWriteThrough = 1,    // data reaches the disk before a write returns
    kFlagSequentialScan = 2,
    kFlagDeleteOnClose = 4,
    kFlagHidden = 8,
    kFlagNoFollow = 16,  // a link or junction is refused (kCantAccessFile), never followed
};

// Times in FILETIME units (100 ns since 1601-01-01 UTC); 0 means "not known".
struct FileTimes {
    std::uint64_t creation = 0, lastAccess = 0, lastWrite = 0;
};

// One open file; move-only, closed by its destructor.
class File {
  public:
    File() = default;
    ~File() { Close(); }
    File(File&& o) noexcept : h_(o.h_) { o.h_ = kNoHandle; }
    File& operator=(File&& o) noexcept {
        if (this != &o) { Close(); h_ = o.h_; o.h_ = kNoHandle; }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Returns false with err set when the file cannot be opened.
    bool Open(const std::wstring& path, Access access, Disposition disposition, unsigned share, unsigned flags,
              std::uint32_t& err);
    bool IsOpen() const { return h_ != kNoHandle; }
    void Close();

    // got/written tell how much moved even when the call fails.
    bool Read(void* buf, std::size_t n, std::size_t& got, std::uint32_t& err);
    bool Write(const void* buf, std::size_t n, std::size_t& written, std::uint32_t& err);
    bool Seek(std::uint64_t pos, std::uint32_t& err);
    bool SetEnd(std::uint32_t& err);  // ends the file at the current position
    bool Size(std::uint64_t& size, std::uint32_t& err) const;
    bool Flush(std::uint32_t& err);
    bool GetTimes(FileTimes& t, std::uint32_t& err) const;
    bool SetTimes(const FileTimes& t, std::uint32_t& err);  // 0 fields stay as they are

    // The HANDLE on Windows, the descriptor on POSIX.
    std::intptr_t NativeHandle() const { return h_; }

    // Borrows a handle that someone else owns; Detach hands it back unclosed.
    void Attach(std::intptr_t h) { Close(); h_ = h; }
    std::intptr_t Detach() { const std::intptr_t h = h_; h_ = kNoHandle; return h; }

    // Claims the disk space of the first size bytes now, so that a full disk
    // shows here rather than in a later write.
    bool Allocate(std::uint64_t size, std::uint32_t& err);

  private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t h_ = kNoHandle;
};

// Queries open existing files only: they never create one.
bool FileExists(const std::wstring& path);       // a file, not a folder
bool DirectoryExists(const std::wstring& path);
bool FileSize(const std::wstring& path, std::uint64_t& size, std::uint32_t& err);
// How many names (hard links) the file has. Overwriting one name destroys
// the content under every other.
bool FileLinkCount(const std::wstring& path, std::uint32_t& links, std::uint32_t& err);

// What a file or folder is, whatever name reaches it: the volume and the
// file's number on it (on POSIX the device and inode). Two names with the
// same identity are one file, through another case, a second drive letter,
// an 8.3 name or a link; links are followed.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
// False when nothing by that name can be opened.
bool FileIdentityOf(const std::wstring& path, FileIdentity& id);
// Whether what the name opens is one of these. The file number is compared
// first and the volume asked only when a number matches: asking the volume
// costs several times the open.
bool FileIsOneOf(const std::wstring& path, std::span<const FileIdentity> set);

bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& out, std::uint32_t& err);

// Written whole or not at all: a temporary file beside the target, flushed,
// then renamed over it. On failure the old file stays as it was.
bool WriteFileAtomic(const std::wstring& path, std::span<const std::uint8_t> data, std::uint32_t& err);

bool RemoveFile(const std::wstring& path, std::uint32_t& err);
// The files (not folders) in folder whose names start with prefix and go on
// in ASCII only; names, not paths.
std::vector<std::wstring> FileNamesStartingWith(const std::wstring& folder, const std::wstring& prefix);
// Removes a symbolic link or junction itself, file or folder, never what it
// points to; anything that is not such a link fails with kCantAccessFile.
bool RemoveLinkOnly(const std::wstring& path, std::uint32_t& err);
bool RenameReplacing(const std::wstring& from, const std::wstring& to, std::uint32_t& err);
// Gives a file a new name in the same volume, never in place of a file or
// folder of that name (kFileExists or kAlreadyExists, or kAccessDenied on
// some systems). throughToDisk: the rename is on the disk when it returns.
bool RenameNoReplace(const std::wstring& from, const std::wstring& to, bool throughToDisk, std::uint32_t& err);
bool CreateDirectories(const std::wstring& path, std::uint32_t& err);

// A fresh folder for tests and temporary work, under the system's temp folder.
std::wstring MakeTempDirectory(const std::wstring& prefix);
bool RemoveTree(const std::wstring& path);

// Whether the file carries the read-only mark (on POSIX: no write permission
// for anyone). Some systems let a privileged user write such files anyway.
bool HasReadOnlyAttribute(const std::wstring& path);

// The volume that holds path: bytes this user may still write, and its size.
bool VolumeSpace(const std::wstring& path, std::uint64_t& freeBytes, std::uint64_t& totalBytes, std::uint32_t& err);

// The allocation unit of the volume whose root is given.
bool VolumeClusterSize(const std::wstring& root, std::uint32_t& bytes, std::uint32_t& err);

// A new empty file in folder under a name the system makes unique, starting
// with prefix; name receives its full path.
bool MakeUniqueFile(const std::wstring& folder, const std::wstring& prefix, std::wstring& name, std::uint32_t& err);

// The system's text for one of its error numbers, with the number.
std::wstring SystemErrorText(std::uint32_t err);

// Path text as the system needs it; on Windows the identity.
std::string ToNativePath(const std::wstring& path);

}  // namespace platform
