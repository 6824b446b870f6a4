// The setup's decisions that need no Windows: the target folder's rules,
// the texts it builds, the version decision over an existing installation,
// the digest list and the progress figures. Tested natively.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "resources/version/Version.h"

namespace setup {

using suite::kProduct;
inline constexpr wchar_t kCaption[] = L"" MVT_PRODUCT " Setup";
inline constexpr wchar_t kWebSite[] = L"https://www.morvantide.example";
inline constexpr wchar_t kUsbSubfolder[] = L"\\Apps\\" MVT_PRODUCT;
// The USB starter, as the setup carries and writes it.
inline constexpr wchar_t kStarterFile[] = L"" MVT_PRODUCT ".exe";
inline constexpr std::uint64_t kRequiredFreeBytes = 5242880;

// The ids of the two route buttons double as the route's name.
inline constexpr int kRouteFolder = 208;
inline constexpr int kRouteUsb = 209;

// Trims blanks at both ends, then trailing backslashes and blanks: what the
// target box holds, as a target.
std::wstring TrimTargetText(std::wstring text);

// Quotes, blanks and doubled backslashes out; a drive letter upper-cased
// with "\" after its colon; a bare name lands in Program Files
// (programFiles with or without its trailing "\").
std::wstring NormaliseTargetPath(std::wstring text, const std::wstring& programFiles);

// A drive path "X:\..." or a share path "\\server\share...": anything else
// would be taken relative to the current folder and is refused.
bool IsAbsoluteTarget(const std::wstring& path);

// An absolute path made whole: "/" read as "\", "." and doubled
// separators dropped, ".." taking away the component before it but never
// the drive or share root. Nothing for a path that is not absolute.
std::optional<std::wstring> WholePath(const std::wstring& path);

// The folder a typed target installs into: normalised, made whole (by
// fullPath, then WholePath), and only then given the product's folder when
// it is Program Files, a drive root or a share root. Nothing when it cannot
// be made whole.
std::optional<std::wstring> DecideTargetFolder(
    const std::wstring& typed, const std::wstring& programFiles,
    const std::function<std::optional<std::wstring>(const std::wstring&)>& fullPath);

// Both compare lower-cased with exactly one trailing "\".
bool IsUnderProgramFiles(const std::wstring& path, const std::wstring& programFiles);
bool IsProgramFilesFolder(const std::wstring& path, const std::wstring& programFiles);

// The Program Files folder itself, a drive root or a share root get the
// product's own folder below them; the separator is never doubled.
std::wstring WithProductFolder(const std::wstring& target, const std::wstring& programFiles);

// The last component of a folder, trailing "\" ignored.
std::wstring LastComponent(const std::wstring& folder);

// The information text of the wizard's pages: the product line, the
// cipher line (text 4), the web site, and the purpose (pages 1 to 3) or the
// install folder (page 4). Line breaks are CR LF.
std::wstring PageText(int page, const std::wstring& cipherLine, const std::wstring& purpose,
                      const std::wstring& destinationLabel, const std::wstring& installFolder);

// The install helper's command line: the folder name in quotes, the
// start-menu flag, the language index.
std::wstring InstallCommandLine(const std::wstring& installFolder, bool startMenu, int language);

// What an installed mvt.exe allows.
enum class Existing {
    Update,       // same or older 2.x: updated
    Foreign,      // not the suite's main program (-10)
    OtherMajor,   // another major version (-9)
    Newer,        // a newer 2.x (-9)
};
struct InstalledVersion {
    bool loaded = false;
    std::wstring fileDescription;
    int major = 0, minor = 0, release = 0;
};
Existing DecideExisting(const InstalledVersion& v);
std::wstring VersionText(int major, int minor, int release);  // "v2.4.20"

// One entry of the digest list: the 64 hex digits, two blanks, the name.
struct DigestEntry {
    std::string hex;
    std::string name;
};
// _sha256.txt: product and version, an empty line, one line per entry, an
// empty line; ANSI with CR LF.
std::string DigestListText(const std::vector<DigestEntry>& entries);

// The progress bar's position: 100 x done / total, rounded, held at cap.
int ProgressPercent(std::uint64_t done, std::uint64_t total, int cap);

// The drive letter of a volume's unit mask: the highest bit among A to Z,
// 0 for none.
wchar_t DriveLetterOfUnitMask(std::uint32_t mask);

// path, or folder\name_n.ext with the smallest n for which nothing exists.
std::wstring NumberedFreeName(const std::wstring& path, const std::function<bool(const std::wstring&)>& exists);

// A starter of the suite, by its version block's values (any case).
bool IsSuiteStarter(const std::wstring& fileDescription, const std::wstring& internalName,
                    const std::wstring& originalFilename);

// The drive-list entry of a letter: "E:   label".
std::wstring DriveEntryText(wchar_t letter, const std::wstring& label);

// The wizard's side picture at its slot's size, w x h pixels, rows top
// down as 0xAARRGGBB, opaque: a vertical gradient from `top` to `bottom`
// (0xRRGGBB) under the motif, an n x n square of BGRA bytes with straight
// alpha, averaged by area down to 64/90 of the width at 13/90, 36/90 of it.
// Drawn, not stretched: a stretched bitmap shows stripes and specks.
inline constexpr int kSideMotifSize = 128;
std::vector<std::uint32_t> SidePicture(int w, int h, std::uint32_t top, std::uint32_t bottom,
                                       const std::vector<std::uint8_t>& motif, int n);

}  // namespace setup
