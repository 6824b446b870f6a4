// The windows that start-up and the main window's commands open, and the
// menus they attach, each built in its own files beside these: the one
// place where the main window reaches them.
#pragma once
#include <windows.h>

#include "app/ActivationWin.h"
#include "app/MainAppWin.h"
#include "app/SettingsDialogWin.h"

struct MainWindowState;

namespace maincalls {

// Both menus with their texts in the current language, and the accelerators.
void BuildMenus(MainProgram& program, MainApp& app);
void SetMenuTexts(MainProgram& program, MainApp& app);
HACCEL BuildAccelerators(HWND window);

// The splash window while start-up loads the data files, when the settings
// and the command line want it and its picture exists.
void ShowSplash(MainProgram& program, MainApp& app);
void EndSplash(MainApp& app);

// The passphrase activation: a fault ends the program.
platform::Outcome Activation(HWND owner, MainProgram& program, MainApp& app);
// True when a passphrase was stored.
bool PassphraseManager(HWND owner, MainProgram& program, MainApp& app);
void ReferenceCheck(HWND owner, MainProgram& program, MainApp& app);
void License(HWND owner, MainProgram& program, MainApp& app);
void About(HWND owner, MainProgram& program, MainApp& app);
// The bodies of the settings and favourites commands.
void SettingsCommand(MainWindowState& w);
void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app);

// The main window's parts of the Settings command; a missing hook is
// skipped.
struct MainWindowHooks {
    const cHtmlHelp* help = nullptr;  // the program's help object: tips, and closing open help
    bool* helpOpen = nullptr;         // the main window's: help it opened may be open
    // Language or key length changed: labels IDT_MAIN_VERSION to
    // IDT_MAIN_DRAGDROP, the buttons, IDT_MAIN_PAD (and IDB_MAIN_PAD_INFO)
    // made anew, the tray tip, the menus, redrawn. The passphrase file has
    // its texts again before this runs.
    std::function<void()> retext;
    std::function<void(bool topmost)> setTopmost;
    std::function<void(bool withoutButtons)> relayout;
    // The desktop and Send To shortcuts after a change.
    std::function<void(HWND mainWindow, MainProgram&)> refreshShortcuts;
};
// The Settings command (40008) with the main window's parts as hooks: the
// note when the settings can only be viewed, the dialog, then, unless the
// program is ending, the write of mvt.ini when something changed and the
// main window's follow-up. Returns what the dialog gave.
SettingsDialogResult RunSettingsCommand(HWND mainWindow, MainProgram& program, const MainWindowHooks& hooks);
// The Favourites command: the window, owned by the main window when that is
// visible, then the processing run of what Continue left. Does nothing
// without an active channel. The caller's command handling holds MainBusy.
void RunFavoritesCommand(HWND mainWindow, MainProgram& program, const cHtmlHelp* help = nullptr);

void SaveProgramFiles(HWND owner, MainProgram& program);

}  // namespace maincalls
