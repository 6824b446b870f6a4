// The settings dialog. It stores every change in the settings object at
// once and says so in its result; the main window's Settings command
// (MainCallsWin.h) writes mvt.ini afterwards and has the main window follow
// a change of language, key length, topmost or buttons.
#pragma once
#include <windows.h>

#include <string>

class C_LANGUAGE;
class C_MVT_INI_DATA;
class C_MVT_INIFILE;
class C_MVT_PHRFILE;
class cFileInfo;
class cHtmlHelp;
struct DialogState;

// What the dialog shows besides the settings object.
struct SettingsDialogData {
    std::wstring programDrive;      // its removal ends the dialog
    std::wstring splashBitmapPath;  // the start picture's box needs the picture
    bool usbMode = false;           // started with "/USB"
};

// What the dialog works with. Changes are allowed with a master channel
// active and the settings file open for writing; a change of language
// switches the texts at once.
struct SettingsDialogServices {
    C_MVT_INI_DATA& settings;
    C_LANGUAGE& texts;
    DialogState& dialogs;
    const C_MVT_INIFILE& iniFile;
    const C_MVT_PHRFILE& phraseFile;
    const cFileInfo& files;
    const cHtmlHelp* help = nullptr;  // tips; without it they show as message boxes
};

struct SettingsDialogResult {
    // The user changed a setting: the settings object holds it, mvt.ini
    // does not yet.
    bool changed = false;
};

// Runs the dialog modally over owner.
SettingsDialogResult ShowSettingsDialog(HWND owner, const SettingsDialogData& data,
                                        const SettingsDialogServices& services);
