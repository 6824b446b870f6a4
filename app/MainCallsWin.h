// The windows that start-up and the main window's commands open, and the
// menus they attach, each built in its own files beside these: the one
// place where the main window reaches them.
#pragma once
#include <windows.h>

#include "app/MainAppWin.h"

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

// The passphrase activation: negative ends the program.
int Activation(HWND owner, MainProgram& program, MainApp& app);
// True when a passphrase was stored.
bool PassphraseManager(HWND owner, MainProgram& program, MainApp& app);
void ReferenceCheck(HWND owner, MainProgram& program, MainApp& app);
void License(HWND owner, MainProgram& program, MainApp& app);
void About(HWND owner, MainProgram& program, MainApp& app);
// The bodies of the settings and favourites commands.
void SettingsCommand(MainWindowState& w);
void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app);
void SaveProgramFiles(HWND owner, MainProgram& program);

}  // namespace maincalls
