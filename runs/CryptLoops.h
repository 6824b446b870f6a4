// The work loops of a processing run: every entry of the flat file list is
// tested, encrypted or decrypted, checked by a CRC run over the target, the
// target given its name once complete, checked and (where the source goes)
// on the disk, and then its source deleted (overwritten first when the
// settings ask, under a temporary name, so that a broken-off overwrite
// never stands under the source's name), with each outcome written into
// the entry and counted in the run statistics. The encryption loop ends by wiping the free space of
// marked drives (FreeSpaceRoute.h); files whose sources go are finished by
// the flush pipeline (FlushPipeline.h). Portable: progress goes through
// CryptView, so tests drive the loops without a dialog.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/CancelWord.h"
#include "platform/Outcome.h"

#include "runs/CryptView.h"
#include "runs/ProgressDialogIds.h"
#include "runs/RunFigures.h"

class C_MVT_SC_ENGINE;
class C_WIPE_ENGINE;
class C_WIPE_FREESPACE;
class C_MVT_INI_DATA;
class C_LANGUAGE;
class cMvtScanObjectsData;
class cMvtScanObjectData;
class cMvtScanDriveData;


// Everything one run works with. The GUI thread fills it before the worker
// starts and reads the records after the worker has ended.
struct CryptRun {
    C_MVT_SC_ENGINE* engine = nullptr;
    C_WIPE_ENGINE* wipe = nullptr;
    C_WIPE_FREESPACE* freeSpace = nullptr;
    const C_MVT_INI_DATA* settings = nullptr;
    const C_LANGUAGE* texts = nullptr;
    cMvtScanObjectsData* files = nullptr;
    const cMvtScanObjectData* objects = nullptr;
    cMvtScanDriveData* drives = nullptr;
    RunTotals* totals = nullptr;
    RunStatistics* stats = nullptr;
    bool countRefused = false;
    CancelWord* cancel = nullptr;  // the cancel word; nonzero = stop
    std::atomic<int>* idleSeconds = nullptr;      // kept at 0 while the loop works
    const std::atomic<bool>* programTimerExpired = nullptr;
    // The program must end (its drive pulled, its timer run out): a cancel
    // that comes with it is never lifted for the protective free-space wipe.
    const std::atomic<bool>* endRequested = nullptr;
    bool usbAdfs = false;
    std::wstring programDrive;  // "E:"
    CryptView* view = nullptr;  // null: no progress shown

    // Flushes in flight: threads that put finished targets on the disk, and
    // behind them delete their sources, while the loop works on the next
    // files; 0 runs every file to its end before the next. Two: on a tree of
    // 1,000 files of 1 MiB, 1 to 32 measured against each other under Wine,
    // every depth above two was slower, the more the deeper, on a disk that
    // other work shares.
    int flushWorkers = 2;

    // How a source or a failed target is removed; platform::RemoveFile when
    // empty. Called by one thread at a time, not always the loop's own.
    std::function<bool(const std::wstring& path)> removeFile;

    // How a finished target is put on the disk before its source goes: 0 or
    // the engine's code; the engine's flush when empty. Given the target's
    // name: it still lies under its temporary name, and takes its name only
    // after this. Called by the flush workers, several at a time.
    std::function<int(const std::wstring& target)> flushTarget;

    // How the free space of a marked drive is wiped after the files,
    // stopping early when the cancel is raised; WipeDriveAndFreeSpace with
    // freeSpace when empty.
    std::function<platform::Outcome(const std::wstring& root, int passes)> wipeFreeSpace;
};

// Encrypt (action 1) or decrypt (anything else): Failed when a fatal
// outcome stopped the loop, Cancelled when the cancel stands at its end,
// else Done; the run's statistics hold what the end report lists. An
// exception goes on to the caller after the free-space wipe of marked
// drives and the wipe of the engine's buffers.
platform::Outcome FileActionLoop1(CryptRun& run);
platform::Outcome FileActionLoop0(CryptRun& run);
platform::Outcome RunCryptLoop(CryptRun& run, int action);
