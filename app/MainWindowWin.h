// Inside the main window: its state and the pieces that the window
// procedure and the commands share. Only MainWindow_win.cpp,
// MainCommands_win.cpp and MainCalls_win.cpp include it.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/MainAppWin.h"
#include "app/MainRules.h"
#include "ui/BusyGuardWin.h"

// The main window's own flags, on the GUI thread.
struct MainWindowFlags {
    bool TrayIconPresent = false;
    bool StatusShown = false;
    bool MenuAttached = false;
    bool HelpOpen = false;  // a help file the window opened may still be open
};

struct MainWindowState {
    MainProgram& program;
    MainApp& app;
    HWND window = nullptr;
    platform::UniqueGdiObject<HFONT> boldFont{};
    BusyGuard* guard = nullptr;  // the window's, which keeps MainBusy
    bool destroyed = false;
    // A hand-over that came while a command was busy, taken once idle. Kept
    // here, not in the hidden text control: a run the command starts writes
    // and clears that control.
    std::optional<std::wstring> parkedHandOver{};
    MainWindowFlags flags{};
    // The dialog pattern's end of this window, handed in by the window.
    std::function<void()> endWindow{};

    MainState& S() { return program.State; }
    // A command, drop or hand-over at work: the window is busy, without the
    // wait cursor (the dialog it opens is on top).
    BusyGuard::Hold Busy() { return BusyGuard::Hold(*guard, BusyGuard::Close::Dropped, false); }
    MainObjects& O() { return program.Objects; }
    // The one way the window ends, and with it the program's loop: the
    // close box, Exit, the program's end, an activation that faulted, the
    // PAD program's start. The pattern then knows that it ended.
    void End();

    mainrules::CommandContext Context();
    std::wstring ChannelLine();
    // Buttons, menu items and tray items by id.
    void Apply(const std::vector<mainrules::ItemState>& states);
    void SetTrayTip(const std::wstring& tip);
    void FocusPicture();
};

// The WM_COMMAND part of the window procedure.
void HandleMainCommand(MainWindowState& w, int command, int notifyCode);
// The status lines of the status timer: the channel line, the PAD line
// and, with the default PAD, its "?" button.
void CompleteStatusLines(MainWindowState& w);
void ShowFromTray(MainWindowState& w);
void AttachMainMenu(MainWindowState& w);
// After a change of language: the window's texts, the tray tip and the menus.
void RetextMainWindow(MainWindowState& w);
