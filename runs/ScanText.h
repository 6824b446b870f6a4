// Text rules of the selection scans: the parameter-text tokeniser, the
// switches, the canonical form of paths that come from outside, path parts,
// and the total-size text of the object scan.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Path.h"

// The items of a parameter text in order: quoted paths keep their blanks,
// trailing "\" are removed, empty items are left out.
std::vector<std::wstring> SplitParameterItems(const std::wstring& text);

enum class ScanSwitch { None, Favourites, Usb, Encrypt, Decrypt };

// "/FAV", "/USB", "/V", "/E" in any letter case; anything else is a path.
ScanSwitch MatchScanSwitch(const std::wstring& item);

// Mode switches of one parameter text: the last one wins, but two or more,
// or a text without objects, start nothing at once.
struct ScanModeSwitches {
    std::int32_t mode = 0;
    std::int32_t count = 0;
    void Add(ScanSwitch s);
    std::int32_t Final(std::int32_t objectCount) const { return count > 1 || objectCount < 1 ? 0 : mode; }
};

// A path from outside in the form that the system's full-path rules can
// take: "/" as "\", the "\\?\", "\\.\" and "\??\" prefixes of drive and
// network paths removed (they bypass normalisation), and a bare "X:" as the
// root "X:\" rather than the current folder of that drive.
std::wstring PrepareOutsidePath(const std::wstring& path);

// A folder as the scans keep it: trailing "\" removed and exactly one
// appended, so that an empty path becomes the root "\".
std::wstring ScanFolderPath(const std::wstring& path);

// Up to and including the last "\" or ":", and the rest.
std::wstring FolderPart(const std::wstring& path);
std::wstring NamePart(const std::wstring& path);

// The running total of an object scan: 9999 Bytes, 10 KB, 977 KB, 5 GB.
std::wstring TotalSizeText(std::int64_t totalBytes);
// Digits grouped in threes: 1,234,567.
std::wstring GroupedDigits(std::int64_t value);

// Decides when progress is shown again: at most every interval, measured on
// a monotonic clock so that midnight or a clock change cannot stop or flood it.
class ProgressThrottle {
  public:
    explicit ProgressThrottle(std::uint64_t intervalMs = 500) : interval_(intervalMs) {}
    void Start(std::uint64_t nowMs) { last_ = nowMs; }
    // True, and the time noted, when more than the interval has passed; an
    // interval of 0 is always due.
    bool Due(std::uint64_t nowMs);

  private:
    std::uint64_t interval_;
    std::uint64_t last_ = 0;
};
