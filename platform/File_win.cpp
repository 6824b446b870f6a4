/*
 * Implements the platform file layer on Win32. A File keeps its kernel handle as an integer in h_:
 * Open fills it and Close releases it, and Read, Write, Seek, SetEnd, Size, Flush, the time calls
 * and Allocate all act on that one handle, so Open must succeed before any of them. Failing calls
 * report through an out-parameter err, and most of them fill it with Fail. Free functions answer
 * path questions (existence, size, link count, identity), list, rename and remove files and
 * folders, create directories and convert a wide path to UTF-8.
 */
#include "platform/File.h"

#include <windows.h>

#include <utility>

#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"

namespace platform {

namespace {

// Turns the integer kept in h_ back into the HANDLE that the Win32 calls take.
HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Joins the two 32-bit halves into one 64-bit count, with the high half shifted up. ToFileTime
// splits it the same way, so the two round-trip.
std::uint64_t FromFileTime(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME ToFileTime(std::uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

// Records the last Win32 error and returns false, so a caller can write return Fail(err). A zero
// from GetLastError is replaced by kInvalidHandle, so a failure never reports err as 0.
bool Fail(std::uint32_t& err) {
    err = GetLastError();
    if (err == 0) err = winerr::kInvalidHandle;
    return false;
}

}  // namespace

bool File::Open(const std::wstring& path, Access access, Disposition disposition, unsigned share, unsigned flags,
                std::uint32_t& err) {
    // Any handle already held is released first. A failed Open therefore leaves the File closed
    // rather than still holding the old file.
    Close();
    // Maps the portable Access, share bits and Disposition onto Win32 values. An Access other than
    // Read or Write asks for both rights, and a Disposition not named here falls to OPEN_ALWAYS.
    DWORD acc = access == Access::Read ? GENERIC_READ : access == Access::Write ? GENERIC_WRITE
                                                                                 : GENERIC_READ | GENERIC_WRITE;
    DWORD sh = ((share & kShareRead) ? FILE_SHARE_READ : 0) | ((share & kShareWrite) ? FILE_SHARE_WRITE : 0) |
               ((share & kShareDelete) ? FILE_SHARE_DELETE : 0);
    DWORD disp = disposition == Disposition::OpenExisting ? OPEN_EXISTING
                 : disposition == Disposition::CreateNew  ? CREATE_NEW
                 : disposition == Disposition::CreateAlways ? CREATE_ALWAYS
                                                            : OPEN_ALWAYS;
    // Hidden replaces the normal attribute, and the other flags add FILE_FLAG bits. With
    // kFlagNoFollow the open takes a reparse point itself rather than its target.
    DWORD attr = (flags & kFlagHidden) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    if (flags & kFlagWriteThrough) attr |= FILE_FLAG_WRITE_THROUGH;
    if (flags & kFlagSequentialScan) attr |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (flags & kFlagDeleteOnClose) attr |= FILE_FLAG_DELETE_ON_CLOSE;
    if (flags & kFlagNoFollow) attr |= FILE_FLAG_OPEN_REPARSE_POINT;
    // The guard closes the new handle on every early return below.
    UniqueHandle h(CreateFileW(path.c_str(), acc, sh, nullptr, disp, attr, nullptr));
    if (!h) return Fail(err);
    // A no-follow open that still lands on a reparse point is refused with kCantAccessFile. A
    // failed information query is refused the same way, and the guard closes the handle.
    if (flags & kFlagNoFollow) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            err = winerr::kCantAccessFile;
            return false;
        }
    }
    // Only now does the File take ownership: release hands the handle over, so the guard no longer
    // closes it.
    h_ = reinterpret_cast<std::intptr_t>(h.release());
    err = 0;
    return true;
}

// The portable header keeps the handle as a number; the kernel handle's
// owner closes it (kNoHandle is INVALID_HANDLE_VALUE: nothing to close).
void File::Close() { const UniqueHandle closing(H(std::exchange(h_, kNoHandle))); }

bool File::Read(void* buf, std::size_t n, std::size_t& got, std::uint32_t& err) {
    got = 0;
    auto* p = static_cast<std::uint8_t*>(buf);
    while (got < n) {
        // ReadFile counts bytes in a DWORD, so each request is capped at 0x40000000 bytes. For
        // example, n = 0x90000000 takes three calls: 0x40000000, 0x40000000 and then 0x10000000.
        const DWORD chunk = static_cast<DWORD>(n - got > 0x40000000 ? 0x40000000 : n - got);
        DWORD read = 0;
        if (!ReadFile(H(h_), p + got, chunk, &read, nullptr)) return Fail(err);
        // A zero-byte read is end of file, not an error. The loop stops and returns true, and got
        // below n tells the caller the file ended early.
        if (read == 0) break;
        got += read;
    }
    return true;
}

bool File::Write(const void* buf, std::size_t n, std::size_t& written, std::uint32_t& err) {
    written = 0;
    auto* p = static_cast<const std::uint8_t*>(buf);
    while (written < n) {
        const DWORD chunk = static_cast<DWORD>(n - written > 0x40000000 ? 0x40000000 : n - written);
        DWORD done = 0;
        if (!WriteFile(H(h_), p + written, chunk, &done, nullptr)) return Fail(err);
        // A write that succeeds yet moves no bytes would repeat forever, so it is reported as
        // kDiskFull.
        if (done == 0) { err = winerr::kDiskFull; return false; }
        written += done;
    }
    return true;
}

// The position is absolute from the file's start. SetEnd cuts or extends the file at the current
// position, so Seek followed by SetEnd sets the size.
bool File::Seek(std::uint64_t pos, std::uint32_t& err) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(pos);
    return SetFilePointerEx(H(h_), li, nullptr, FILE_BEGIN) ? true : Fail(err);
}

