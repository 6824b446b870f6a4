// The passphrase activation dialog. At start-up (MainReady not set) it is
// the program's first window; while the program runs it switches to another
// stored passphrase.
#pragma once
#include <windows.h>

#include "app/PhraseDialogs.h"

class cHtmlHelp;
struct MainProgram;

// 0 after an activation and after a close without one (Cancel, three
// passphrases that match no channel, the end request); -1 when the check
// thread failed; -2 when deriving the key failed or gave another check
// value; -3 when a program check value could not be computed. Callers end
// the program on a negative result.
// help is the program's help, for the tips (null: every tip is a box).
int ShowActivationDialog(HWND owner, MainProgram& program, const PhraseWaits& waits = {},
                         const cHtmlHelp* help = nullptr);
