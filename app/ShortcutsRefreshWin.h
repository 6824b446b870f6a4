// Brings the desktop and "Send to" shortcuts in line with the settings
// (I_DESKTOPLINK, I_SENDTOLINK, I_LINKLABEL) after the settings changed.
#pragma once
#include <windows.h>

#include "platform/Outcome.h"

class C_MVT_INI_DATA;
class cFileInfo;
struct MainPaths;

// Runs the refresh on a worker while the caller's messages are handled,
// and updates the link paths in force in paths. After a change the
// caller's messages are handled for redrawWaitMs more, while the shell
// redraws the desktop. Done, true when a shortcut was removed or written
// (a shortcut that could not be is not reported), or WorkerFailed: the
// link paths then stay as they were.
platform::Result<bool> RunShortcutsRefresh(HWND owner, MainPaths& paths, const C_MVT_INI_DATA& settings,
                                           const cFileInfo& files, int redrawWaitMs);