bool File::SetEnd(std::uint32_t& err) { return SetEndOfFile(H(h_)) ? true : Fail(err); }

bool File::Size(std::uint64_t& size, std::uint32_t& err) const {
    LARGE_INTEGER li;
    // Unlike the members that use Fail, this copies GetLastError as it is.
    if (!GetFileSizeEx(H(h_), &li)) {
        err = GetLastError();
        return false;
    }
    size = static_cast<std::uint64_t>(li.QuadPart);
    return true;
}

bool File::Flush(std::uint32_t& err) { return FlushFileBuffers(H(h_)) ? true : Fail(err); }

// Gives creation, last access and last write times as raw 64-bit FILETIME counts.
bool File::GetTimes(FileTimes& t, std::uint32_t& err) const {
    FILETIME c, a, w;
    if (!GetFileTime(H(h_), &c, &a, &w)) {
        err = GetLastError();
        return false;
    }
    t = {FromFileTime(c), FromFileTime(a), FromFileTime(w)};
    return true;
}

bool File::SetTimes(const FileTimes& t, std::uint32_t& err) {
    FILETIME c = ToFileTime(t.creation), a = ToFileTime(t.lastAccess), w = ToFileTime(t.lastWrite);
    // A zero field leaves that time unchanged, because a null pointer tells SetFileTime to skip
    // it.
    if (!SetFileTime(H(h_), t.creation ? &c : nullptr, t.lastAccess ? &a : nullptr, t.lastWrite ? &w : nullptr))
        return Fail(err);
    return true;
}

// Reserves size bytes of disk space for the file without moving its end of file.
bool File::Allocate(std::uint64_t size, std::uint32_t& err) {
    FILE_ALLOCATION_INFO info;
    info.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(H(h_), FileAllocationInfo, &info, sizeof(info)) ? true : Fail(err);
}

bool HasReadOnlyAttribute(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // False both when the attribute is absent and when the path can't be queried.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool VolumeSpace(const std::wstring& path, std::uint64_t& freeBytes, std::uint64_t& totalBytes, std::uint32_t& err) {
    ULARGE_INTEGER avail, total, totalFree;
    if (!GetDiskFreeSpaceExW(path.c_str(), &avail, &total, &totalFree)) return Fail(err);
    // freeBytes is the space available to the calling user, which can be less than the volume's
    // total free space when quotas apply.
    freeBytes = avail.QuadPart;
    totalBytes = total.QuadPart;
    return true;
}

