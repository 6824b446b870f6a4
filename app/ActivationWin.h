// The passphrase activation dialog. At start-up (MainReady not set) it is
// the program's first window; while the program runs it switches to another
// stored passphrase.
#pragma once
#include <windows.h>

#include "app/PhraseDialogs.h"

struct MainProgram;

// 0 after an activation and after a close without one (Cancel, three
// passphrases that match no channel, the end request); -1 when the check
// thread failed; -2 when deriving the key failed or gave another check
// value; -3 when a program check value could not be computed. Callers end
// the program on a negative result.
int ShowActivationDialog(HWND owner, MainProgram& program, const PhraseWaits& waits = {});
