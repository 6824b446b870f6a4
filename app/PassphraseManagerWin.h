// The passphrase management dialog: the eight channels with their states; a
// new passphrase programmed into a free channel (only its check value is
// stored), the passphrase of another channel deleted.
#pragma once
#include <windows.h>

#include <string>

class C_LANGUAGE;
class C_MVT_INI_DATA;
class C_MVT_PHRFILE;
class C_MVT_SC_ENGINE;
class cHtmlHelp;
struct DialogState;

// What the dialog works with. The engine computes a new passphrase's check
// value from passphrase, the program's one passphrase buffer, which the
// phrase thread and the dialog wipe in place.
struct PassphraseManagerServices {
    C_MVT_PHRFILE& phraseFile;  // the channels shown and changed
    C_MVT_SC_ENGINE& engine;
    std::wstring& passphrase;
    const C_MVT_INI_DATA& settings;  // the shortest and longest passphrase
    const C_LANGUAGE& texts;
    DialogState& dialogs;
    const cHtmlHelp* help = nullptr;  // the program's help, for the tips (null: every tip is a box)
};

struct PassphraseManagerResult {
    // A passphrase was stored: the main window then makes no channel active.
    bool channelsChanged = false;
};

PassphraseManagerResult ShowPassphraseManager(HWND owner, const PassphraseManagerServices& services);
