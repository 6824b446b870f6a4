/*
 * Holds the portable side of the dialog helpers: filling and formatting texts, probing a file's
 * size, the placement arithmetic that the Win32 helpers apply to real windows, and the rule checks
 * for volume removal, formatting and the folder dialog. Placement takes every size as a plain
 * integer, so a position can be worked out and tested without a window. Only GetFileSize64 touches
 * the file system.
 */
#include "settings/DialogHelpers.h"

#include <cstring>

#include "platform/File.h"

void MoveMemoryBlock(void* destination, const void* source, std::size_t n) {
    // The guard keeps a zero-length copy away from memmove, so null pointers with n == 0 never
    // reach it.
    if (n) std::memmove(destination, source, n);
}

std::wstring FillPlaceholders(const std::wstring& message, const std::wstring& first, const std::wstring& second) {
    const std::wstring mark = L"##";
    std::size_t p1 = message.find(mark);
    if (p1 == std::wstring::npos) return message;
    // With an empty second the search for the next mark is skipped: only the first "##" is filled,
    // so "## of ##" with first "3" gives "3 of ##".
    std::size_t p2 = second.empty() ? std::wstring::npos : message.find(mark, p1 + mark.size());
    std::wstring out = message.substr(0, p1) + first;
    if (p2 == std::wstring::npos) return out + message.substr(p1 + mark.size());
    out += message.substr(p1 + mark.size(), p2 - p1 - mark.size());
    out += second;
    out += message.substr(p2 + mark.size());
    return out;
}

namespace {

// n / unit in tenths, rounded half up, without overflow for any 64-bit n.
std::uint64_t Tenths(std::uint64_t n, std::uint64_t unit) {
    // Whole units and remainder are scaled apart, so no product can overflow. Tenths(10000, 1024):
    // 9 * 10 + (784 * 10 + 512) / 1024 = 90 + 8 = 98, shown as "9.8".
    return n / unit * 10 + (n % unit * 10 + unit / 2) / unit;
}

std::wstring OneDecimal(std::uint64_t tenths, const wchar_t* suffix) {
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + suffix;
}

std::wstring TwoDigits(int v) {
    std::wstring s = std::to_wstring(v);
    return s.size() < 2 ? L"0" + s : s;
}

}  // namespace

std::wstring FormatByteSize(std::uint64_t n) {
    // The thresholds are decimal while the divisors are binary: 1000000 bytes already switches to
    // MB and shows as 1.0 MB.
    if (n < 10000) return std::to_wstring(n) + L" Bytes";
    if (n < 1000000) return OneDecimal(Tenths(n, 1024), L" KB");
    if (n < 1000000000) return OneDecimal(Tenths(n, 1048576), L" MB");
    return OneDecimal(Tenths(n, 1073741824), L" GB");
}

std::wstring FormatTimestamp(int year, int month, int day, int hour, int minute, int second) {
    // The year is padded to four digits but never cut, so a five-digit year keeps all its digits.
    std::wstring y = std::to_wstring(year);
    while (y.size() < 4) y = L"0" + y;
    return y + TwoDigits(month) + TwoDigits(day) + L"_" + TwoDigits(hour) + TwoDigits(minute) + TwoDigits(second);
}

std::int64_t GetFileSize64(const std::wstring& path) {
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t size = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting,
                platform::kShareRead | platform::kShareWrite, 0, err) ||
        !f.Size(size, err))
        return -static_cast<std::int64_t>(err);
    return static_cast<std::int64_t>(size);
}

ScreenPoint CenterOnScreenPos(int windowWidth, int windowHeight, int captionHeight, int screenWidth, int screenHeight) {
    // The caption is counted into the height so the whole frame is centred. A 400 by 300 window
    // with a 20-pixel caption on 1920 by 1080 lands at (760, 380).
    return {(screenWidth - windowWidth) / 2, (screenHeight - (windowHeight + captionHeight)) / 2};
}

