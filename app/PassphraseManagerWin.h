// The passphrase management dialog: the eight channels with their states; a
// new passphrase programmed into a free channel (only its check value is
// stored), the passphrase of another channel deleted. Sets ChannelsChanged
// when a passphrase was stored, after which the main window makes no
// channel active.
#pragma once
#include <windows.h>

struct MainProgram;

// The dialog's end value, which callers do not use.
INT_PTR ShowPassphraseManager(HWND owner, MainProgram& program);
