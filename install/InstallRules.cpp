/*
 * Parses and checks the install helper's command line, and judges values that the helper acts on.
 * ParseArguments splits the line after the program's own name into the folder name, the start-menu
 * flag and the language. CheckFolderName then vets that folder name before any path is built from
 * it. EstimatedSizeKiB gives the size written into the uninstall entry, InstalledName turns a
 * carried ".ex_" name into its ".exe" name, and IsWellFormedBitmap checks a picture by its
 * headers, since no digest is carried for it.
 */
#include "install/InstallRules.h"

#include <array>
#include <cmath>

#include "platform/Path.h"

namespace install {

namespace {

// A quote toggles a quoted run that keeps blanks, and the quote itself is dropped: after the
// program name, `"Program Files" 1 7` gives "Program Files", "1" and "7".
std::vector<std::wstring> SplitParameters(const std::wstring& line) {
    std::vector<std::wstring> items;
    std::size_t i = 0;
    // The program's own name first, quoted or not.
    if (i < line.size() && line[i] == L'"') {
        // When the program name's quote is never closed, the whole line is the name and no
        // parameters follow.
        const std::size_t close = line.find(L'"', 1);
        i = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    }
    while (i < line.size()) {
        while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
        if (i >= line.size()) break;
        std::wstring item;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const wchar_t c = line[i];
            if (c == L'"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == L' ' || c == L'\t')) break;
            item.push_back(c);
        }
        // Blanks at an item's ends are trimmed too, so `" x "` gives "x"; an item of quotes alone,
        // such as `""`, gives an empty item.
        const std::size_t first = item.find_first_not_of(L" \"");
        const std::size_t last = item.find_last_not_of(L" \"");
        items.push_back(first == std::wstring::npos ? std::wstring() : item.substr(first, last - first + 1));
    }
    return items;
}

// The leading digits after an optional sign; 0 when there are none.
int Number(const std::wstring& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    long long v = 0;
    // Digits stop being taken once the value reaches 100000000, so the int cast cannot overflow:
    // "1234567890" gives 123456789.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && v < 100000000; ++i) v = v * 10 + (text[i] - L'0');
    return static_cast<int>(v);
}

bool IsDeviceName(std::wstring name) {
    // The device is the name's first part: "con.txt" and "CON " open CON too.
    const std::size_t dot = name.find(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    while (!name.empty() && name.back() == L' ') name.pop_back();
    // Upper-cased, so "con" and "Con" match as "CON" does.
    name = UpperPath(name);
    static constexpr std::array<const wchar_t*, 6> kPlain = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kPlain) {
        if (name == d) return true;
    }
    // A four-letter COM or LPT name followed by a digit, as in "COM1" or "lpt9.log", or by one of
    // three further characters, counts as a device.
    if (name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
        ((name[3] >= L'0' && name[3] <= L'9') || name[3] == 0xB9 || name[3] == 0xB2 || name[3] == 0xB3))
        return true;
    return false;
}

// The caller keeps at + 4 within b; IsWellFormedBitmap's size check of at least 26 covers its
// reads at offset 22 at most.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

Arguments ParseArguments(const std::wstring& commandLine) {
    const std::vector<std::wstring> p = SplitParameters(commandLine);
    Arguments a;
    if (!p.empty()) a.folderName = StripTrailingBackslashes(p[0]);
    // The start-menu flag counts as given only for a non-empty second parameter, and only the
    // value 1 asks for a link: "2" or "yes" give 0.
    if (p.size() >= 2 && !p[1].empty()) {
        a.hasStartMenu = true;
        const int v = Number(p[1]);
        a.startMenu = v == 1 ? 1 : 0;
    }
    if (p.size() >= 3) a.language = Number(p[2]);
    return a;
}

// The checks run in a fixed order, and the first that fails names the code: "a\b*" gives
// kNameSeparator, not kNameWildcard.
ExitCode CheckFolderName(const std::wstring& name) {
    if (name.empty()) return kNameEmpty;
    for (wchar_t c : name) {
        if (c < 0x20) return kNameControl;
    }
    for (wchar_t c : name) {
        if (c == L'\\' || c == L'/' || c == L':') return kNameSeparator;
    }
    for (wchar_t c : name) {
        if (c == L'*' || c == L'?' || c == L'<' || c == L'>' || c == L'|' || c == L'"') return kNameWildcard;
    }
    // Windows drops trailing dots and blanks, so "x." would land in "x" and
    // ".." would climb out of Program Files.
    if (name.back() == L'.' || name.back() == L' ' || name.front() == L' ') return kNameDots;
    if (IsDeviceName(name)) return kNameDevice;
    return kDone;
}

std::uint32_t EstimatedSizeKiB(std::uint64_t copiedBytes) {
    // A fixed 3293184 bytes (3216 KiB) is added before rounding: 512 copied bytes give 3216.5,
    // which rounds to 3216.
    const double kib = static_cast<double>(copiedBytes + 3293184u) / 1024.0;
    return static_cast<std::uint32_t>(std::nearbyint(kib));  // the default rounding: half to even
}

std::wstring InstalledName(const std::wstring& sourceName) {
    // The extension is compared case-insensitively, so "MVT.EX_" gives "MVT.exe"; any other name
    // is kept as it is.
    if (LowerPath(ExtensionOf(sourceName)) != L".ex_") return sourceName;
    return sourceName.substr(0, sourceName.size() - 4) + L".exe";
}

bool IsWellFormedBitmap(std::span<const std::uint8_t> b) {
    if (b.size() < 26 || b.size() > kMaxBitmapBytes) return false;
    if (b[0] != 'B' || b[1] != 'M') return false;
    // The size field must equal the byte count exactly, so a cut-off or padded file fails.
    if (Le32(b, 2) != b.size()) return false;
    const std::uint32_t pixels = Le32(b, 10);
    const std::uint32_t dib = Le32(b, 14);
    // BITMAPCOREHEADER, BITMAPINFOHEADER and its later versions.
    if (dib != 12 && dib != 40 && dib != 52 && dib != 56 && dib != 108 && dib != 124) return false;
    // The headers must fit, and the pixel data must start after them and inside the file.
    if (14u + dib > b.size() || pixels < 14u + dib || pixels >= b.size()) return false;
    // A core header holds 16-bit width and height, and both must be non-zero.
    if (dib == 12) return (b[18] | b[19] << 8) != 0 && (b[20] | b[21] << 8) != 0;
    const auto width = static_cast<std::int32_t>(Le32(b, 18));
    const auto height = static_cast<std::int32_t>(Le32(b, 22));
    // The width must be positive; a negative height is allowed, because in the bitmap format it
    // marks rows stored top-down.
    return width > 0 && height != 0;
}

}  // namespace install
