// The main program's process-wide state: the paths and values start-up
// works out once, the flags of the command line and the settings, the work
// buffer, the data-folder rule, the I/O error texts and the dialog state
// through which the main window, the dialogs and the runs coordinate.
// Portable; the fonts, icons and tray record are in MainStateWin.h.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/CheckSum.h"
#include "platform/Path.h"
#include "runs/RunSession.h"
#include "ui/DialogState.h"

inline constexpr std::size_t kMaxPathChars = 260;
// The checksums read the program files through it, a block at a time.
inline constexpr std::size_t kWorkBufferSize = kCheckSumBlockSize;

// Written once by start-up. Folders end with "\".
struct MainPaths {
    std::wstring ProgramFolder;      // upper case once the data-file paths are built
    std::wstring ProgramPath;        // lower case
    std::wstring ProgramFolderName;  // last component, no backslashes
    std::wstring DataFolder;         // upper case once the data-file paths are built
    std::wstring WindowsFolder;      // upper case
    std::wstring DesktopFolder;      // upper case
    std::wstring SendToFolder;       // upper case
    std::wstring ProgramFilesFolder; // lower case
    std::wstring ProgramFilesX86Folder;  // lower case; empty on a 32-bit Windows
    std::wstring WindowsDrive;       // "C:"
    std::wstring ProgramDriveRoot;   // "E:\"
    std::wstring ProgramDrive;       // "E:"
    std::wstring PadPath;
    std::wstring SplashBitmapPath;
    std::wstring SettingsFilePath;
    std::wstring PhraseFilePath;
    std::wstring PadProgramPath;
    std::wstring InitProgramPath;
    std::wstring CopyProgramPath;
    std::wstring DesktopLinkPath;  // built once the settings give the link label
    std::wstring SendToLinkPath;
};

// What start-up asks the system for; every folder as the system gives it.
struct PathSources {
    std::wstring programFile;         // full path of the running program file
    std::wstring windowsFolder;
    std::wstring desktopFolder;       // shell folder 0
    std::wstring sendToFolder;        // shell folder 9
    std::wstring programFilesFolder;  // shell folder 38
    std::wstring programFilesX86Folder;  // shell folder 42, the 32-bit Program Files
    std::wstring appDataFolder;       // shell folder 26
};

//// Rules ////

// Every path of MainPaths but the two link paths.
MainPaths BuildMainPaths(const PathSources& s);
// The data folder and the data files' paths in it (the folder is upper-cased
// once the paths are built). Start-up gets the folder from the data-folder
// rule; a stand-in host of the tests names its own.
void SetDataFolder(MainPaths& paths, const std::wstring& dataFolder);
void BuildLinkPaths(MainPaths& paths, const std::wstring& linkLabel);

// 2.4.33 as "02040033".
std::wstring ProgramVersionText(int major, int minor, int build);
// 16 times the largest key length code, then " Bit": "128 Bit".
std::wstring KeyLengthTextFor(std::uint32_t keyLenCodeMax);

// ProgramVersion, EngineVersion, KeyLengthText and PadSize.
struct MainState;
void FillEngineValues(MainState& s);

// The fixed font's height for the screen's LOGPIXELSY (points 9).
int FixedFontHeight(int logPixelsY);

// The main window's PAD status line: text 127 for the default PAD, else 126.
class C_LANGUAGE;
std::wstring PadStatusText(const C_LANGUAGE& texts, const std::uint8_t padCheck[8]);

// The text shown when the single-instance mutex cannot be created.
std::wstring InstanceFailureMessage(std::uint32_t win32Error);

// Pauses that let a person see a step land (the desktop redrawn, the
// backup's bar shown, the PAD program up before the main window goes),
// with messages handled meanwhile. A benchmark or a test sets them to 0.
struct MainWaits {
    int padProgramStartMs = 250;  // after the PAD program started, before the main window ends
    int shortcutsMs = 250;        // after the shortcuts changed
    int saveFilesMs = 250;        // after OK in the backup, before the copy starts
};

//// The state ////

// The main program's one state. Start-up fills the paths and values
// (BindMainProgram, MainProgram.h); the command line and the settings set
// the flags; the windows, the dialogs and the runs share the dialog state
// and the run session, which runs/ receives by reference.
struct MainState {
    MainPaths Paths;

    std::wstring ProgramVersion;  // "02040033"
    std::wstring EngineVersion;   // at most 8 characters
    std::wstring KeyLengthText;   // "128 Bit"
    std::uint32_t PadSize = 0;
    std::array<std::uint8_t, 8> PadCheckValue{};

    // Read once at start-up.
    bool IsVersion51OrLater = false;

    // Set by the command line and the settings; never changed afterwards
    // except InTray, which follows the main window. The run session reads
    // UsbMode from its bindings and works out UsbAdfs itself.
    bool UsbMode = false;
    bool PathGiven = false;
    bool PadProgramMissing = false;
    bool StartVisible = true;
    bool InTray = false;

    MainWaits Waits;

    // Which window is on top, the idle count, the end and cancel requests:
    // shared with every dialog and with the runs.
    DialogState Dialogs;

    // The main window's flags that others read: a second instance's
    // hand-over, the dialogs and the runs. MainBusy is kept by a busy guard
    // alone: the main window's, and start-up's while the activation is open.
    // The window's other flags are its own (MainWindowWin.h).
    std::atomic<bool> MainBusy{false};
    std::atomic<bool> MainReady{false};

    // The passphrase text that the dialogs fill just before a phrase
    // thread runs; the threads and the shutdown overwrite it in place.
    std::wstring PassphraseString;

    // Check values of the running program file and of the PAD program,
    // recomputed at every activation; the about box shows ProgramCheckValue.
    std::array<std::uint8_t, 8> ProgramCheckValue{};
    std::array<std::uint8_t, 8> ProgramFileCheckValue{};
    std::array<std::uint8_t, 8> PadProgramCheckValue{};
    bool PadProgramPresent = false;

    // The selection of the next run, its scans and figures.
    RunSession Run{Dialogs};

    // The 1 MiB buffer through which file check values read their files.
    bool AllocateWorkBuffer();
    void ReleaseWorkBuffer();
    std::span<std::uint8_t> WorkBuffer() const {
        return workBuffer_ ? std::span<std::uint8_t>(workBuffer_.get(), kWorkBufferSize) : std::span<std::uint8_t>();
    }

  private:
    std::unique_ptr<std::uint8_t[]> workBuffer_;
};
