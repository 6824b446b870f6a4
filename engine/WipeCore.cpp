/*
 * Pure helpers for the wipe engines: each result depends only on the arguments, with pass counts
 * clamped to 1..kMaxPasses and drive roots parsed from text alone.
 */
#include "engine/WipeCore.h"

namespace wipe {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t UpperLetter(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
    return (c >= L'A' && c <= L'Z') ? c : 0;
}

}  // namespace

int ClampPassCount(int passCount) { return passCount < 1 ? 1 : passCount > kMaxPasses ? kMaxPasses : passCount; }

// pass is clamped too, so the result is single, 0x00, 0xFF or 0xAA. With three passes: pass 1
// writes 0x00, pass 2 0xFF, pass 3 0x00.
std::uint8_t PatternByte(int passCount, int pass, std::uint8_t single) {
    passCount = ClampPassCount(passCount);
    pass = ClampPassCount(pass);
    if (passCount == 1) return single;
    if (pass == 7) return 0xAA;
    return (pass % 2) ? 0x00 : 0xFF;
}

int Percent(std::uint64_t written, int passCount, std::uint64_t size) {
    const std::uint64_t total = static_cast<std::uint64_t>(ClampPassCount(passCount)) * size;
    // Adding total / 2 rounds to nearest: 1 byte of 3 gives (100 + 1) / 3 = 33.
    if (total == 0 || written >= total) return 100;
    // 100 * written stays far inside 64 bits for any real volume (< 160 PiB).
    return static_cast<int>((written * 100 + total / 2) / total);
}

std::uint32_t ClampUnit(std::int64_t unit) {
    return (unit < 1 || unit > 65536) ? 65536u : static_cast<std::uint32_t>(unit);
}

std::uint64_t NextFillSize(std::uint64_t freeBytes, int& halvingCount, std::uint32_t clusterSize) {
    constexpr std::uint64_t kMaxFile = 1048576000;  // keeps every file within 32 bits
    constexpr std::uint64_t kHalvingFloor = 32768000;
    if (freeBytes == 0) return 0;
    if (freeBytes > kMaxFile) return kMaxFile;
    // halvingCount belongs to the caller and persists across calls, allowing at most six halvings
    // per count. With 100,000,000 bytes free, the next file is 50,000,000 bytes when clusterSize
    // is 0.
    if (freeBytes > kHalvingFloor && halvingCount < 6) {
        ++halvingCount;
        const std::uint64_t h = (freeBytes + 1) / 2;
        return clusterSize ? h + h % clusterSize : h;
    }
    return freeBytes;
}

std::wstring FreeSpaceRoot(const std::wstring& path) {
    if (path.size() >= 2 && UpperLetter(path[0]) && path[1] == L':')
        return std::wstring(1, UpperLetter(path[0])) + L":\\";
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // \\server\share\ : the end of the second name after the two separators.
        std::size_t server = path.find_first_of(L"\\/", 2);
        // "\\srv\share\dir" gives "\\srv\share\". Two leading separators with none after the
        // server name fall through to the plain-path case below.
        if (server != std::wstring::npos) {
            std::size_t share = path.find_first_of(L"\\/", server + 1);
            std::wstring root = path.substr(0, share);
            for (auto& c : root)
                if (c == L'/') c = L'\\';
            return root + L"\\";
        }
    }
    // Trailing separators are stripped except the first character, so "/" stays "/", "dir\\"
    // becomes "dir\" and "" becomes "\".
    std::wstring root = path;
    while (root.size() > 1 && IsSeparator(root.back())) root.pop_back();
    if (root.empty() || !IsSeparator(root.back())) root += L"\\";
    return root;
}

wchar_t DriveLetter(const std::wstring& driveName) {
    if (driveName.size() < 2 || driveName.size() > 3 || driveName[1] != L':') return 0;
    if (driveName.size() == 3 && !IsSeparator(driveName[2])) return 0;
    return UpperLetter(driveName[0]);
}

wchar_t PathDriveLetter(const std::wstring& path) {
    if (path.size() < 2 || path[1] != L':') return 0;
    return UpperLetter(path[0]);
}

}  // namespace wipe
