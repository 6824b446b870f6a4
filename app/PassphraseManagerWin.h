// The passphrase management dialog: the eight channels with their states; a
// new passphrase programmed into a free channel (only its check value is
// stored), the passphrase of another channel deleted.
#pragma once
#include <windows.h>

class cHtmlHelp;
struct MainProgram;

struct PassphraseManagerResult {
    // A passphrase was stored: the main window then makes no channel active.
    bool channelsChanged = false;
};

// help is the program's help, for the tips (null: every tip is a box).
PassphraseManagerResult ShowPassphraseManager(HWND owner, MainProgram& program, const cHtmlHelp* help = nullptr);
