// The settings dialog and the main window's Settings command. The dialog
// stores every change in the settings object at once and says so in its
// result; the command writes mvt.ini afterwards and has the main window
// follow a change of language, key length, topmost or buttons.
#pragma once
#include <windows.h>

#include <functional>

#include "app/MainProgram.h"

class cHtmlHelp;

struct SettingsDialogResult {
    // The user changed a setting: the settings object holds it, mvt.ini
    // does not yet.
    bool changed = false;
};

// Runs the dialog modally over owner (tips through help; without it they
// show as message boxes).
SettingsDialogResult ShowSettingsDialog(HWND owner, MainProgram& program, const cHtmlHelp* help = nullptr);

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

// The body of the Settings command (40008): the note when the settings can
// only be viewed, the dialog, then, unless the program is ending, the write
// of mvt.ini when something changed and the main window's follow-up.
// Returns what the dialog gave.
SettingsDialogResult RunSettingsCommand(HWND mainWindow, MainProgram& program, const MainWindowHooks& hooks);
