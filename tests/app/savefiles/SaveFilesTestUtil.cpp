#include "SaveFilesTestUtil.h"

#include "platform/File.h"

namespace savetest {

bool SetLastWrite(const std::wstring& path, std::uint64_t when) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    t.lastWrite = when;
    return f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                  err) &&
           f.SetTimes(t, err);
}

std::uint64_t LastWrite(const std::wstring& path) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead, 0, err) ||
        !f.GetTimes(t, err))
        return 0;
    return t.lastWrite;
}

bool SetCreation(const std::wstring& path, std::uint64_t when) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    t.creation = when;
    return f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                  err) &&
           f.SetTimes(t, err);
}

std::uint64_t Creation(const std::wstring& path) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead, 0, err) ||
        !f.GetTimes(t, err))
        return 0;
    return t.creation;
}

}  // namespace savetest
