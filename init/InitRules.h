// The initialisation program's portable rules: its paths, the file error
// numbers and their descriptions, the archive names and log lines, the
// checks of the main program's identity and of the first passphrase.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileFormat.h"
#include "platform/Clock.h"
#include "platform/Outcome.h"
#include "resources/version/Version.h"

namespace init {

inline constexpr const wchar_t* kCaption = suite::kProduct;
inline constexpr wchar_t kMainProgramFile[] = L"mvt.exe";
inline constexpr wchar_t kOwnFile[] = L"init.exe";
inline constexpr wchar_t kLogTag[] = L"MVTINIT";
// An agreement text shorter than this is a damaged program file.
inline constexpr std::size_t kAgreementMinLength = 2000;

// A file error number, as init's log lines and messages describe it: the
// system's reason mapped (FileErrorOf), or one of init's own below; 0 none.
// A type of its own, so that it never passes for a text id.
struct FileError {
    constexpr FileError() = default;
    explicit constexpr FileError(int n) : number(n) {}
    int number = 0;
    friend constexpr bool operator==(FileError, FileError) = default;
};

// File error numbers that callers rely on.
inline constexpr FileError kErrIllegalCall{5};  // a step that did not complete
inline constexpr FileError kErrInternal{51};    // a failed write, a failed load
inline constexpr FileError kErrFileNotFound{53};
inline constexpr FileError kErrExists{58};
inline constexpr FileError kErrAccess{75};
// A file longer than its format allows: faulty, never read on.
inline constexpr FileError kErrTooLong = kErrInternal;

// The English description of a file error; "No Error" outside 0 to 255
// and "" for a number without a description.
std::wstring FileErrorDescription(FileError e);
// The file error of a Windows error code.
FileError FileErrorOf(std::uint32_t winError);

// How one of init's file routines or steps ended, and the file error that
// its log line or message describes (0: none). The outcome's Shown() is the
// text id said, its Path() what the failure names (a path, or the command
// or step that stopped), its System() the system's reason.
using FileResult = platform::Result<FileError>;
inline FileResult FileDone(FileError said = {}) { return {platform::Outcome::Done(), said}; }
inline FileResult FileFailed(FileError e, platform::SystemError system, std::wstring path, int shown = 0) {
    return {platform::Outcome::Failed(shown, system, std::move(path)), e};
}

// Everything init works out from where it runs. Folders end with "\".
struct InitPaths {
    std::wstring programFolder;
    std::wstring mainProgramPath;
    std::wstring programFolderName;  // no backslashes
    std::wstring appDataFolder, programFilesFolder, virtualStoreFolder;
    bool isInstalled = false;
    std::wstring dataFolder, archiveFolder, padPath, phrasePath, iniPath;
};
// programFile: init's own full path; the shell folders as Windows gives
// them (26, 38, 28 and the 32-bit Program Files, 42).
InitPaths BuildInitPaths(const std::wstring& programFile, const std::wstring& appData,
                         const std::wstring& nativeProgramFiles, const std::wstring& localAppData,
                         const std::wstring& programFilesX86 = L"");
// After the last "\" once trailing ones are gone.
std::wstring LastComponent(const std::wstring& folder);

// What a failed start of the main program shows: the text, then the
// program and its arguments, as the starter says it.
std::wstring StartFailedMessage(const std::wstring& text, const std::wstring& program, const std::wstring& arguments);

//// Archive ////

// 64 characters, each 0-9 or a-f.
bool IsSha256HexName(const std::wstring& name);
std::wstring Quoted(const std::wstring& text);
// "07-31-2024, 14:25:01; MVTINIT; " + message
std::wstring ArchiveLogLine(const platform::LocalDateTime& t, const std::wstring& message);
// yyyymmdd_hhmmss, the suffix of a renamed data file.
std::wstring TimestampName(const platform::LocalDateTime& t);
// The archive's log beside it: the archive folder without "\" + ".log".
std::wstring ArchiveLogPath(const std::wstring& archiveFolder);

// Where a mvt.phr that is about to be replaced is kept: the archive
// folder + "mvt.phr." + yyyymmdd_hhmmss.
std::wstring KeptPhraseFilePath(const std::wstring& archiveFolder, const platform::LocalDateTime& t);

//// A missing PAD ////

using PadCheck = mvtformat::Check;
struct ArchivedPad {
    std::wstring path;
    PadCheck check{};
};
// The check value of the default PAD, the one a missing PAD is made as.
PadCheck DefaultPadCheck();
// While the PAD is missing: the archived copies of the user's own PAD, to be
// named before the default PAD takes its place. With a readable mvt.phr
// (its PAD check value given) the copies of the PAD it belongs to, none when
// that is the default PAD; without one, every archived PAD but the default.
std::vector<std::wstring> OwnPadCopies(const std::vector<ArchivedPad>& archived,
                                       const std::optional<PadCheck>& phraseFilePad);

//// Preparation ////

struct [[nodiscard]] Check {
    int result = 0;  // 0 or the text id
    std::wstring detail;
};
// The main program's version block against init's own identity.
Check CheckMainProgramIdentity(const std::wstring& mainPath, const std::wstring& originalFilename,
                               const std::wstring& ownPath, const std::wstring& productName,
                               const std::wstring& productVersion, const std::wstring& ownVersion);
// Result 13 (detail: the main program's path) when a text is too short.
Check CheckAgreementTexts(const std::wstring& mainPath, const std::wstring& german, const std::wstring& english,
                          const std::wstring& french);

//// First passphrase ////

// 0 when the entry may be taken, else the text id that says why not:
// empty or a character above U+00FF (30), the two differ (39), too short
// (40), too long (41).
int FirstPassphraseProblem(const std::wstring& entry, const std::wstring& confirm, int minLength, int maxLength);

//// The run ////

// 100 * units / total, rounded, never above 100; 0 for no total.
int ProgressPercent(std::uint64_t units, std::uint64_t total);
// The PAD is written in twenty pieces and the rest.
std::uint32_t PadChunkSize(std::uint32_t padSize);

}  // namespace init
