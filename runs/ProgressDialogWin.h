// The progress dialog of a processing run: it scans the session's
// selection, waits for Encrypt or Decrypt (or presses one by itself when the
// selection's text came directly and its switches say so), runs the work
// loops on a worker thread and shows the end report. The template is
// runs/ProgressDialog.rc.
#pragma once
#include <windows.h>

#include "runs/RunSession.h"
#include "ui/DialogEndWin.h"

// Runs the session's selection through the dialog and returns when it has
// closed or failed. The caller clears the selection.
DialogEnd ShowCryptProgressDialog(HWND owner, RunSession& session);
