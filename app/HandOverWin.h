// The main program's entries into a run: a text handed in (dropped names, a
// hand-over from a second start, a menu command) is shown in the main
// window's hidden controls, run through the progress dialog or the
// secure-deletion dialog, and forgotten again.
#pragma once
#include <windows.h>

#include "app/MainState.h"
#include "platform/Outcome.h"

// The receiving side of a hand-over: the text of CTL_HANDOVER_TEXT becomes the
// parameter text of the next run, marked as handed over.
void TakeHandedOverText(MainState& s, HWND mainWindow);

// The parameter text, trimmed, shown in the main window's hidden controls
// (CTL_HANDOVER_TEXT, and CTL_HANDOVER_BUSY checked while it is processed):
// Done, or Refused when there is none.
platform::Outcome TakeHandedInText(MainState& s, HWND mainWindow);
// Forgets the text, its hand-over mark and the run's scan results.
void ClearHandedInRun(MainState& s, HWND mainWindow);

// The processing run of the parameter text, then everything forgotten:
// Refused when there is no text, else how the run's dialog ended (Failed
// after its fault).
platform::Outcome ProcessHandedInPath(MainState& s, HWND mainWindow);
// The secure deletion of the parameter text, then everything forgotten:
// Refused when there is no text, else as DeleteSelection ends.
platform::Outcome ProcessHandedInPathForDeletion(MainState& s, HWND mainWindow);
