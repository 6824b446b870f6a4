// A run session's steps on Windows: the scan launchers, the work loops on a
// worker thread, and the messages and dialogs that every run shows. Each
// step runs its worker while the calling GUI thread pumps.
#pragma once
#include <windows.h>

#include <string>

#include "runs/CryptView.h"
#include "runs/RunSession.h"

// The parameter scan of parameters into the session's object and drive
// containers: the number of refusals, 0 when the selection may be
// processed (the session's parameter text then holds the selection caption).
// selectedLinks lets a link that is itself selected through (secure deletion).
int RunScanParams(RunSession& s, HWND dialog, int pathControl, int nameControl, const std::wstring& parameters,
                  bool windowsDriveCheck, bool progress, bool selectedLinks = false);
// The object scan into the flat file list, with the run totals: 1, 0 when
// cancelled, -1 when its worker failed (the list is left empty). The
// temporary files of targets are listed only when asked (secure deletion).
int RunScanObjects(RunSession& s, HWND dialog, int pathControl, int countControl, int totalControl, bool progress,
                   bool listRunTemps = false);
int RunScanDrives(RunSession& s, HWND dialog);
// The first refusal of the scan in a message box centred on owner; 0 when
// nothing was shown.
int ShowFirstRefusal(RunSession& s, HWND owner);
// The work loops (action 1 encrypt, 2 decrypt): 1 when a fatal outcome
// stopped them, -1 when their worker did not start or threw. A null view
// shows nothing.
int RunCryptFiles(RunSession& s, CryptView* view, int action);

// The end report of the session's run (action 1 encrypt, 2 decrypt,
// 3 secure deletion), on this thread: no worker creates windows.
int ShowEndReport(HWND owner, RunSession& s, int all, int action);
