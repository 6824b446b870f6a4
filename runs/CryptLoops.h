// The work loops of a processing run: every entry of the flat file list is
// tested, encrypted or decrypted, checked by a CRC run over the target and
// then its source deleted (overwritten first when the settings ask), with
// each outcome written into the entry and counted in the run statistics.
// The encryption loop ends by wiping the free space of marked drives.
// Portable: progress goes through CryptView, so tests drive the loops
// without a dialog.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/CancelWord.h"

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


// Where progress shows. The Windows dialog writes its controls; the default
// shows nothing.
class CryptView {
  public:
    virtual ~CryptView() = default;
    virtual void SetText(int /*control*/, const std::wstring& /*text*/) {}
    virtual void SetBar(int /*control*/, int /*percent*/) {}
    // The shell icon of a drive root in an icon control.
    virtual void SetDriveIcon(int /*control*/, const std::wstring& /*root*/) {}
    // The Close item of the dialog's system menu.
    virtual void EnableClose(bool /*enable*/) {}
};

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
    bool usbAdfs = false;
    std::wstring programDrive;  // "E:"
    CryptView* view = nullptr;  // null: no progress shown

    // Threads that put finished files on the disk and delete their
    // sources while the loop works on the next file; 0 runs every file to
    // its end before the next.
    int flushWorkers = 2;

    // How a source or a failed target is removed; platform::RemoveFile when
    // empty. Called by one thread at a time, not always the loop's own.
    std::function<bool(const std::wstring& path)> removeFile;
};

// Encrypt (action 1) or decrypt (anything else): 1 when a fatal outcome
// stopped the loop, else 0.
int FileActionLoop1(CryptRun& run);
int FileActionLoop0(CryptRun& run);
int RunCryptLoop(CryptRun& run, int action);

// Overwrites the free space of root with passes passes through the
// free-space wipe engine, showing progress through view (may be null) in the
// given controls. 0 on success, the engine's negative code on failure; a
// cancel releases the fill files and returns what the engine last said.
struct FreeSpaceControls {
    int icon = 0, bar = 0, sizeLabel = 0, statusLabel = 0;
};
int WipeDriveAndFreeSpace(C_WIPE_FREESPACE& engine, const C_LANGUAGE& texts, CryptView* view,
                          const FreeSpaceControls& controls, const std::wstring& root, int passes,
                          const CancelWord& cancel, std::atomic<int>* idleSeconds);
