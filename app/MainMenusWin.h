// The menu bar, the tray menu and the accelerator table of the main window,
// built from the tables of MainMenus.h. Items are made with a stand-in text
// and get their real texts from the Set...Texts calls, which the window
// runs again after a change of language.
#pragma once
#include <windows.h>

#include "platform/UniqueHandleWin.h"

class C_LANGUAGE;

// The menu bar in the current language; "Creating PAD" greyed when the PAD
// program is missing. Null when it could not be made. Detach it from a
// window before the window goes: the window would destroy it too.
platform::UniqueMenu BuildMainMenu(const C_LANGUAGE& texts, bool padProgramMissing);
void SetMainMenuTexts(HMENU menuBar, const C_LANGUAGE& texts);

// The tray menu in the current language; "Open" is its default item when
// the system shows default items (5.1 or later).
platform::UniqueMenu BuildTrayMenu(const C_LANGUAGE& texts, bool markDefault);
void SetTrayMenuTexts(HMENU trayMenu, const C_LANGUAGE& texts);

// Ctrl+A, Ctrl+F, Alt+F4 and F1; the caller destroys it.
HACCEL BuildAccelerators();
