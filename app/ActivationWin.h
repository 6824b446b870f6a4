// The passphrase activation dialog. At start-up (not yet running) it is
// the program's first window; while the program runs it switches to another
// stored passphrase.
#pragma once
#include <windows.h>

#include <string>

#include "app/PhraseDialogs.h"
#include "platform/Outcome.h"

class cHtmlHelp;
class C_LANGUAGE;
class C_MVT_INI_DATA;
class C_MVT_PHRFILE;
class C_MVT_SC_ENGINE;

// What the dialog shows and what it gives back.
struct ActivationDialogData {
    // The program's one passphrase buffer: the dialog fills it for the
    // phrase threads, which read and wipe it in place, and wipes it on its
    // way out.
    std::wstring& passphrase;
    // The main window has finished its start: the form that switches to
    // another passphrase, else the start-up form.
    bool running = false;
    bool inTray = false;  // the dialog then carries the program's icon itself
    ProgramCheckFiles programFiles;
    // Recomputed by every activation; kept when that fails.
    ProgramCheckValues programCheck;
};

// What the dialog works with: the engine takes the key, the passphrase
// file holds the channels and their active one.
struct ActivationServices {
    C_MVT_SC_ENGINE& engine;
    C_MVT_PHRFILE& phrases;
    const C_LANGUAGE& texts;
    const C_MVT_INI_DATA& settings;
    DialogState& dialogs;
    const cHtmlHelp* help = nullptr;  // for the tips (null: every tip is a box)
};

// Done after an activation; Cancelled after a close without one (Cancel,
// three passphrases that match no channel, the end request). Failed where
// the check thread failed, deriving the key failed or gave another check
// value, or a program check value could not be computed: the dialog's box
// said so (the text it told is the outcome's). WorkerFailed where the
// dialog could not be made or failed: told as an unexpected error once the
// program ends. After either failure nothing it activated can be trusted,
// and the caller ends the program.
platform::Outcome ShowActivationDialog(HWND owner, ActivationDialogData& data, const ActivationServices& services,
                                       const PhraseWaits& waits = {});