bool VolumeClusterSize(const std::wstring& root, std::uint32_t& bytes, std::uint32_t& err) {
    ULARGE_INTEGER avail, total, totalFree;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    DWORD serial = 0, maxName = 0, fsFlags = 0;
    if (!GetDiskFreeSpaceExW(root.c_str(), &avail, &total, &totalFree) ||
        !GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) ||
        !GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, &maxName, &fsFlags, nullptr, 0))
        return Fail(err);
    // The cluster size is sectors per cluster times bytes per sector: 8 sectors of 512 bytes give
    // 4096. If any of the three volume queries fails, the whole call fails.
    bytes = sectorsPerCluster * bytesPerSector;
    return true;
}

bool MakeUniqueFile(const std::wstring& folder, const std::wstring& prefix, std::wstring& name, std::uint32_t& err) {
    wchar_t buf[MAX_PATH + 1];
    // With 0 as the unique number, GetTempFileNameW also creates the empty file, so the returned
    // name is already taken on disk.
    if (!GetTempFileNameW(folder.c_str(), prefix.c_str(), 0, buf)) return Fail(err);
    name = buf;
    return true;
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    // A path that can't be queried counts as neither a file nor a folder.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSize(const std::wstring& path, std::uint64_t& size, std::uint32_t& err) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    // Reads the size from the directory attributes without opening the file, joining the high and
    // low halves.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return Fail(err);
    size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    return true;
}

bool FileLinkCount(const std::wstring& path, std::uint32_t& links, std::uint32_t& err) {
    // Attributes only: a file that others hold open still answers. The link
    // itself, never what a symbolic link points to.
    const UniqueHandle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return Fail(err);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return Fail(err);
    // nNumberOfLinks counts hard links, so 1 means this name is the file's only one.
    links = info.nNumberOfLinks;
    return true;
}

