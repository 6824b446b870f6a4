/*
 * Implements the file seam on POSIX. Every failing call reports through Fail or MapErrno, which
 * map errno onto the Windows numbers of winerr; paths go through ToNativePath, which turns
 * backslashes into slashes and encodes UTF-8. File keeps the descriptor in h_, and times cross the
 * seam in FILETIME units through ToFileTime and FromFileTime. Renames are followed by
 * SyncFolderOf, which flushes the folder entry to disk.
 */
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace platform {

namespace {

constexpr std::uint64_t kEpochDelta = 116444736000000000ull;  // 1601 to 1970 in 100 ns

// Several errno values fold into one Windows number; errno 0 yields kInvalidHandle.
std::uint32_t MapErrno(int e) {
    switch (e) {
        case 0: return winerr::kInvalidHandle;
        case ENOENT: return winerr::kFileNotFound;
        case ENOTDIR: return winerr::kPathNotFound;
        case EACCES: case EPERM: case EISDIR: case EROFS: return winerr::kAccessDenied;
        case EBUSY: case ETXTBSY: return winerr::kSharingViolation;
        case EEXIST: return winerr::kFileExists;
        // Quota exhaustion and an over-large file both read as a full disk.
        case ENOSPC: case EDQUOT: case EFBIG: return winerr::kDiskFull;
        case EBADF: return winerr::kInvalidHandle;
        default: return 31;  // a device fault, as Windows says
    }
}

bool Fail(std::uint32_t& err) {
    err = MapErrno(errno);
    return false;
}

// Seconds become 100 ns units and the 1601-to-1970 offset is added; the Unix epoch itself becomes
// kEpochDelta.
std::uint64_t ToFileTime(const timespec& ts) {
    return static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull + static_cast<std::uint64_t>(ts.tv_nsec) / 100 +
           kEpochDelta;
}

timespec FromFileTime(std::uint64_t v) {
    timespec ts{};
    // 0 means not known in FileTimes; UTIME_OMIT tells futimens to leave that time as it is.
    if (v == 0) { ts.tv_nsec = UTIME_OMIT; return ts; }
    const std::uint64_t unix100 = v - kEpochDelta;
    ts.tv_sec = static_cast<time_t>(unix100 / 10000000ull);
    ts.tv_nsec = static_cast<long>((unix100 % 10000000ull) * 100);
    return ts;
}

}  // namespace

std::wstring SystemErrorText(std::uint32_t err) { return L"(" + std::to_wstring(err) + L")"; }

// Each wchar_t is encoded as one code point: below 0x80 one byte, below 0x800 two, below 0x10000
// three, else four; U+00E9 becomes 0xC3 0xA9.
std::string ToNativePath(const std::wstring& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(path[i]);
        // Forward slashes only: tests write Windows-style separators too.
        if (c == L'\\') c = '/';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The share argument is ignored, and kFlagSequentialScan and kFlagHidden have no effect here.
bool File::Open(const std::wstring& path, Access access, Disposition disposition, unsigned, unsigned flags,
                std::uint32_t& err) {
    // Any descriptor already held is closed first, so a failed open leaves the File closed.
    Close();
    int of = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    switch (disposition) {
        case Disposition::OpenExisting: break;
        case Disposition::CreateNew: of |= O_CREAT | O_EXCL; break;
        case Disposition::CreateAlways: of |= O_CREAT | O_TRUNC; break;
        case Disposition::OpenAlways: of |= O_CREAT; break;
    }
    // O_DSYNC makes each write return only after its data reaches the disk.
    if (flags & kFlagWriteThrough) of |= O_DSYNC;
    if (flags & kFlagNoFollow) of |= O_NOFOLLOW;
    const std::string native = ToNativePath(path);
    // 0644 applies only when the file is created and is narrowed by the umask; O_CLOEXEC keeps the
    // descriptor out of started programs.
    const int fd = ::open(native.c_str(), of | O_CLOEXEC, 0644);
    // O_NOFOLLOW makes a link in the last component fail with ELOOP, reported as kCantAccessFile.
    if (fd < 0 && errno == ELOOP && (flags & kFlagNoFollow)) {
        err = winerr::kCantAccessFile;
        return false;
    }
    if (fd < 0) return Fail(err);
    struct stat st{};
    // A folder can be opened read-only on POSIX, so it is closed again and refused with
    // kAccessDenied.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        err = winerr::kAccessDenied;
        return false;
    }
    // The name is removed at once; the open descriptor keeps the content reachable until Close.
    if (flags & kFlagDeleteOnClose) ::unlink(native.c_str());
    h_ = fd;
    err = 0;
    return true;
}

void File::Close() {
    if (h_ != kNoHandle) {
        ::close(static_cast<int>(h_));
        h_ = kNoHandle;
    }
}

bool File::Read(void* buf, std::size_t n, std::size_t& got, std::uint32_t& err) {
    got = 0;
    auto* p = static_cast<std::uint8_t*>(buf);
    // Loops until n bytes or end of file; EINTR retries, and an early end returns true with got
    // below n.
    while (got < n) {
        const ssize_t r = ::read(static_cast<int>(h_), p + got, n - got);
        if (r < 0) { if (errno == EINTR) continue; return Fail(err); }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool File::Write(const void* buf, std::size_t n, std::size_t& written, std::uint32_t& err) {
    written = 0;
    auto* p = static_cast<const std::uint8_t*>(buf);
    while (written < n) {
        const ssize_t r = ::write(static_cast<int>(h_), p + written, n - written);
        if (r < 0) { if (errno == EINTR) continue; return Fail(err); }
        // A write that moves nothing would loop forever, so it counts as a full disk.
        if (r == 0) { err = winerr::kDiskFull; return false; }
        written += static_cast<std::size_t>(r);
    }
    return true;
}

bool File::Seek(std::uint64_t pos, std::uint32_t& err) {
    return ::lseek(static_cast<int>(h_), static_cast<off_t>(pos), SEEK_SET) >= 0 ? true : Fail(err);
}

bool File::SetEnd(std::uint32_t& err) {
    // The current position is read with SEEK_CUR and the file is cut there with ftruncate.
    const off_t pos = ::lseek(static_cast<int>(h_), 0, SEEK_CUR);
    if (pos < 0) return Fail(err);
    return ::ftruncate(static_cast<int>(h_), pos) == 0 ? true : Fail(err);
}

bool File::Size(std::uint64_t& size, std::uint32_t& err) const {
    struct stat st{};
    if (::fstat(static_cast<int>(h_), &st) != 0) { err = MapErrno(errno); return false; }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool File::Flush(std::uint32_t& err) { return ::fsync(static_cast<int>(h_)) == 0 ? true : Fail(err); }

bool File::GetTimes(FileTimes& t, std::uint32_t& err) const {
    struct stat st{};
    if (::fstat(static_cast<int>(h_), &st) != 0) { err = MapErrno(errno); return false; }
    // No settable creation time here: the last-write time stands in for it.
    t = {ToFileTime(st.st_mtim), ToFileTime(st.st_atim), ToFileTime(st.st_mtim)};
    return true;
}

bool File::SetTimes(const FileTimes& t, std::uint32_t& err) {
    // Creation cannot be set, so when lastWrite is 0 the creation time is written as the
    // last-write time; with both 0 the write time is left as it is.
    const timespec ts[2] = {FromFileTime(t.lastAccess), FromFileTime(t.lastWrite ? t.lastWrite : t.creation)};
    return ::futimens(static_cast<int>(h_), ts) == 0 ? true : Fail(err);
}

bool File::Allocate(std::uint64_t size, std::uint32_t& err) {
    // posix_fallocate returns its error number instead of setting errno, hence MapErrno(rc) rather
    // than Fail.
    const int rc = ::posix_fallocate(static_cast<int>(h_), 0, static_cast<off_t>(size));
    if (rc == 0) return true;
    err = MapErrno(rc);
    return false;
}

bool HasReadOnlyAttribute(const std::wstring& path) {
    struct stat st{};
    // stat follows links, so this asks about the target; any write bit for owner, group or others
    // makes the file count as writable.
    return ::stat(ToNativePath(path).c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool VolumeSpace(const std::wstring& path, std::uint64_t& freeBytes, std::uint64_t& totalBytes, std::uint32_t& err) {
    struct statvfs sv{};
    if (::statvfs(ToNativePath(path).c_str(), &sv) != 0) return Fail(err);
    // f_bavail counts the blocks an unprivileged user may still use, in units of f_frsize.
    freeBytes = static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
    totalBytes = static_cast<std::uint64_t>(sv.f_blocks) * sv.f_frsize;
    return true;
}

bool VolumeClusterSize(const std::wstring& root, std::uint32_t& bytes, std::uint32_t& err) {
    struct statvfs sv{};
    if (::statvfs(ToNativePath(root).c_str(), &sv) != 0) return Fail(err);
    bytes = static_cast<std::uint32_t>(sv.f_frsize);
    return true;
}

bool MakeUniqueFile(const std::wstring& folder, const std::wstring& prefix, std::wstring& name, std::uint32_t& err) {
    std::string tmpl = ToNativePath(folder) + "/" + ToNativePath(prefix) + "XXXXXX";
    // mkstemp replaces the six X with a unique suffix and creates the file, which is closed again
    // empty.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Fail(err);
    ::close(fd);
    // Back to the caller's separators: only the ASCII suffix is new.
    name = folder + L"/" + prefix + std::wstring(tmpl.end() - 6, tmpl.end());
    return true;
}

bool FileExists(const std::wstring& path) {
    struct stat st{};
    // stat follows links: a link to a file counts as a file.
    return ::stat(ToNativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::wstring& path) {
    struct stat st{};
    return ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSize(const std::wstring& path, std::uint64_t& size, std::uint32_t& err) {
    struct stat st{};
    if (::stat(ToNativePath(path).c_str(), &st) != 0) return Fail(err);
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool RemoveFile(const std::wstring& path, std::uint32_t& err) {
    return ::unlink(ToNativePath(path).c_str()) == 0 ? true : Fail(err);
}

std::vector<std::wstring> FileNamesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    std::vector<std::wstring> out;
    const std::string dir = ToNativePath(folder), start = ToNativePath(prefix);
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The prefix is compared as UTF-8 bytes; lstat keeps links, folders and other kinds out,
        // and a name whose tail after the prefix has a non-ASCII byte is skipped.
        if (name.compare(0, start.size(), start) != 0) continue;
        struct stat st{};
        if (lstat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The returned name reuses the caller's prefix and widens the ASCII tail byte by byte.
        std::wstring wide = prefix;
        bool ascii = true;
        for (std::size_t i = start.size(); i < name.size(); ++i) {
            ascii = ascii && static_cast<unsigned char>(name[i]) < 0x80;
            wide += static_cast<wchar_t>(name[i]);
        }
        if (ascii) out.push_back(wide);
    }
    closedir(d);
    return out;
}

bool FileLinkCount(const std::wstring& path, std::uint32_t& links, std::uint32_t& err) {
    struct stat st{};
    // lstat gives a link its own count, not its target's.
    if (lstat(ToNativePath(path).c_str(), &st) != 0) return Fail(err);
    links = static_cast<std::uint32_t>(st.st_nlink);
    return true;
}

bool FileIdentityOf(const std::wstring& path, FileIdentity& id) {
    struct stat st {};
    // An empty path fails at once; stat follows links, so a link has its target's identity.
    if (path.empty() || ::stat(ToNativePath(path).c_str(), &st) != 0) return false;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool FileIsOneOf(const std::wstring& path, std::span<const FileIdentity> set) {
    FileIdentity id;
    // An empty set returns false without touching the disk; otherwise each entry is compared on
    // both fields at once.
    if (set.empty() || !FileIdentityOf(path, id)) return false;
    for (const FileIdentity& e : set)
        if (e == id) return true;
    return false;
}

bool RemoveLinkOnly(const std::wstring& path, std::uint32_t& err) {
    std::string p = ToNativePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return Fail(err);
    if (!S_ISLNK(st.st_mode)) {
        err = winerr::kCantAccessFile;
        return false;
    }
    return ::unlink(p.c_str()) == 0 ? true : Fail(err);
}

namespace {

// A rename reaches the disk with its folder.
void SyncFolderOf(const std::string& path) {
    std::string dir = path;
    const auto cut = dir.find_last_of('/');
    // /a/b gives /a, /a gives /, and a bare name gives the current folder; failures to open or
    // sync are ignored.
    dir = cut == std::string::npos ? "." : cut == 0 ? "/" : dir.substr(0, cut);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) { ::fsync(fd); ::close(fd); }
}

}  // namespace

bool RenameReplacing(const std::wstring& from, const std::wstring& to, std::uint32_t& err) {
    // rename replaces an existing target in one step; the target's folder is then synced.
    if (::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) != 0) return Fail(err);
    SyncFolderOf(ToNativePath(to));
    return true;
}

bool RenameNoReplace(const std::wstring& from, const std::wstring& to, bool throughToDisk, std::uint32_t& err) {
    const std::string a = ToNativePath(from), b = ToNativePath(to);
    bool renamed = false;
#ifdef RENAME_NOREPLACE
    // renameat2 fails with EEXIST when the target exists; EINVAL or ENOSYS means the flag is not
    // supported here, which falls through to the link path.
    renamed = ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0;
    if (!renamed && errno != EINVAL && errno != ENOSYS) return Fail(err);
#endif
    // Where the file system cannot refuse in the rename itself, a second
    // link refuses an existing name just as well.
    if (!renamed) {
        // link fails with EEXIST on an existing target, giving kFileExists; on success the old
        // name is dropped.
        if (::link(a.c_str(), b.c_str()) != 0) return Fail(err);
        ::unlink(a.c_str());
    }
    if (throughToDisk) SyncFolderOf(b);
    return true;
}

bool CreateDirectories(const std::wstring& path, std::uint32_t& err) {
    const std::string native = ToNativePath(path);
    std::string part;
    // mkdir runs on every prefix ending before a slash, skipping a leading one, then on the whole
    // path; a/b/c makes a, a/b and a/b/c. EEXIST counts as done.
    for (std::size_t i = 0; i <= native.size(); ++i) {
        if (i == native.size() || (native[i] == '/' && i > 0)) {
            part = native.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return Fail(err);
        }
    }
    return true;
}

std::wstring MakeTempDirectory(const std::wstring& prefix) {
    // TMPDIR is used when set and not empty, else /tmp; on failure the result is empty.
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + ToNativePath(prefix) + "XXXXXX";
    if (!::mkdtemp(tmpl.data())) return {};
    return std::wstring(tmpl.begin(), tmpl.end());  // mkdtemp names are ASCII
}

// Depth first: children are removed before their folder and failures among them are ignored; only
// the final rmdir decides the result, so anything left behind makes it false.
static bool RemoveTreeNative(const std::string& native) {
    if (DIR* d = ::opendir(native.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = native + "/" + name;
            struct stat st{};
            // Links are removed, never followed.
            if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTreeNative(full);
            else
                ::unlink(full.c_str());
        }
        ::closedir(d);
    }
    return ::rmdir(native.c_str()) == 0;
}

bool RemoveTree(const std::wstring& path) { return RemoveTreeNative(ToNativePath(path)); }

}  // namespace platform
