#include "platform/File.h"

#include "platform/Clock.h"

namespace platform {

bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& out, std::uint32_t& err) {
    File f;
    if (!f.Open(path, Access::Read, Disposition::OpenExisting, kShareRead, kFlagSequentialScan, err)) return false;
    std::uint64_t size = 0;
    if (!f.Size(size, err)) return false;
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    if (!f.Read(out.data(), out.size(), got, err)) return false;
    out.resize(got);
    return true;
}

bool WriteFileAtomic(const std::wstring& path, std::span<const std::uint8_t> data, std::uint32_t& err) {
    const std::wstring temp = path + L"." + std::to_wstring(MonotonicMilliseconds() % 1000000) + L".tmp";
    {
        File f;
        if (!f.Open(temp, Access::Write, Disposition::CreateNew, kShareNone, kFlagNone, err)) return false;
        std::size_t written = 0;
        std::uint32_t ignored = 0;
        if (!f.Write(data.data(), data.size(), written, err) || written != data.size() || !f.Flush(err)) {
            if (err == winerr::kNone) err = winerr::kDiskFull;
            f.Close();
            RemoveFile(temp, ignored);
            return false;
        }
    }
    if (!RenameReplacing(temp, path, err)) {
        std::uint32_t ignored = 0;
        RemoveFile(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace platform
