// The secure deletion on Windows: the entry from the main window, the dialog
// that chooses the erase cycles and asks for confirmation, and the run on a
// worker thread. The template comes from runs/SecDelete.rc.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runs/SecDelete.h"
#include "settings/DialogHelpersWin.h"

class C_MVT_INIFILE;

// The recycle bin and the format dialog that the whole-drive route reaches;
// tests put their own in place. Null: the shell's own.
// The settings file that stores the chosen cycles is bound by start-up.
struct SecDeleteSeams {
    const RecycleBinSeam* recycleBin = nullptr;
    const FormatDriveSeam* format = nullptr;
    C_MVT_INIFILE* iniFile = nullptr;
};
SecDeleteSeams& TheSecDeleteSeams();

// The run's worker object: set the dialog and the route, launch, read the result.
class SecDelete_class {
  public:
    void P_DLG(HWND dialog) { dialog_ = dialog; }
    void P_FWIPEFREESPACE(int flag) { freeSpace_ = flag; }
    int P_RESULT() const { return 0; }
    // Runs the deletion while this thread pumps; returns when it has ended.
    void Launch();

  private:
    HWND dialog_ = nullptr;
    int freeSpace_ = 0;
};

int RunSecDelete(HWND dialog, int wipeFreeSpace);
int ProcessHandedInPathForDeletion(HWND mainWindow);
INT_PTR ShowSecDeleteDialog(HWND owner);
INT_PTR CALLBACK SecDeleteDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
