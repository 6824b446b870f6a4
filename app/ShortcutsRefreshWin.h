// Brings the desktop and "Send to" shortcuts in line with the settings
// (I_DESKTOPLINK, I_SENDTOLINK, I_LINKLABEL) after the settings changed.
#pragma once
#include <windows.h>

struct MainProgram;

// Runs the refresh on a worker while the caller's messages are handled,
// and updates the link paths in force. 1 when a shortcut was removed or
// written (failures are not reported), else 0.
int RunShortcutsRefresh(HWND owner, MainProgram& program);
