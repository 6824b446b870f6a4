// Which desktop and "Send to" shortcuts the settings want, and what must be
// deleted and written to get there. Portable; the shell work is in
// ShortcutsRefresh_win.cpp.
#pragma once
#include <string>
#include <vector>

struct MainPaths;

struct ShortcutsWanted {
    bool desktop = false, sendTo = false;
    std::wstring label;  // the shortcuts' name, without ".lnk"
};

struct ShortcutsPlan {
    std::wstring desktopLink, sendToLink;  // the links in force afterwards
    std::vector<std::wstring> remove;      // in this order
    std::vector<std::wstring> write;       // in this order
    bool desktopRemoved = false;           // the shell must redraw the desktop
    bool changed = false;                  // something was removed or written
};

// From the links in force (paths.DesktopLinkPath, SendToLinkPath) and
// whether they exist: a link that is no longer wanted, or whose name
// changes, is removed; every wanted link is written again, so that a link
// the user deleted or damaged comes back.
ShortcutsPlan PlanShortcutsRefresh(const ShortcutsWanted& want, const MainPaths& paths, bool desktopLinkExists,
                                   bool sendToLinkExists);