ScreenPoint CenterOverParentPos(const ScreenRect& parent, int windowWidth, int windowHeight) {
    // The window sits 12 pixels below the middle; a negative coordinate becomes 10, not 0.
    ScreenPoint p{parent.left + parent.Width() / 2 - windowWidth / 2,
                  parent.top + parent.Height() / 2 - windowHeight / 2 + 12};
    if (p.x < 0) p.x = 10;
    if (p.y < 0) p.y = 10;
    return p;
}

namespace {

// Halves rounded to the nearest pixel (half away from zero).
int RoundHalf(int v) { return v >= 0 ? (v + 1) / 2 : -((-v + 1) / 2); }

int KeepOnScreen(int v, int size, int screenSize) {
    // Within 20 pixels of an edge, or past it, the position jumps to 60 pixels inside that edge.
    // With a 1024-pixel screen and size 300, v = 710 exceeds 704 and becomes 664.
    if (v < 20) v = 60;
    if (v > screenSize - size - 20) v = screenSize - size - 60;
    return v;
}

}  // namespace

ScreenPoint CenterBoxOnOwnerPos(const ScreenRect& owner, int boxWidth, int boxHeight, int screenWidth,
                                int screenHeight) {
    // Adding both edges and subtracting the box size before one halving rounds only once: owner
    // 100 to 500, box 200 gives RoundHalf(400) = 200.
    return {KeepOnScreen(RoundHalf(owner.left + owner.right - boxWidth), boxWidth, screenWidth),
            KeepOnScreen(RoundHalf(owner.top + owner.bottom - boxHeight), boxHeight, screenHeight)};
}

ScreenPoint BrowseDialogPos(const ScreenRect& owner, int dialogWidth, int dialogHeight, int screenWidth,
                            int screenHeight) {
    return {KeepOnScreen(owner.left, dialogWidth, screenWidth),
            KeepOnScreen(RoundHalf(owner.top + owner.bottom - dialogHeight), dialogHeight, screenHeight)};
}

bool UnitMaskHasDrive(std::uint32_t unitMask, const std::wstring& drive) {
    const wchar_t c = DriveLetterOf(drive);
    // Bit 0 stands for drive A; no drive letter gives 0 and so false.
    return c && ((unitMask >> (c - L'A')) & 1u);
}

unsigned FormatDialogOption(int option, bool quick) {
    // Quick turns options 0 and 2 into 1 and every other option into 0; without quick, 0 and 2
    // pass through and every other option becomes 1.
    if (option == 0) return quick ? 1 : 0;
    if (option == 2) return quick ? 1 : 2;
    return quick ? 0 : 1;
}

bool FormatDriveTypeAccepted(unsigned driveType) { return driveType >= 1 && driveType <= 3; }

namespace {

bool StartsWith(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsBrowseSelectionRefused(const std::wstring& path, bool isFolder, bool hasSystemAttribute,
                              const RefusedFolders& refused) {
    // Upper-casing and one trailing backslash make the prefix test case-free and whole-component,
    // so "C:\DATA\" does not match "C:\DATABASE\".
    const std::wstring sel = WithOneBackslash(UpperPath(path));
    const bool onDriveLetter = sel.size() >= 3 && DriveLetterOf(sel);
    if (!isFolder || !onDriveLetter) return true;
    const bool isRoot = sel.size() == 3;
    // A drive root is exempt from the system-attribute rule.
    if (hasSystemAttribute && !isRoot) return true;
    for (const std::wstring* f : {&refused.programFolder, &refused.dataFolder, &refused.programFilesFolder,
                                  &refused.windowsFolder}) {
        const std::wstring folder = WithOneBackslash(UpperPath(*f));
        if (!folder.empty() && StartsWith(sel, folder)) return true;
    }
    const std::wstring win = UpperPath(refused.windowsFolder);
    return win.size() >= 2 && win[1] == L':' && isRoot && sel[0] == win[0];
}
