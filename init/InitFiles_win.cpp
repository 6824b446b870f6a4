// init's small file routines: each says the file error that init's log
// and messages describe beside how it ended.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "init/InitWin.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "platform/Utf16.h"

using init::FileDone;
using init::FileErrorOf;
using init::FileFailed;

namespace {

FileResult SystemFailed(std::uint32_t err, const std::wstring& path) {
    return FileFailed(FileErrorOf(err), platform::SystemError(err), path);
}

}  // namespace

FileResult EnsureFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return FileDone();
    const DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) {
        // A file of that name cannot hold what goes into the folder.
        if (platform::DirectoryExists(path)) return FileDone(init::kErrExists);
        return FileFailed(init::kErrAccess, platform::SystemError(err), path);
    }
    return SystemFailed(err, path);
}

std::int32_t FileSizeOf(const std::wstring& path) {
    if (path.empty() || !platform::FileExists(path)) return 0;
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    if (!platform::FileSize(path, size, err) || size >= 0x100000000ull) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

WipedBytes::~WipedBytes() { platform::SecureWipe(bytes.data(), bytes.capacity()); }

FileResult ReadBoundedFile(const std::wstring& path, std::size_t limit, WipedBytes& out) {
    platform::SecureWipe(out.bytes.data(), out.bytes.capacity());
    out.bytes.clear();
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t size = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead,
                platform::kFlagSequentialScan, err) ||
        !f.Size(size, err))
        return SystemFailed(err, path);
    if (size > limit) return FileFailed(init::kErrTooLong, {}, path);
    // One byte more than the size: a file that grew since is seen, and the
    // buffer is never moved (a move would leave a copy unwiped).
    out.bytes.assign(static_cast<std::size_t>(size) + 1, 0);
    std::size_t got = 0;
    for (std::size_t n = 1; n != 0 && got < out.bytes.size();) {
        if (!f.Read(out.bytes.data() + got, out.bytes.size() - got, n, err)) {
            platform::SecureWipe(out.bytes.data(), got);
            out.bytes.clear();
            return SystemFailed(err, path);
        }
        got += n;
    }
    if (got > size) {
        // It grew while it was read: no whole file was seen.
        platform::SecureWipe(out.bytes.data(), got);
        out.bytes.clear();
        return FileFailed(got > limit ? init::kErrTooLong : init::kErrIllegalCall, {}, path);
    }
    out.bytes.resize(got);
    return FileDone();
}

FileResult CopyFileIfAbsent(const std::wstring& source, const std::wstring& target, std::size_t limit) {
    if (platform::FileExists(target)) return {platform::Outcome::Refused(0, target), init::kErrExists};
    WipedBytes bytes;
    if (FileResult read = ReadBoundedFile(source, limit, bytes); !read.Ok()) return read;
    std::uint32_t err = 0;
    return platform::WriteFileAtomic(target, bytes.bytes, err) ? FileDone() : SystemFailed(err, target);
}

FileResult WriteTextFile(const std::wstring& path, const std::wstring& text) {
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t size = 0;
    if (!f.Open(path, platform::Access::Write, platform::Disposition::OpenAlways, platform::kShareRead,
                platform::kFlagNone, err) ||
        !f.Size(size, err) || !f.Seek(size, err))
        return SystemFailed(err, path);
    const std::vector<std::uint8_t> bytes = platform::WideToUtf16Le(text + L"\r\n");
    std::size_t written = 0;
    if (!f.Write(bytes.data(), bytes.size(), written, err) || written != bytes.size())
        return err ? SystemFailed(err, path) : FileFailed(init::kErrInternal, {}, path);
    return f.Flush(err) ? FileDone() : SystemFailed(err, path);
}

namespace {

std::atomic_flag gListing = ATOMIC_FLAG_INIT;

class ListingLock {
  public:
    ListingLock() {
        while (gListing.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ListingLock() { gListing.clear(std::memory_order_release); }
};

bool IsDots(const wchar_t* name) { return !wcscmp(name, L".") || !wcscmp(name, L".."); }

// The file error of a listing that failed; never none, which would read
// as no error.
FileResult ListingFailed(DWORD e, const std::wstring& folder) {
    return FileFailed(init::FileError(std::max(1, FileErrorOf(e).number)), platform::SystemError(e), folder);
}

// A listing that stops before its end is no listing: what it found is
// dropped, and the failure says the file error of its reason.
FileResult PartWay(const std::wstring& folder, std::vector<std::wstring>& found) {
    const DWORD e = GetLastError();
    if (e == ERROR_NO_MORE_FILES) return FileDone();
    found.clear();
    return ListingFailed(e, folder);
}

}  // namespace

FileResult ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& names) {
    ListingLock lock;
    names.clear();
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW((WithOneBackslash(folder) + L"*").c_str(), &fd));
    if (!find) return FileFailed(init::kErrAccess, platform::SystemError(GetLastError()), folder);
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // A junction or link could lead anywhere, even back into the archive.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (IsDots(fd.cFileName)) continue;
        names.push_back(LowerPath(fd.cFileName));
    } while (FindNextFileW(find.get(), &fd));
    return PartWay(folder, names);
}

FileResult ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files,
                           std::vector<std::wstring>* subfolders) {
    files.clear();
    if (subfolders) subfolders->clear();
    if (!platform::DirectoryExists(folder)) return FileDone();
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW((WithOneBackslash(folder) + L"*").c_str(), &fd));
    if (!find) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return FileDone();
        return ListingFailed(e, folder);
    }
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (subfolders && !IsDots(fd.cFileName)) subfolders->push_back(fd.cFileName);
            continue;
        }
        files.push_back(fd.cFileName);
    } while (FindNextFileW(find.get(), &fd));
    FileResult listed = PartWay(folder, files);
    if (!listed.Ok() && subfolders) subfolders->clear();
    return listed;
}

platform::LocalDateTime LocalNow() { return platform::LocalDateAndTime(); }

