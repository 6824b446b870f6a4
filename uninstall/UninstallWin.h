// The uninstaller on Win32: its process-wide state, the checks that run on
// a worker, the removal and the dialog.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Outcome.h"
#include "settings/Language.h"
#include "ui/DialogEndWin.h"
#include "ui/DialogState.h"

class BusyGuard;

struct UninstallState {
    UninstallState();
    C_LANGUAGE texts;
    std::wstring programFolder;   // trailing "\"
    std::wstring folderName;
    bool installed = false;       // below the native Program Files
    std::wstring dataFolder;      // trailing "\"
    bool dataInProfile = false;   // below either Program Files folder
    std::wstring windowsFolder, programFiles, programFilesX86, appData, commonPrograms;
    std::wstring desktop, sendTo, programs;
    std::wstring entryName, keyName;
    std::vector<std::wstring> removals;   // the suite's own files beside mvt.exe, full paths
    std::vector<std::wstring> leftovers;  // what a cut-off update left beside the suite's files
    std::vector<std::wstring> shortcuts;  // found pointing at one of the suite's own files
    DialogState dialogs;
    // The checks; tests put their own in.
    std::function<platform::Outcome(UninstallState&)> check;
    std::wstring T(int id) const { return texts.GetText(id); }
};

// Done when removal may go on, else Refused with the text id of the
// refusal. Runs on a worker; it reads files and asks for windows and
// mutexes, nothing more.
platform::Outcome CheckUninstall(UninstallState& s);
// CheckUninstall on its worker through the dialog's guard, taking at least
// the seconds given, the dialog brought to the front before and after; a
// worker that did not run to its end fails (kUninstallerCorrupt shown).
platform::Outcome RunUninstallPreparing(UninstallState& s, BusyGuard& guard, HWND dialog, double seconds);
// Done, or Failed with kNotSuccessful shown, the system's error and what
// stayed: mvt.exe that could not be deleted, or the registry entry that
// could not be removed.
platform::Outcome RemoveInstallation(UninstallState& s);
// The dialog; the pattern tells its failure.
DialogEnd ShowUninstallDialog(UninstallState& s);
int UninstallMain(HINSTANCE instance);
