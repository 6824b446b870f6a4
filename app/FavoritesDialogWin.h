// The favourites window and the main window's Favourites command. The
// window shows the favourites sorted and grouped, lets the user start a run
// for some of them, and with a master channel active edit and save the
// list. Its rules are in Favorites.h, its template in Favorites.rc.
#pragma once
#include <windows.h>

class cHtmlHelp;
struct MainProgram;

struct FavoritesResult {
    // Continue: the selected paths are the run's parameter text, and the
    // caller starts the run.
    bool runRequested = false;
};

// Returns when the window has closed. help is the program's help, for the
// tips (null: every tip is a box).
FavoritesResult ShowFavoritesDialog(HWND owner, MainProgram& program, const cHtmlHelp* help = nullptr);

// The Favourites command: the window, owned by the main window when that is
// visible, then the processing run of what Continue left. Does nothing
// without an active channel. The caller's command handling holds MainBusy.
void RunFavoritesCommand(HWND mainWindow, MainProgram& program, const cHtmlHelp* help = nullptr);

