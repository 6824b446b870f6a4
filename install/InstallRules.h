// The install helper's decisions that need no Windows: its command line,
// the refusal of folder names it must not create, the files it expects
// beside itself, and the size it registers. Tested natively.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace install {

// Exit codes. 1 is success; the caller shows one message for every other.
enum [[nodiscard]] ExitCode : int {
    kDone = 1,
    kNotAdmin = -1,
    kNoFiles = -3,            // nothing to copy, or an expected file is missing
    kUnexpectedFile = -4,     // a file beside the helper that it does not carry
    kFolderNotCreated = -5,
    kCopyFailed = -6,
    kRegistryFailed = -7,
    kNotVerified = -8,        // a file differs from its built-in digest
    kMissingParameter = -9,
    kNameEmpty = -11,
    kNameDots = -12,          // "." or ".." or a name ending in a dot or blank
    kNameSeparator = -13,     // "\", "/" or ":"
    kNameWildcard = -14,      // "*", "?", "<", ">", "|", '"'
    kNameControl = -15,       // a character below U+0020
    kNameDevice = -16,        // CON, NUL, COM1, ... with or without extension
    kForeignFile = -17,       // a program file of a suite name in the target is not the suite's
};

struct Arguments {
    std::wstring folderName;
    bool hasStartMenu = false;  // parameter 2 was given and not empty
    int startMenu = 0;          // 0 or 1
    int language = 0;
};

// The parameters after the program's own name: blanks separate them,
// double quotes group them; each is trimmed of blanks and quotes. A number
// loses its sign; a start-menu value other than 0 or 1 counts as 0.
Arguments ParseArguments(const std::wstring& commandLine);

// kDone when the helper may create Program Files\name, else the exit code
// of the refusal. The name comes from another process and this one runs
// elevated: it must name exactly one new folder directly below Program
// Files.
ExitCode CheckFolderName(const std::wstring& name);

// (copied bytes + one PAD file) in KiB, rounded half to even.
std::uint32_t EstimatedSizeKiB(std::uint64_t copiedBytes);

// A file the helper carries the digest of; install gives ".ex_" files
// their ".exe" name.
struct ExpectedFile {
    const wchar_t* name;      // as it lies beside the helper
    const char* sha256;       // 64 lower-case hex digits; null: checked as a bitmap
};
std::wstring InstalledName(const std::wstring& sourceName);  // ".ex_" -> ".exe"

// A Windows bitmap file: "BM", its own size in the header, a known DIB
// header, positive dimensions, pixel data inside the file, at most 5 MiB.
bool IsWellFormedBitmap(std::span<const std::uint8_t> bytes);
inline constexpr std::size_t kMaxBitmapBytes = 5u * 1024 * 1024;

}  // namespace install
