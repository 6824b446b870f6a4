/*
 * Builds the seam's whole-file operations on top of File: ReadWholeFile reads a file in one call,
 * and WriteFileAtomic writes a numbered temporary beside the target, flushes it and renames it
 * over the target. Before each write, temporaries of the same name that an earlier crash left are
 * removed, recognised by the exact pattern WriteFileAtomic gives them.
 */
#include "platform/File.h"

#include "platform/Clock.h"

namespace platform {

bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& out, std::uint32_t& err) {
    File f;
    if (!f.Open(path, Access::Read, Disposition::OpenExisting, kShareRead, kFlagSequentialScan, err)) return false;
    std::uint64_t size = 0;
    if (!f.Size(size, err)) return false;
    // The size is read once; if the file shrinks meanwhile, the second resize keeps only the bytes
    // actually read, and bytes added after the size query are not read.
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    if (!f.Read(out.data(), out.size(), got, err)) return false;
    out.resize(got);
    return true;
}

namespace {

// name + "." + 1 to 6 digits + ".tmp": the temporaries WriteFileAtomic makes.
bool IsTemporaryOf(const std::wstring& candidate, const std::wstring& name) {
    const std::wstring tail = L".tmp";
    // The shortest match is name, a dot, one digit and .tmp; for name a.txt, the candidate
    // a.txt.42.tmp leaves 12 - 5 - 1 - 4 = 2 digits.
    if (candidate.size() < name.size() + 1 + 1 + tail.size()) return false;
    if (candidate.compare(0, name.size(), name) != 0 || candidate[name.size()] != L'.') return false;
    if (candidate.compare(candidate.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::size_t digits = candidate.size() - name.size() - 1 - tail.size();
    if (digits < 1 || digits > 6) return false;
    for (std::size_t i = name.size() + 1; i < name.size() + 1 + digits; ++i)
        if (candidate[i] < L'0' || candidate[i] > L'9') return false;
    return true;
}

// A crash between writing a temporary and renaming it leaves it behind; the
// next write of the same file clears those of its own name, nothing else.
void RemoveStaleTemporaries(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"." : path.substr(0, cut);
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    // The separator found in path is reused to rebuild each candidate's path; without one the
    // folder is the current folder.
    const wchar_t sep = cut == std::wstring::npos ? L'\\' : path[cut];
    for (const std::wstring& candidate : FileNamesStartingWith(folder, name + L".")) {
        if (!IsTemporaryOf(candidate, name)) continue;
        std::uint32_t ignored = 0;
        RemoveFile(folder + sep + candidate, ignored);
    }
}

}  // namespace

bool WriteFileAtomic(const std::wstring& path, std::span<const std::uint8_t> data, std::uint32_t& err) {
    RemoveStaleTemporaries(path);
    // The remainder has 1 to 6 digits, the range IsTemporaryOf accepts; 123456789 ms gives
    // a.txt.456789.tmp. CreateNew refuses a temporary that already exists, which fails the write
    // rather than overwrite it.
    const std::wstring temp = path + L"." + std::to_wstring(MonotonicMilliseconds() % 1000000) + L".tmp";
    {
        File f;
        if (!f.Open(temp, Access::Write, Disposition::CreateNew, kShareNone, kFlagNone, err)) return false;
        std::size_t written = 0;
        std::uint32_t ignored = 0;
        if (!f.Write(data.data(), data.size(), written, err) || written != data.size() || !f.Flush(err)) {
            // A short write with no error number still reports disk full, so a false return always
            // carries an error number.
            if (err == winerr::kNone) err = winerr::kDiskFull;
            // Closed before removal so the removal does not meet this handle, opened with no
            // sharing.
            f.Close();
            RemoveFile(temp, ignored);
            return false;
        }
    }
    // On a failed rename the target stays as it was and the temporary is removed.
    if (!RenameReplacing(temp, path, err)) {
        std::uint32_t ignored = 0;
        RemoveFile(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace platform
