// The uninstaller on Win32: its process-wide state, the checks that run on
// a worker, the removal and the dialog.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Listing.h"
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
    // What the last removal left that should have gone, with the system's
    // error.
    struct Stayed {
        std::wstring path;
        std::uint32_t error = 0;
    };
    std::vector<Stayed> stayed;
    // The folders whose listing for shortcuts stopped part-way, with the
    // system's reason: what was not read may stay.
    std::vector<Stayed> unlisted;
    // Where those listings stop part-way; tests put one in.
    platform::ListingStop listingStop;
    DialogState dialogs;
    // The checks; tests put their own in.
    std::function<platform::Outcome(UninstallState&)> check;
    std::wstring T(int id) const { return texts.GetText(id); }
};

// Done when removal may go on, else Refused with the text id of the
// refusal. Runs on a worker; it reads files and asks for windows and
// mutexes, nothing more.
platform::Outcome CheckUninstall(UninstallState& s);
// The last of the checks: what the removal takes, the suite's files and
// the shortcuts that point at them, and the folders not listed whole.
void CollectWhatGoes(UninstallState& s);
// CheckUninstall on its worker through the dialog's guard, taking at least
// the seconds given, the dialog brought to the front before and after; a
// worker that did not run to its end fails (kUninstallerCorrupt shown).
platform::Outcome RunUninstallPreparing(UninstallState& s, BusyGuard& guard, HWND dialog, double seconds);
// Done, or Failed with kNotSuccessful shown and the first of what stayed
// (stayed lists all, each with the system's error): mvt.exe that could not
// be deleted stops it before anything else goes; any other file, link, the
// start-menu link or its folder, the registry entry that stays, or a
// folder of shortcuts not listed whole is told once the rest has gone.
platform::Outcome RemoveInstallation(UninstallState& s);
// What the user is told of how a step of the uninstaller ended: the text
// it shows (nothing when it shows none), then each path that stayed and
// why, or else the path and the system's error the outcome carries. The
// one place the uninstaller turns an outcome into words.
std::wstring UninstallMessage(const UninstallState& s, const platform::Outcome& ended);
// The dialog; the pattern tells its failure.
DialogEnd ShowUninstallDialog(UninstallState& s);
int UninstallMain(HINSTANCE instance);
