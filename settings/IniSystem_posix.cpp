#include "settings/IniSystem.h"

#include <sys/stat.h>

#include "platform/File.h"

namespace ini {

// Code page 1252: Latin-1 except for 0x80..0x9F. Bytes that it leaves
// undefined map to the control character of the same value, as Windows does.
std::wstring AnsiToWide(std::span<const std::uint8_t> bytes) {
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::wstring out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) out.push_back(b >= 0x80 && b < 0xA0 ? static_cast<wchar_t>(kHigh[b - 0x80]) : b);
    return out;
}

std::vector<std::wstring> LogicalDriveRoots() { return {}; }

std::wstring FullPathName(const std::wstring& path) { return path; }

// By the mode bits: the tests run as root, for whom access() allows everything.
bool IsReadOnlyFile(const std::wstring& path) {
    struct stat st {};
    return ::stat(platform::ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

}  // namespace ini
