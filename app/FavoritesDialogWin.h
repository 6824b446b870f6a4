// The favourites window. It shows the favourites sorted and grouped, lets
// the user pick some of them for a run, and with a master channel active
// edit and save the list. Its rules are in Favorites.h, its template in
// Favorites.rc; the main window's Favourites command (MainCallsWin.h)
// starts the run.
#pragma once
#include <windows.h>

#include <string>

class C_LANGUAGE;
class C_MVT_INI_DATA;
class C_MVT_INI_FAV;
class C_MVT_INIFILE;
class C_MVT_PHRFILE;
class cFileInfo;
class cHtmlHelp;
struct DialogState;
struct OpenFilesSeam;

// What the window shows besides the favourites.
struct FavoritesDialogData {
    std::wstring programDrive;      // "**" in a favourite stands for it; its removal ends the window
    std::wstring settingsFilePath;  // editing needs it writable
    bool usbMode = false;           // a favourite added on the program's drive keeps "**"
};

// What the window works with. Save stores the list and the window's size
// in the settings and writes the settings file; editing needs a master
// channel active.
struct FavoritesDialogServices {
    C_MVT_INI_FAV& favorites;
    C_MVT_INI_DATA& settings;
    C_MVT_INIFILE& iniFile;
    const C_LANGUAGE& texts;
    const C_MVT_PHRFILE& phraseFile;
    const cFileInfo& files;
    DialogState& dialogs;
    const cHtmlHelp* help = nullptr;  // tips; without it every tip is a box
    const OpenFilesSeam* openFiles = nullptr;  // null: the system's open-file dialog
};

struct FavoritesResult {
    // Continue: the caller starts the run of runText, the selected paths
    // as a run's parameter text.
    bool runRequested = false;
    std::wstring runText;
};

// Returns when the window has closed.
FavoritesResult ShowFavoritesDialog(HWND owner, const FavoritesDialogData& data,
                                    const FavoritesDialogServices& services);
