// Arithmetic shared by the file and free-space wipe engines: pass patterns,
// progress, rounding to the allocation unit, the size of the next fill file
// and drive names. No system calls here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace wipe {

constexpr std::size_t kBufferSize = 131072;  // one write of a pass
constexpr int kMaxPasses = 7;
constexpr int kError = -51;                  // the wipe engines' only error code

// A pass count outside 1..7 is brought to the nearest end, never past the
// pattern table.
int ClampPassCount(int passCount);

// Pattern byte of pass (1-based) in a wipe of passCount passes. A single
// pass writes single; longer wipes alternate 0x00 and 0xFF and end a
// seventh pass with 0xAA.
std::uint8_t PatternByte(int passCount, int pass, std::uint8_t single);
inline std::uint8_t FilePatternByte(int passCount, int pass) { return PatternByte(passCount, pass, 0x55); }
inline std::uint8_t FreeSpacePatternByte(int passCount, int pass) { return PatternByte(passCount, pass, 0xAA); }

// round(100 * written / (passCount * size)), 100 when there is nothing to
// write, never above 100.
int Percent(std::uint64_t written, int passCount, std::uint64_t size);

// size / 100 rounded to nearest: the bytes between two progress reports.
inline std::uint64_t PercentStep(std::uint64_t size) { return (size + 50) / 100; }

// Counts a write towards the next progress report: 1 once step bytes have
// come together since the last report (the count then starts again), else 0.
inline int StepProgress(std::uint64_t& accumulated, std::uint64_t step, std::uint64_t written) {
    accumulated += written;
    if (accumulated < step) return 0;
    accumulated = 0;
    return 1;
}

// A unit below 1 or above 65,536 is taken as 65,536.
std::uint32_t ClampUnit(std::int64_t unit);

// The bytes that bring size up to a multiple of unit.
inline std::uint64_t RoundUpExtra(std::uint64_t size, std::uint32_t unit) {
    const std::uint64_t r = size % unit;
    return r ? unit - r : 0;
}

// Size of the next fill file for a volume with freeBytes left: 1,000 MiB
// pieces while more is free, then up to six halvings while more than
// 32,768,000 bytes are free, then the rest. 0 when the volume is full.
std::uint64_t NextFillSize(std::uint64_t freeBytes, int& halvingCount, std::uint32_t clusterSize);

// The root of a path: "X:\" for a drive path, "\\server\share\" for a
// network path; any other path is its own root, with one trailing separator.
std::wstring FreeSpaceRoot(const std::wstring& path);

// The upper-case letter of a drive name such as "x:" or "X:\"; 0 when the
// text names no single drive.
wchar_t DriveLetter(const std::wstring& driveName);

// The upper-case drive letter at the start of a full path ("C:\..."), 0 for
// any other path.
wchar_t PathDriveLetter(const std::wstring& path);

}  // namespace wipe
