// The dialog that backs up the program files (the programs, the PAD, the
// passphrase and settings files and the splash picture) into a new dated
// folder, verifying every copy. The template is app/SaveProgramFiles.rc.
#pragma once
#include <windows.h>

#include <string>

#include "app/SaveProgramFiles.h"
#include "platform/Outcome.h"

class C_LANGUAGE;
struct DialogState;

// What the dialog backs up, and how.
struct SaveProgramFilesData {
    BackupSources files;
    std::wstring programVersion;  // ends the dated folder's name
    std::wstring programDrive;    // "E:": its removal ends the program
    // After OK, before the copy: the bar and the greyed buttons show
    // meanwhile. Read at each OK.
    int pauseBeforeCopyMs = 250;
};

// Returns when the dialog has closed: Done after its own close (its
// buttons, Esc, the close box, the program's end), Failed when it could not
// open (with the system's error) or a fault ended it.
platform::Outcome ShowSaveProgramFilesDialog(HWND owner, const SaveProgramFilesData& data, DialogState& dialogs,
                                             const C_LANGUAGE& texts);
