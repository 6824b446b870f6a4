// The reference check: the user types a check phrase, the engine derives
// a key state from it over the built-in default PAD (or the user's own,
// as the settings choose), and the keyed checksum of the program file and
// the PAD program is shown for comparison with published values. The
// user's PAD and key state are put back when the dialog closes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/InfoTexts.h"
#include "platform/Outcome.h"

class C_LANGUAGE;
class C_MVT_INI_DATA;
class C_MVT_SC_ENGINE;
struct DialogState;
struct MainResources;

// What the dialog shows and the files it reads.
struct ReferenceCheckData {
    std::wstring versionFigures;  // the program's and the engine's version
    std::wstring programPath;     // the running program file
    std::wstring padProgramPath;  // the PAD program, counted when it exists
    std::wstring padPath;         // the user's PAD file, loaded again at the close
};

// What the dialog works with. padCheck is the check value of the PAD the
// engine holds: every PAD load writes it. phrase is the program's one
// passphrase buffer: the check phrase is trimmed and wiped in it.
struct ReferenceCheckServices {
    C_MVT_SC_ENGINE& engine;
    CheckValue& padCheck;
    std::wstring& phrase;
    std::span<std::uint8_t> workBuffer;  // the checksums read the program files through it
    const C_MVT_INI_DATA& settings;      // the longest phrase, and which PAD the check uses
    const C_LANGUAGE& texts;
    DialogState& dialogs;
    const MainResources& resources;  // the fixed font shows the figures
};

// Where tests step in: called on the dialog's thread once a checksum is
// shown, while the engine holds the check phrase's key.
struct ReferenceCheckProbe {
    std::function<void(HWND dialog)> calculated;
};

// How the dialog ended; either way no caller goes on with other keys than
// the user's. Done: closed, the user's keys back. Cancelled: the program's
// end closed it. Failed: the user's keys could not be had (the built-in PAD
// at the opening, the PAD file at the close), its box said so, and the
// program ends (EndRequested is set). WorkerFailed: a fault ended the
// dialog (or it could not open); the user's PAD and key state are put back
// and the fault is reported, and where that fails the program ends too.
platform::Outcome ShowReferenceCheck(HWND owner, const ReferenceCheckData& data,
                                     const ReferenceCheckServices& services,
                                     const ReferenceCheckProbe* probe = nullptr);
