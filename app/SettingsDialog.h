// The settings dialog's rules, apart from its windows: which setting each
// control shows and how a user's choice maps back into the settings object,
// when a control may be used, the help tip of each control, the note before
// the dialog and what the main window must redo after it. Portable; the
// dialog itself is SettingsDialog_win.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/IniData.h"

class C_LANGUAGE;

namespace settingsdlg {

constexpr int kPageCount = 4;

// What the dialog needs to know besides the settings.
struct SettingsFacts {
    bool changesAllowed = false;  // a master channel is active and mvt.ini opens for writing
    bool usbMode = false;         // started with "/USB"
    bool splashExists = false;    // mvt.bmp is in the data folder
    std::uint32_t keyLenCodeMin = 8, keyLenCodeMax = 8;
};

// A master channel is active and the settings file can be written.
inline bool ChangesAllowed(bool masterActive, bool canOpenSettingsFile) {
    return masterActive && canOpenSettingsFile;
}

//// Check boxes ////

// The setting a plain 0/1 box stands for; nullopt for the boxes with rules
// of their own (IDX_SET_SILENTMB, IDX_SET_USBFAVORITES) and for anything
// that is not a box.
std::optional<IniSetting> CheckBoxSetting(int controlId);
// Whether the box shows as checked.
bool CheckBoxChecked(int controlId, const C_MVT_INI_DATA& s, const SettingsFacts& f);
// The user set the box: stores its setting. False when the box's rule
// stores nothing (a "remove at program end" box while its shortcut is off).
bool StoreCheckBox(int controlId, bool checked, C_MVT_INI_DATA& s);

//// Drop-down lists ////

// The items of a list (IDC_SET_WIPEENCRYPT, IDC_SET_WIPEDECRYPT,
// IDC_SET_WIPEDRIVE, IDC_SET_STARTERMODE, IDC_SET_SILENTMB); the language
// list is filled by the text table itself.
std::vector<std::wstring> ListItems(int controlId, const C_LANGUAGE& texts, const C_MVT_INI_DATA& s);
// The item that shows the stored value, or -1 for none.
int ListItemOf(int controlId, const C_MVT_INI_DATA& s);
// The user chose item: stores the item's value. The value comes from the
// item's position, never from its (translated) text. False for an item
// that the list does not have.
bool StoreListItem(int controlId, int item, C_MVT_INI_DATA& s);

//// Enabling ////

// Whether the control can be used now. Labels follow the control they name.
bool ControlEnabled(int controlId, const C_MVT_INI_DATA& s, const SettingsFacts& f);

//// Help ////

// The tip of a control: a text, optionally followed by a carriage return
// and a second text in upper case, or with its "##" filled by a third.
struct HelpTopic {
    int text = 0;
    int upperSuffix = 0;
    int placeholder = 0;
};
HelpTopic HelpTopicOf(int controlId);
// The tip's text; upper turns the suffix into upper case (the system's rules
// on Windows, so that every language's letters change).
std::wstring HelpText(const HelpTopic& topic, const C_LANGUAGE& texts, std::wstring (*upper)(std::wstring));

//// The Settings command ////

// The note before the dialog opens for viewing only; empty when changes
// are allowed. Lines are separated by carriage returns.
std::wstring SettingsNote(bool masterActive, bool canOpenSettingsFile, const std::wstring& settingsPath,
                          const C_LANGUAGE& texts);

// The settings whose change the main window must follow.
struct WindowSettings {
    std::int32_t language = -1, keyLength = 0, topmost = 0, withoutButtons = 0;
};
WindowSettings WindowSettingsOf(const C_MVT_INI_DATA& s);

struct FollowUp {
    bool closeHelp = false;  // the language changed while a help file is open
    bool retext = false;     // language or key length: every text of the main window again
    bool topmost = false;    // I_WINTOPMOST changed
    bool layout = false;     // I_MAINWITHOUTBUTTONS changed
};
FollowUp FollowUpOf(const WindowSettings& before, const WindowSettings& after, bool helpOpen);

}  // namespace settingsdlg
