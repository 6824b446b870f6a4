// The process-wide state of a processing run: the objects a run works with,
// bound once by the program's start-up, the three scan containers, and the
// flags through which the progress dialog, the workers and the program's
// timer coordinate. Portable: the dialog itself is in ProcessRunWin.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "runs/RunFigures.h"
#include "runs/ScanRecords.h"

struct HWND__;
class C_MVT_SC_ENGINE;
class C_WIPE_ENGINE;
class C_WIPE_FREESPACE;
class C_MVT_INI_DATA;
class C_MVT_INI_FAV;
class C_LANGUAGE;
class C_MVT_PHRFILE;
class cFileInfo;
class cMvtExcludedFiles;

struct ProcessRunContext {
    // Bound by start-up; none owned.
    C_MVT_SC_ENGINE* engine = nullptr;
    C_WIPE_ENGINE* wipe = nullptr;
    C_WIPE_FREESPACE* freeSpace = nullptr;
    C_MVT_INI_DATA* settings = nullptr;
    const C_MVT_INI_FAV* favorites = nullptr;
    const C_LANGUAGE* texts = nullptr;
    const C_MVT_PHRFILE* phraseFile = nullptr;
    const cFileInfo* fileInfo = nullptr;
    const cMvtExcludedFiles* excluded = nullptr;
    std::wstring programDrive;  // "E:"
    std::wstring windowsDrive;  // "C:"
    std::wstring dataFolder;    // upper case, ending with "\"
    bool usbMode = false;
    bool usbAdfs = false;       // set by the parameter scan's launcher

    // The selection of the run and where its text came from. A text that
    // another process handed over never presses a button by itself.
    std::wstring parameterText;
    bool handedOver = false;

    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    cMvtScanObjectsData files;

    // Written by the GUI thread (and the program's timer), polled by the workers.
    std::atomic<std::int32_t> cancelRequested{0};
    std::atomic<int> idleSeconds{0};
    std::atomic<bool> programTimerExpired{false};
    std::atomic<bool> endRequested{false};
    std::atomic<bool> runInProgress{false};
    std::atomic<bool> cancelConfirmPending{false};
    std::atomic<HWND__*> mainWindow{nullptr};
    std::atomic<HWND__*> currentDialog{nullptr};

    void ResetIdle() {
        if (!programTimerExpired.load()) idleSeconds.store(0);
    }
};

ProcessRunContext& TheProcessRun();
