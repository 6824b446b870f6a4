/*
 * Answers the scans' questions on Windows. Path forms go to a cFileInfo, or to a default one when
 * none was given; searches, attribute reads, file reads, volume queries and dialog text go
 * straight to Win32 calls. Find and file handles sit in scoped owners, so each call closes what it
 * opened before it returns. SystemScanSystem hands out one process-wide instance built without a
 * cFileInfo.
 */
#include "runs/ScanSystem.h"

#include <windows.h>

#include "platform/UniqueHandleWin.h"
#include "runs/ScanSystemWin.h"
#include "settings/FileInfo.h"

Win32ScanSystem::Win32ScanSystem(const cFileInfo* fileInfo) : fileInfo_(fileInfo) {}

const cFileInfo& Win32ScanSystem::Info() const {
    // Built once, on first use, and shared by every instance that has no object of its own.
    static const cFileInfo plain;
    return fileInfo_ ? *fileInfo_ : plain;
}

// Two calls: the first, with no buffer, returns the length needed including the terminator, and
// the second fills the buffer and returns the length without it. With 12 needed, the second call
// returns 11 and the string is cut to 11. A result not below the buffer size means the full form
// grew between the calls; it is then returned empty.
std::wstring Win32ScanSystem::FullPath(const std::wstring& path) const {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring buf(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, buf.data(), nullptr);
    if (n == 0 || n >= buf.size()) return {};
    buf.resize(n);
    return buf;
}

std::wstring Win32ScanSystem::LongPath(const std::wstring& path) const { return Info().LongPath(path); }

bool Win32ScanSystem::IsDriveRoot(const std::wstring& path) const { return Info().IsDriveRoot(path); }

std::wstring Win32ScanSystem::PathRoot(const std::wstring& path) const { return Info().PathRoot(path); }

std::optional<ScanFound> Win32ScanSystem::FindOne(const std::wstring& path) const {
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle f(FindFirstFileW(path.c_str(), &fd));
    if (!f) return std::nullopt;
    ScanFound out;
    out.attributes = fd.dwFileAttributes;
    // The 64-bit size is joined from two 32-bit halves: high 1 and low 0 give 4294967296.
    out.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    // dwReserved0 is taken as the tag only for reparse points; for any other entry reparseTag
    // stays 0.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) out.reparseTag = fd.dwReserved0;
    return out;
}

std::optional<std::uint32_t> Win32ScanSystem::Attributes(const std::wstring& path) const {
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return a;
}

bool Win32ScanSystem::CanListFolder(const std::wstring& folder) const {
    WIN32_FIND_DATAW fd;
    // The pattern lists the folder's contents only when folder already ends in "\", as
    // ScanFolderPath makes it.
    const std::wstring pattern = folder + L"*";
    const platform::UniqueFindHandle f(FindFirstFileW(pattern.c_str(), &fd));
    if (f) return true;
    // A drive root has no "." entry: when it holds nothing the search finds
    // no file at all, and the folder is empty rather than unreadable.
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES;
}

bool Win32ScanSystem::ReadFileStart(const std::wstring& path, std::int64_t readFrom, std::size_t n,
                                    std::int64_t& size, std::vector<std::uint8_t>& bytes) const {
    bytes.clear();
    const platform::UniqueHandle f(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!f) return false;
    LARGE_INTEGER li;
    if (!GetFileSizeEx(f.get(), &li)) return false;
    size = li.QuadPart;
    // A file shorter than readFrom reports its size with no bytes, and this still counts as
    // success.
    if (size < readFrom) return true;
    bytes.resize(n);
    DWORD got = 0;
    // A single ReadFile call is made, so a short read is not retried.
    if (!ReadFile(f.get(), bytes.data(), static_cast<DWORD>(n), &got, nullptr)) return false;
    // Shrinks to what was read: n of 512 on a 100-byte file leaves 100 bytes.
    bytes.resize(got);
    return true;
}

std::uint32_t Win32ScanSystem::DriveType(const std::wstring& rootPath) const { return GetDriveTypeW(rootPath.c_str()); }

bool Win32ScanSystem::ClusterBytes(const std::wstring& rootPath, std::uint64_t& bytes) const {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(rootPath.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return false;
    // Sectors per cluster times bytes per sector: 8 × 512 gives 4096.
    bytes = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
    return true;
}

bool Win32ScanSystem::FileSystemName(const std::wstring& rootPath, std::wstring& name) const {
    wchar_t fs[520] = {};
    // Only the file-system name is asked for, into a buffer whose size is given in characters and
    // matches the array.
    if (!GetVolumeInformationW(rootPath.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fs, 520)) return false;
    name = fs;
    return true;
}

std::optional<std::uint32_t> Win32ScanSystem::VolumeSerial(const std::wstring& rootPath) const {
    DWORD serial = 0;
    // Only the serial is asked for; every other out-parameter is null.
    if (!GetVolumeInformationW(rootPath.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return std::nullopt;
    return serial;
}

void Win32ScanSystem::ShowText(void* dialog, int control, const std::wstring& text) const {
    SetDlgItemTextW(static_cast<HWND>(dialog), control, text.c_str());
}

const ScanSystem& SystemScanSystem() {
    // Built once, on first call, without a file-information object, so its path answers come from
    // the default cFileInfo.
    static const Win32ScanSystem system(nullptr);
    return system;
}
