// The processing run on Windows: the scan launchers, the progress dialog
// that scans a selection, waits for Encrypt or Decrypt and runs the work
// loops on a worker thread, and the end report. The dialog templates come
// from runs/ProcessRun.rc, linked into the program.
#pragma once
#include <windows.h>

#include <string>

#include "runs/ProcessRun.h"

// Launchers: each runs its scan on a worker thread while this thread pumps.
int RunScanParams(HWND dialog, int pathControl, int nameControl, const std::wstring& parameters, bool windowsDriveCheck,
                  bool progress, bool selectedLinks = false);
int RunScanObjects(HWND dialog, int pathControl, int countControl, int totalControl, bool progress);
int RunScanDrives(HWND dialog);
// The first refusal in a message box centred on owner; 0 when nothing was shown.
int ShowFirstRefusal(HWND owner);

// The work loops on a worker thread: 1 when a fatal outcome stopped them.
int RunCryptFiles(HWND dialog, bool progress, int action);

// Opens the progress dialog for the context's parameter text and returns
// when it has closed; empties the text and the scan containers after it.
// The handed-in text, trimmed, shown in the main window's hidden controls;
// false when there is none.
bool TakeHandedInText(HWND mainWindow);
// Forgets the handed-in text, its hand-over mark and the run's scan results.
void ClearHandedInRun(HWND mainWindow);
int ProcessHandedInPath(HWND mainWindow);
void ShowCryptProgressDialog(HWND owner);
INT_PTR CALLBACK CryptProgressDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The end report of a run (action 1 encrypt, 2 decrypt, 3 secure deletion):
// in its own worker thread while the caller pumps, or on this thread.
int RunShowCryptError(HWND owner, int all, int action);
int ShowEndReport(HWND owner, int all, int action);
