// The figures of a processing or deletion run, carried between the scans,
// the workers, the progress dialogs and the end report in the run session:
// the run totals and the run statistics. Plain data: the workers write
// them while the GUI thread pumps its messages until the worker's end, and
// the GUI thread reads them only after that end, so no lock guards them.
#pragma once
#include <cstdint>

// A file above this size shows its own progress while a run works on it;
// smaller ones go by too fast for a bar.
inline constexpr std::int64_t kBigFileBytes = 1048576;

// What the selection holds. Written before the worker starts (scan
// launchers, processing run) and by the progress dialog.
struct RunTotals {
    std::int32_t files = 0;
    std::int32_t errorCount = 0;  // refused files
    std::int32_t countEncrypted = 0;
    std::int32_t countPlain = 0;
    std::int64_t totalBytes = 0;
    std::int64_t errorBytes = 0;
    std::int64_t bytesEncrypted = 0;
    std::int64_t bytesPlain = 0;
};

// What happened to each entry, in the order the end report knows them.
struct RunStatistics {
    std::int32_t cryptErrors = 0;            // txt::kEncryptError, txt::kDecryptError
    std::int32_t corruptFiles = 0;           // txt::kCorruptFile
    std::int32_t accessDenied = 0;           // txt::kAccessDenied
    std::int32_t deleteFailed = 0;           // txt::kDeleteFailed
    std::int32_t wipeFailed = 0;             // txt::kWipeError
    std::int32_t overwrittenNotDeleted = 0;  // txt::kOverwrittenNotDeleted
    std::int32_t freeSpaceWipeFailed = 0;    // txt::kFreeSpaceWipeError
    std::int32_t noSpace = 0;                // txt::kNoSpace
    std::int32_t invalidExtension = 0;       // txt::kInvalidExtension
    std::int32_t pathTooLong = 0;            // txt::kPathTooLong
    std::int32_t notFound = 0;               // txt::kFileDoesNotExist
    std::int32_t targetExists = 0;           // txt::kNameExists
    std::int32_t otherVersion = 0;           // txt::kOtherVersion
    std::int32_t otherPad = 0;               // txt::kOtherPad
    std::int32_t otherPassphrase = 0;        // txt::kOtherPassphrase
    std::int32_t systemFiles = 0;            // txt::kSystemFile
    std::int32_t hiddenFiles = 0;            // txt::kHiddenFile
    std::int32_t readOnlyFiles = 0;          // txt::kReadOnly
    std::int32_t excludedFiles = 0;          // txt::kExcludedFile
    std::int32_t alreadyEncrypted = 0;       // txt::kAlreadyEncrypted
    std::int32_t alreadyDecrypted = 0;       // txt::kAlreadyDecrypted
    std::int32_t systemFolders = 0;          // txt::kSystemFolder
    std::int32_t excludedFolders = 0;        // txt::kExcludedFolder
    std::int32_t writeFailed = 0;            // txt::kWriteFailed
    std::int32_t hardLinked = 0;             // txt::kHardLinkKept
    std::int32_t notFullyRead = 0;           // txt::kFolderNotFullyRead, folders
    std::int32_t plaintextLeft = 0;          // txt::kPlaintextLeftOnDrive, drives
    std::int32_t entries = 0;                // files of the run totals at the start
    std::int32_t alreadyDone = 0;
    std::int32_t refused = 0;                // excluded and system entries
    std::int32_t failed = 0;                 // fatal outcomes
    std::int32_t skipped = 0;                // skipped with a warning
    std::int32_t foreign = 0;                // other version, PAD or passphrase
    std::int32_t done = 0;
    std::int64_t bytesDone = 0;              // the engine's GetCryptBytesDone at the end
    std::int32_t fatal = 0;                  // 1 when a fatal outcome stopped the run
};

// The rows of the end report: the entries (and drives) that did not go as
// asked, refused ones only where the run counts them.
inline std::int32_t ReportedEntries(const RunStatistics& st, bool countRefused) {
    return st.skipped + st.failed + st.foreign + (countRefused ? st.refused : 0);
}

// The outcome classes of a file entry, shown with the system's icons:
// Fatal "#103", Warning "#101", AlreadyOrForeign "#104", Refused "#105".
// Kept as a value; the icon is chosen only for display.
enum class OutcomeIcon : std::uint8_t { None, Fatal, Warning, AlreadyOrForeign, Refused };
