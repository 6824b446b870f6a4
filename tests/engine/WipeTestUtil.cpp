/*
 * Gives the wipe engines' tests file reading and byte checks, read-only marks, symbolic links,
 * folder listings and a scratch volume, with a Windows body for system calls and a POSIX body for
 * the rest. ScratchVolume guards every fill: under Windows it accepts drive T: only once it is
 * known to the volume query, small, writable and backed by a host tmpfs, and natively it mounts a
 * 16 MiB tmpfs of its own in a fresh temp folder. Unless every check passes, root stays empty and
 * why says what failed. Only a native mount is undone by the destructor.
 */
#include "WipeTestUtil.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace platform;

std::vector<std::uint8_t> ReadAll(File& f) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    std::vector<std::uint8_t> out;
    // A failed size or seek query gives an empty vector, just as an empty file does.
    if (!f.Size(size, err) || !f.Seek(0, err)) return out;
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    f.Read(out.data(), out.size(), got, err);
    // One read call is made, and the vector is cut to the byte count it reports, so a short read
    // returns only what arrived.
    out.resize(got);
    return out;
}

bool AllBytes(const std::vector<std::uint8_t>& data, std::uint8_t b) {
    // An empty vector counts as all b, since all_of is true over no elements.
    return std::all_of(data.begin(), data.end(), [b](std::uint8_t v) { return v == b; });
}

#ifdef _WIN32

bool SetReadOnly(const std::wstring& path, bool readOnly) {
    // Clearing sets FILE_ATTRIBUTE_NORMAL, which replaces every attribute of the entry, not only
    // the read-only one.
    return SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool MakeFileLink(const std::wstring& link, const std::wstring& target) {
    // Some systems report success and make nothing: only a link that is there counts.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) return false;
    // The reparse-point flag on the new name is what shows that a link was really made.
    const DWORD a = GetFileAttributesW(link.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::vector<std::wstring> EntriesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    // The pattern is folder plus *, so folder must end with a separator, as a scratch root does.
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = fd.cFileName;
        // A name shorter than prefix compares unequal and is left out; an empty prefix matches
        // every entry the search returns.
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

namespace {

// 64 MiB, or 67108864 bytes: the largest total size accepted as a scratch volume.
constexpr std::uint64_t kMaxScratch = 64ull << 20;

// Host folders that are tmpfs mount points, as Wine's Z: sees them.
std::vector<std::string> TmpfsMounts() {
    std::vector<std::string> dirs;
    std::ifstream mounts("Z:\\proc\\self\\mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream in(line);
        std::string dev, dir, type;
        in >> dev >> dir >> type;
        // Mount lines write spaces and similar characters as backslash escapes, so such a folder
        // could not be found as written and is skipped.
        if (type == "tmpfs" && dir.find('\\') == std::string::npos) dirs.push_back(dir);
    }
    return dirs;
}

}  // namespace

ScratchVolume::ScratchVolume() {
    const std::wstring drive = L"T:\\";
    ULARGE_INTEGER avail, total, totalFree;
    if (!GetDiskFreeSpaceExW(drive.c_str(), &avail, &total, &totalFree)) {
        why = "drive T: is not mapped to a scratch tmpfs (scripts/test maps it before the wineserver starts)";
        return;
    }
    // Wine learns its drives when the wineserver starts; a drive mapped later
    // answers the volume query with an error.
    std::uint32_t cluster = 0, err = 0;
    if (!VolumeClusterSize(drive, cluster, err)) {
        why = "drive T: was mapped after the wineserver started: it does not know the volume yet";
        return;
    }
    // Refuse anything that could be the real disk.
    if (total.QuadPart > kMaxScratch) {
        why = "drive T: is larger than 64 MiB: not a scratch volume, refusing to fill it";
        return;
    }
    // A marker written through T: must show up in a host tmpfs mount.
    const std::string marker = "mvt-scratch-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    const std::wstring wmarker = drive + std::wstring(marker.begin(), marker.end());
    // CREATE_NEW fails if the marker already exists, and FILE_FLAG_DELETE_ON_CLOSE removes it when
    // the handle closes, so the host side must be searched before CloseHandle.
    HANDLE h = CreateFileW(wmarker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = "cannot write to drive T:";
        return;
    }
    bool onTmpfs = false;
    for (const std::string& dir : TmpfsMounts()) {
        // For a mount at /tmp/s and marker mvt-scratch-42.tmp this becomes
        // Z:\tmp\s\mvt-scratch-42.tmp once the slashes are turned.
        std::string z = "Z:" + dir + "/" + marker;
        for (auto& c : z)
            if (c == '/') c = '\\';
        // Every mount is tried, and one hit is enough.
        if (GetFileAttributesA(z.c_str()) != INVALID_FILE_ATTRIBUTES) onTmpfs = true;
    }
    CloseHandle(h);
    if (!onTmpfs) {
        why = "drive T: does not map to a tmpfs mount point: refusing to fill it";
        return;
    }
    // root is set only here, after every check, so each early return leaves it empty for callers
    // to skip on.
    root = drive;
}

ScratchVolume::~ScratchVolume() = default;

#else

bool SetReadOnly(const std::wstring& path, bool readOnly) {
    // Clearing gives 0644 rather than restoring the earlier mode bits.
    return ::chmod(ToNativePath(path).c_str(), readOnly ? 0444 : 0644) == 0;
}

bool MakeFileLink(const std::wstring& link, const std::wstring& target) {
    // The target is stored as given, so the link is made even if the target does not exist yet.
    return ::symlink(ToNativePath(target).c_str(), ToNativePath(link).c_str()) == 0;
}

std::vector<std::wstring> EntriesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    std::vector<std::wstring> names;
    const std::string p = ToNativePath(prefix);
    if (DIR* d = ::opendir(ToNativePath(folder).c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // Names are widened byte by byte, so only ASCII names come back as written; . and ..
            // are listed when the prefix matches them.
            if (name.compare(0, p.size(), p) == 0) names.emplace_back(name.begin(), name.end());
        }
        ::closedir(d);
    }
    return names;
}

ScratchVolume::ScratchVolume() {
    const std::wstring dir = MakeTempDirectory(L"mvt_wipe_vol_");
    if (dir.empty()) {
        why = "no temp folder for the scratch volume";
        return;
    }
    const std::string native = ToNativePath(dir);
    // The tmpfs is capped at 16 MiB with nosuid and nodev; on failure the empty temp folder is
    // removed so nothing stays behind.
    if (::mount("mvt-wipe", native.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") != 0) {
        ::rmdir(native.c_str());
        why = "cannot mount a tmpfs here (needs root): the free-space wipe never runs on the real disk";
        return;
    }
    // mountPoint_ is set only after a successful mount, and the destructor undoes nothing without
    // it.
    mountPoint_ = native;
    // The trailing separator lets callers append file names directly.
    root = dir + L"/";
}

// Detaches the tmpfs with MNT_DETACH, which works even while a file on it is still open, and then
// removes the folder.
ScratchVolume::~ScratchVolume() {
    if (mountPoint_.empty()) return;
    ::umount2(mountPoint_.c_str(), MNT_DETACH);
    ::rmdir(mountPoint_.c_str());
}

#endif
