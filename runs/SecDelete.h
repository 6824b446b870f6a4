// The secure deletion of a selection: every file of the flat file list that
// may be processed is overwritten and deleted, refusals and failures are
// written into the entries and counted for the end report; a whole drive is
// overwritten through its device. Portable: progress goes through CryptView
// and the system's answers through seams, so tests drive it without a dialog.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/CancelWord.h"
#include "platform/Outcome.h"

#include "runs/CryptView.h"
#include "runs/RunFigures.h"
#include "runs/SecDeleteIds.h"

class C_WIPE_ENGINE;
class C_LANGUAGE;
class cMvtScanObjectsData;
class cMvtScanObjectData;
class cMvtScanDriveData;


struct SecDeleteRun {
    C_WIPE_ENGINE* wipe = nullptr;
    const C_LANGUAGE* texts = nullptr;
    cMvtScanObjectsData* files = nullptr;
    const cMvtScanObjectData* objects = nullptr;
    const cMvtScanDriveData* drives = nullptr;
    RunStatistics* stats = nullptr;
    int passes = 1;
    CancelWord* cancel = nullptr;
    std::atomic<int>* idleSeconds = nullptr;
    const std::atomic<bool>* programTimerExpired = nullptr;
    CryptView* view = nullptr;

    // Seams; the system's answers when empty.
    std::function<bool(const std::wstring&)> canOpen;  // alone, for reading and writing
    std::function<std::wstring(const std::wstring&)> longPath;
    std::function<bool(const std::wstring&)> removeFile;
};

// Overwrites and deletes the file list: Done, Cancelled, or Failed when an
// entry was refused or failed (the run's statistics hold what the end
// report lists). The first wipe or delete failure ends the list.
platform::Outcome SecDeleteFileList(SecDeleteRun& run);

// Drives that a whole-drive wipe never touches: the system's, the program's
// and the one that holds the data folder. root is "E:" or "E:\".
bool IsProtectedWipeDrive(const std::wstring& root, const std::wstring& windowsDrive,
                          const std::wstring& programDrive, const std::wstring& dataFolder);

// Overwrites the whole volume of root with run.passes passes through the
// engine's device access: Done, Cancelled, Failed when closing the device
// failed, or Refused for a protected drive (nothing opened).
platform::Outcome SecDeleteWholeDrive(SecDeleteRun& run, const std::wstring& root, const std::wstring& windowsDrive,
                        const std::wstring& programDrive, const std::wstring& dataFolder);