namespace {

// No access asked: a file others hold open without sharing still answers.
// A drive needs its root's backslash, a folder none.
platform::UniqueHandle OpenForIdentity(const std::wstring& path) {
    std::wstring p = StripTrailingBackslashes(path);
    if (!p.empty() && p.back() == L':') p += L'\\';
    if (p.empty()) return platform::UniqueHandle();
    // Backup semantics lets a folder be opened as well as a file.
    return platform::UniqueHandle(CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A file is identified by its volume serial together with its 64-bit file index, whose high half
// is shifted above the low.
bool WholeIdentity(HANDLE h, FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// The file number alone, without the volume query (FileInternalInformation).
bool FileNumber(HANDLE h, std::uint64_t& index) {
    struct IoStatus {
        void* status;
        ULONG_PTR information;
    };
    using Query = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
    // The entry point is looked up once and kept in a static. Where it is missing, FileNumber
    // answers false and callers fall back to the full query.
    static const Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (!query) return false;
    IoStatus io{};
    LARGE_INTEGER number{};
    // A negative status is a failure; on success, number receives the file's index.
    if (query(h, &io, &number, sizeof(number), 6) < 0) return false;
    index = static_cast<std::uint64_t>(number.QuadPart);
    return true;
}

}  // namespace

// False when the path can't be opened or queried; id is then left as it was.
bool FileIdentityOf(const std::wstring& path, FileIdentity& id) {
    const platform::UniqueHandle h = OpenForIdentity(path);
    return h && WholeIdentity(h.get(), id);
}

bool FileIsOneOf(const std::wstring& path, std::span<const FileIdentity> set) {
    // An empty set matches nothing.
    if (set.empty()) return false;
    const platform::UniqueHandle h = OpenForIdentity(path);
    if (!h) return false;
    std::uint64_t index = 0;
    // The cheaper index-only query runs first. If no entry has that index, the file can't be in
    // the set and the volume query is skipped. If the cheap query fails, the full comparison
    // decides alone.
    if (FileNumber(h.get(), index)) {
        bool any = false;
        for (const FileIdentity& e : set) any = any || e.index == index;
        if (!any) return false;
    }
    FileIdentity id;
    // A match needs the whole identity, compared entry by entry with FileIdentity's ==.
    if (!WholeIdentity(h.get(), id)) return false;
    for (const FileIdentity& e : set)
        if (e == id) return true;
    return false;
}

std::vector<std::wstring> FileNamesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    // The pattern is folder\prefix*. A folder that can't be searched, or that holds no match,
    // gives an empty list.
    const UniqueFindHandle h(FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &fd));
    if (!h) return out;
    do {
        // The pattern also matches short 8.3 names: check the long one.
        const std::wstring name = fd.cFileName;
        // Folders are skipped, and so are names whose long form doesn't begin with prefix exactly
        // (case-sensitive).
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool ascii = true;
        // A name is kept only if every character after the prefix is below 0x80. With prefix log_,
        // log_1.txt is kept, but a name with an accented letter after log_ is not.
        for (std::size_t i = prefix.size(); i < name.size(); ++i) ascii = ascii && name[i] < 0x80;
        if (ascii) out.push_back(name);
    } while (FindNextFileW(h.get(), &fd));
    return out;
}

bool RemoveFile(const std::wstring& path, std::uint32_t& err) {
    return DeleteFileW(path.c_str()) ? true : Fail(err);
}

bool RemoveLinkOnly(const std::wstring& path, std::uint32_t& err) {
    std::wstring p = path;
    while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    // Opens the link itself with delete rights; backup semantics lets a folder link or junction
    // open.
    const UniqueHandle h(CreateFileW(p.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return Fail(err);
    // The handle must hold the link itself: a system that resolved it
    // anyway (Wine) would otherwise delete the target.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // If the tag query fails, the system's error is reported and nothing is deleted.
    bool ok = GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof(tag)) != FALSE;
    if (!ok) {
        Fail(err);
    } else if (!(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsReparseTagNameSurrogate(tag.ReparseTag)) {
        err = winerr::kCantAccessFile;
        ok = false;
    } else {
        // Marks the open object for deletion through its handle, so what is deleted is the object
        // just checked, not whatever the path names later.
        FILE_DISPOSITION_INFO gone{TRUE};
        ok = SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof(gone)) != FALSE;
        if (!ok) Fail(err);
    }
    return ok;  // the link goes when its handle closes
}

bool RenameReplacing(const std::wstring& from, const std::wstring& to, std::uint32_t& err) {
    // Replaces an existing target and returns only once the move has been flushed to disk.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? true
                                                                                                     : Fail(err);
}

bool RenameNoReplace(const std::wstring& from, const std::wstring& to, bool throughToDisk, std::uint32_t& err) {
    // No replace flag is passed, so an existing target makes the move fail. throughToDisk chooses
    // whether to wait for the flush.
    return MoveFileExW(from.c_str(), to.c_str(), throughToDisk ? MOVEFILE_WRITE_THROUGH : 0) ? true : Fail(err);
}

bool CreateDirectories(const std::wstring& path, std::uint32_t& err) {
    // An empty path or an existing folder counts as done already.
    if (path.empty() || DirectoryExists(path)) return true;
    // The parent first, unless it is a root ("\" or "X:\").
    std::wstring parent = FolderOf(path);
    if (parent.size() > 1 && parent[parent.size() - 2] != L':') {
        parent.pop_back();
        if (!CreateDirectories(parent, err)) return false;
    }
    // A folder that already exists by now, for instance one made meanwhile by another process,
    // counts as success.
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    return Fail(err);
}

std::wstring MakeTempDirectory(const std::wstring& prefix) {
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH, base);
    // n is the length that GetTempPathW wrote, including its trailing backslash.
    std::wstring root(base, n);
    for (unsigned i = 0;; ++i) {
        // The name joins the prefix, the process id, the tick count modulo 100000 and a counter,
        // e.g. tmp4120_53817_0. On a clash the counter goes up and the next name is tried.
        std::wstring dir = root + prefix + std::to_wstring(GetCurrentProcessId()) + L"_" +
                           std::to_wstring(GetTickCount64() % 100000) + L"_" + std::to_wstring(i);
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
        // Any error other than a clash gives an empty string.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
}

bool RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    // The search ends with the if, before its folder goes.
    if (const UniqueFindHandle h(FindFirstFileW((path + L"\\*").c_str(), &fd)); h) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            // Read-only and other attributes are cleared first, so that deleting the entry isn't
            // refused.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Links and junctions are removed, never followed.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(full);
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(full.c_str());
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h.get(), &fd));
    }
    // True only if the folder itself is gone. An entry that couldn't be removed shows up here as a
    // folder that isn't empty.
    return RemoveDirectoryW(path.c_str()) != 0;
}

std::string ToNativePath(const std::wstring& path) {
    // The conversion takes two passes: the first asks for the byte count, the second writes into a
    // string of exactly that size. The length is given, so no terminator is written.
    int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace platform
