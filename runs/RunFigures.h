// The figures of a processing or deletion run, carried between the scans,
// the workers, the progress dialogs and the end report in the run session:
// the run totals and the run statistics. Plain data: the workers
// write them while the GUI thread waits for the worker, and the GUI thread
// reads them after the worker's end, so no lock guards them.
#pragma once
#include <cstdint>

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
    std::int32_t cryptErrors = 0;            // 181 encrypt / 182 decrypt
    std::int32_t corruptFiles = 0;           // 180
    std::int32_t accessDenied = 0;           // 172
    std::int32_t deleteFailed = 0;           // 190
    std::int32_t wipeFailed = 0;             // 188
    std::int32_t overwrittenNotDeleted = 0;  // 191
    std::int32_t freeSpaceWipeFailed = 0;    // 189
    std::int32_t noSpace = 0;                // 178
    std::int32_t invalidExtension = 0;       // 165
    std::int32_t pathTooLong = 0;            // 171
    std::int32_t notFound = 0;               // 169
    std::int32_t targetExists = 0;           // 170
    std::int32_t otherVersion = 0;           // 159
    std::int32_t otherPad = 0;               // 160
    std::int32_t otherPassphrase = 0;        // 161
    std::int32_t systemFiles = 0;            // 163
    std::int32_t hiddenFiles = 0;            // 193
    std::int32_t readOnlyFiles = 0;          // 164
    std::int32_t excludedFiles = 0;          // 184
    std::int32_t alreadyEncrypted = 0;       // 157
    std::int32_t alreadyDecrypted = 0;       // 158
    std::int32_t systemFolders = 0;          // 162
    std::int32_t excludedFolders = 0;        // 183
    std::int32_t writeFailed = 0;            // 185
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

// The outcome classes of a file entry, shown with the system's icons:
// Fatal "#103", Warning "#101", AlreadyOrForeign "#104", Refused "#105".
// Kept as a value; the icon is chosen only for display.
enum class OutcomeIcon : std::uint8_t { None, Fatal, Warning, AlreadyOrForeign, Refused };
