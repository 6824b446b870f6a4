// A run session's steps on Windows: the scan launchers, the work loops on a
// worker thread, and the messages and dialogs that every run shows. Each
// step runs its worker while the calling GUI thread pumps.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Outcome.h"
#include "runs/CryptView.h"
#include "runs/RunSession.h"
#include "ui/DialogEndWin.h"

// A step whose worker did not start or threw ends WorkerFailed: it has not
// filled its containers, and nothing of it may be processed.

// The parameter scan of parameters into the session's object and drive
// containers: Done when the selection may be processed (the session's
// parameter text then holds the selection caption), else Refused (the
// records say which and why). selectedLinks lets a link that is itself selected
// through (secure deletion).
platform::Outcome RunScanParams(RunSession& s, HWND dialog, int pathControl, int nameControl,
                                const std::wstring& parameters, bool windowsDriveCheck, bool progress,
                                bool selectedLinks = false);
// The object scan into the flat file list, with the run totals: Done or
// Cancelled (the list is left empty when its worker failed). The temporary
// files of targets are listed only when asked (secure deletion).
platform::Outcome RunScanObjects(RunSession& s, HWND dialog, int pathControl, int countControl, int totalControl,
                                 bool progress, bool listRunTemps = false);
// The free bytes of the selection's drives.
platform::Outcome RunScanDrives(RunSession& s, HWND dialog);
// The first refusal of the scan in a message box centred on owner: Done
// when shown, Refused when there is none to show, Failed when the box
// could not be made.
platform::Outcome ShowFirstRefusal(RunSession& s, HWND owner);
// The work loops (action 1 encrypt, 2 decrypt), as RunCryptLoop ends them;
// however they ended, the session's statistics hold what the end report
// lists. A null view shows nothing.
platform::Outcome RunCryptFiles(RunSession& s, CryptView* view, int action);

// The end report of the session's run (action 1 encrypt, 2 decrypt,
// 3 secure deletion), on this thread: no worker creates windows. Done once
// the user closed it, Failed when it ended on a fault or was not made,
// Refused without texts.
platform::Outcome ShowEndReport(HWND owner, RunSession& s, int all, int action);
