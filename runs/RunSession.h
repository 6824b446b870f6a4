// What a processing or deletion run of the main program works with: the
// long-lived objects that start-up binds, the selection and where its text
// came from, the three scan containers and the run's figures. The main
// program's state holds the one session; the scans, the dialogs and the
// workers of runs/ receive it by reference, and runs/ keeps no state of its
// own. The flags that every dialog honours (cancel, end request, idle
// count) are the program's DialogState, which the session refers to.
// Portable: the dialogs are in ProgressDialogWin.h and SecDeleteWin.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Listing.h"
#include "platform/Outcome.h"
#include "platform/WorkerThread.h"
#include "runs/CryptLoops.h"
#include "runs/RunFigures.h"
#include "runs/ScanRecords.h"
#include "ui/DialogState.h"

class C_MVT_SC_ENGINE;
class C_WIPE_ENGINE;
class C_WIPE_FREESPACE;
class C_MVT_INI_DATA;
class C_MVT_INIFILE;
class C_MVT_INI_FAV;
class C_LANGUAGE;
class C_MVT_PHRFILE;
class cFileInfo;
class cMvtExcludedFiles;
class cMvtScanObjects;
struct RecycleBinSeam;
struct FormatDriveSeam;

// Bound once by the main program's start-up; none owned.
struct RunBindings {
    C_MVT_SC_ENGINE* engine = nullptr;
    C_WIPE_ENGINE* wipe = nullptr;
    C_WIPE_FREESPACE* freeSpace = nullptr;  // null: no free-space wipe
    C_MVT_INI_DATA* settings = nullptr;
    C_MVT_INIFILE* iniFile = nullptr;       // stores what a dialog changed; may be null
    const C_MVT_INI_FAV* favorites = nullptr;
    const C_LANGUAGE* texts = nullptr;
    const C_MVT_PHRFILE* phraseFile = nullptr;
    const cFileInfo* fileInfo = nullptr;
    const cMvtExcludedFiles* excluded = nullptr;
    std::wstring programDrive;  // "E:"
    std::wstring windowsDrive;  // "C:"
    std::wstring dataFolder;    // upper case, ending with "\"
    bool usbMode = false;
    // The recycle bin and the format dialog that a whole-drive deletion
    // reaches; null: the shell's own. Tests put their own in place.
    const RecycleBinSeam* recycleBin = nullptr;
    const FormatDriveSeam* format = nullptr;
    // How the object scan lists its files on its worker: the scan's own walk
    // when empty. Tests put a failing one in place.
    std::function<void(cMvtScanObjects& scan)> listObjects;
    // Where the object scan's folder listings stop part-way: only where the
    // system stops them when empty. Tests put a stop in place.
    platform::ListingStop listingStop;
    // How the work loop's worker runs loop, which works on run: through
    // RunWorkerAndPump when empty. Tests put one in place whose loop
    // throws, or whose worker never starts.
    std::function<platform::WorkerOutcome(CryptRun& run, const std::function<void()>& loop)> cryptWorker;
    // How the secure deletion's free-space route wipes a drive's free space
    // on its worker: the free-space engine when empty. Tests put one in
    // place that wipes nothing, for drives that map to the real disk.
    std::function<platform::Outcome(const std::wstring& root, int passes)> wipeFreeSpace;
};

// Where the parameter text of the next run came from. A text that another
// process handed over never starts encrypting or decrypting by itself: the
// run waits for the user's button, whatever its switches say.
enum class RunOrigin { Direct, HandedOver };

class RunSession {
  public:
    explicit RunSession(DialogState& dialogs) : dialogs(dialogs) {}
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    DialogState& dialogs;  // the program's
    RunBindings bound;
    // A text of the bound table; empty while none is bound.
    std::wstring Text(int id) const;

    // The selection of the next run.
    std::wstring parameterText;
    RunOrigin origin = RunOrigin::Direct;
    void SetParameterText(std::wstring text, RunOrigin from) {
        parameterText = std::move(text);
        origin = from;
    }
    // False for a handed-over text: its run waits for the user.
    bool MayStartByItself() const { return origin == RunOrigin::Direct; }

    // USB mode with the ADFS setting: set by the parameter scan's launcher.
    bool usbAdfs = false;

    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    cMvtScanObjectsData files;
    RunTotals totals;
    RunStatistics stats;
    // Refused entries (excluded, system) belong to the run and are listed
    // in the end report; false when they were left out silently.
    bool countRefused = false;
    // Drives where deleted sources stayed readable that neither a run's end
    // report nor mvt.ini could keep: the program names them before it ends.
    // Outlives every selection.
    std::vector<std::wstring> unkeptDrives;

    // Forgets the selection, its origin and the scan results, so that every
    // run starts from a fresh scan.
    void ClearSelection();
    // Zeroes the figures where a run begins and ends.
    void ClearFigures();
};

// The work loops' view of the session: every object, record and flag they
// need; the caller adds the progress view.
CryptRun MakeCryptRun(RunSession& s);
