// The main program on Win32: its start-up and shutdown (ProgramMain), the
// main window with its tray icon, drop target, timers and hand-over, and
// the commands of its menus and buttons. The decisions behind them are in
// MainRules.h.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/MainProgram.h"
#include "app/MainStateWin.h"
#include "platform/Listing.h"
#include "platform/Outcome.h"
#include "platform/UniqueHandleWin.h"

class cHtmlHelp;
class SplashWindow;
struct PhraseWaits;
struct ProgramShell;

// How a command asks the user for files or a folder. Tests hand the
// selection in (the text the file dialog gives: a path, or a folder and
// NUL-separated names); nullopt is a cancel.
struct SelectionSeam {
    std::function<std::optional<std::wstring>(HWND owner, const std::wstring& title, bool folder)> choose;
};

// How the main window reaches the taskbar's notification area
// (Shell_NotifyIconW). Tests stand in for a taskbar that is not there yet.
struct TraySeam {
    std::function<bool(DWORD message, NOTIFYICONDATAW& data)> notify;
};

// What the main program holds beside its portable state: the handles of
// its Win32 objects, made at start-up and released by ShutdownCleanup.
struct MainApp {
    MainApp();
    ~MainApp();
    MainApp(const MainApp&) = delete;
    MainApp& operator=(const MainApp&) = delete;

    HINSTANCE Module = nullptr;
    platform::UniqueHandle Mutex;
    MainResources Resources;
    // Released by ShutdownCleanup; the window detaches the bar as it goes.
    platform::UniqueMenu MainMenu;
    platform::UniqueMenu TrayMenu;
    platform::UniqueAccelerators Accelerators;
    std::unique_ptr<cHtmlHelp> Help;
    std::unique_ptr<SplashWindow> Splash;  // while start-up shows it
    bool SettingsBound = false;  // the settings object has been set up
    bool CleanedUp = false;
    // Start-up reads and checks the PAD on this thread while it binds the
    // settings and texts; joined before its results are read and before
    // the key memory goes.
    std::thread PadLoad;
    struct PadLoadResult {
        bool sizeOk = false;
        std::int64_t size = 0;       // FileSize's result: minus the system's error where it failed
        // Not loaded nor checked until the size is right.
        platform::Outcome pad = platform::Outcome::Refused();
        platform::Outcome phraseCheck = platform::Outcome::Refused();  // the empty passphrase's
    } PadLoaded;
    // From any thread but the load's own (a fault there must not wait for
    // itself); the lock keeps two threads from joining at once.
    void JoinPadLoad() {
        if (std::this_thread::get_id() == PadLoadId.load()) return;
        const std::lock_guard<std::mutex> lock(PadLoadJoin);
        if (PadLoad.joinable()) PadLoad.join();
    }
    std::atomic<std::thread::id> PadLoadId{};
    std::mutex PadLoadJoin;
    const SelectionSeam* Selection = nullptr;  // null: the system's dialogs
    const TraySeam* Tray = nullptr;            // null: the system's taskbar
    const PhraseWaits* ActivationWaits = nullptr;  // null: the activation's own

    // The owner of start-up message boxes: the splash while it is shown.
    HWND SplashOwner() const;
};

// Where start-up takes the program file from; empty: the running module.
struct StartupOptions {
    std::wstring programFile;
    // Runs on the PAD's worker before it reads; tests hold the read there.
    std::function<void()> beforePadRead = {};
    // Where the listing of the program drive's root stops part-way; tests put one in place.
    platform::ListingStop listingStop = {};
};

// The life of the main program on the calling (GUI) thread: single instance
// and hand-over, the data files (or the start of init), splash, activation,
// then one run of the command line's path or the main window, and the
// clean-up. Always 0. It runs behind MainProgramShell.
int ProgramMain(HINSTANCE module, const std::wstring& commandText, MainProgram& program, MainApp& app,
                const StartupOptions& options = {});
// The program shell of mvt: its barrier wipes the passphrase and frees the
// key memory (UnexpectedErrorHandler), then shows "Unexpected bug", owned
// by the splash while it is shown.
ProgramShell MainProgramShell(MainProgram& program, MainApp& app);
// The files and folders no run may touch, from the paths start-up found:
// the data folder, the Windows and program folders, the starters on the
// program's drive. Failed, with the system error and the drive's root,
// when the listing of that root stops part-way: a starter it did not
// reach would be left open to every run.
platform::Outcome FillExcludedFiles(MainProgram& program, const platform::ListingStop* stop = nullptr);
// The clean-up of every way out: the passphrase overwritten, the key memory
// freed, fonts, icons, menus and help released, the exit-time shortcuts
// deleted as the settings say, the mutex closed. Runs once.
void ShutdownCleanup(MainProgram& program, MainApp& app);

// The main window until it is destroyed: a modeless dialog with a loop of
// its own that translates the accelerators. The owner is usually null; the
// template comes from app.Module. False when the window could not be
// created, which has then been said in a message box.
bool ShowMainWindow(HWND owner, MainProgram& program, MainApp& app);

// Calls the settings command makes on the main window after its dialog
// (and RetextMainWindow, MainWindowWin.h).
void SetMainLayout(HWND window, bool withoutButtons);
void SetMainTopmost(HWND window, bool topmost);
