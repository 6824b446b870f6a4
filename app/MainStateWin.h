// The main program's Win32 state: the fixed font, the icons, the tray
// record, and the start-up queries that fill the portable state.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "app/MainState.h"
#include "platform/Outcome.h"
#include "platform/UniqueHandleWin.h"
#include "runs/RunFigures.h"

struct MainResources {
    platform::UniqueGdiObject<HFONT> FixedFont;
    platform::UniqueIcon ProgramIcon32;   // "#500"
    HICON ProgramIcon16 = nullptr;        // "#500", shared: the system releases it
    platform::UniqueIcon ProgressIcon16;  // "#906"
    platform::UniqueIcon MainPicture32;   // "#904" at its slot's size, from the main window
    // Outcome icons by OutcomeIcon: the refused one exists only small.
    platform::UniqueIcon WarningIcon16, WarningIcon32;
    platform::UniqueIcon FatalIcon16, FatalIcon32;
    platform::UniqueIcon InfoIcon16, InfoIcon32;
    platform::UniqueIcon RefusedIcon16;
    NOTIFYICONDATAW TrayIconData{};
};

inline constexpr UINT kTrayCallbackMessage = 1424;

// Courier New, 9 points on this screen.
LOGFONTW InitFixedFont();
// The fixed font once: Done when it is there, Failed when the system made
// none (the windows then keep their own font).
platform::Outcome CreateFixedFont(MainResources& r);
// The program's icons from module and the outcome icons from the system's
// stock set (the system's own numbered icons do not load everywhere).
// Missing ones stay null.
void LoadMainIcons(MainResources& r, HINSTANCE module);
// Handles the thread's messages for ms milliseconds (none for 0 or less);
// a WM_QUIT ends it early and stays queued for the loop above.
void PauseWithMessages(int ms);
// The outcome icon for display; null for OutcomeIcon::None.
HICON OutcomeIconHandle(const MainResources& r, OutcomeIcon outcome, bool large);
// Deletes the font and every owned icon; the shared program icon is left
// to the system.
void ReleaseMainResources(MainResources& r);

// The tray record of the main window: size of the full record, callback
// message 1424, the small program icon and the tip cut to 127 characters.
void FillTrayIconData(MainResources& r, HWND mainWindow, HINSTANCE module, const std::wstring& tip);

// Start-up: the program file, the Windows and shell folders and the data
// folder; the Windows version flags. A programFile given stands in for the
// module's own file (a test starts the program's steps for a folder of its own).
void FillMainPaths(MainState& s, HMODULE module, const std::wstring& programFile = {});

// A single-instance mutex that cannot be created ends the program with
// this message instead of silently.
void ReportInstanceFailure(DWORD win32Error);
