// The dialog that backs up the program files (the programs, the PAD, the
// passphrase and settings files and the splash picture) into a new dated
// folder, verifying every copy. The template is app/SaveProgramFiles.rc.
#pragma once
#include <windows.h>

struct MainProgram;

// Returns when the dialog has closed.
void ShowSaveProgramFilesDialog(HWND owner, MainProgram& program);
