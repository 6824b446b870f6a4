// The main program's decisions, apart from its windows: the command line of
// a first start, the fatal start-up messages, the excluded starter folder,
// which command of the main window runs when, which controls and menu items
// the channels enable, the texts a selection or a drop hands to a run, and
// where the help file is. Portable; the windows that follow them are in
// MainAppWin.h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/version/Version.h"
#include "settings/IniFile.h"
#include "settings/IoErrors.h"

class C_LANGUAGE;
class cFileInfo;

namespace mainrules {

//// Start-up ////

// What the command text of a first start says beyond "/EXIT".
struct StartCommand {
    bool usbMode = false;    // "/USB" was one of its items
    bool pathGiven = false;  // it names more than "/USB"
};
// The items of the command text (blanks separate them, double quotes group
// them and are no part of them, empty items are dropped); the first item
// that reads "/USB" in any case sets USB mode, and any other item means a
// path was given. "/USB" inside a path ("E:\/usb\x") is not the switch.
StartCommand ParseStartCommand(std::wstring_view commandText);

inline constexpr wchar_t kUnexpectedBugMessage[] = L"Unerwarteter Fehler / Unexpected bug";
inline constexpr const wchar_t* kCaption = suite::kProduct;

// The key memory could not be allocated: the message with the Windows error.
std::wstring KeyMemoryFailureMessage(std::uint32_t winError);
// The settings or passphrase file could not be read: its path, then text
// 245 for a file missing or faulty as a whole (no error number), 168 for
// error 53, else 166 with the error's text.
std::wstring LoadFailureMessage(const C_LANGUAGE& texts, const std::wstring& path, std::optional<IoErrorNumber> error);
// The settings file was not read in: a missing file is text 168, a system
// error is said as LoadFailureMessage says its number, and a file too large
// to be ours (or a reader not set up) is text 245.
std::wstring SettingsLoadMessage(const C_LANGUAGE& texts, const std::wstring& path,
                                 const platform::Result<C_MVT_INIFILE::Found>& read);
// The PAD's size check failed: sizeResult is what cFileInfo::FileSize gave.
// A wrong size or a missing PAD is text 245; a PAD that could not be opened
// (another program writes it or holds it alone) is said with its system
// error, as for the settings file, never as a faulty file.
std::wstring PadSizeMessage(const C_LANGUAGE& texts, const std::wstring& padPath, std::int64_t sizeResult);
// The PAD did not load: one that could not be opened or read is said with
// the system error the load carries, else text 248.
std::wstring PadLoadMessage(const C_LANGUAGE& texts, const std::wstring& padPath, const platform::Outcome& load);
// The passphrase file was written for another PAD: the PAD is what changed
// (a whole PAD cannot be told from another by its size), so the message
// names the PAD and not the intact passphrase file.
std::wstring PadMismatchMessage(const C_LANGUAGE& texts, const std::wstring& padPath);
// A named routine failed: text 235 + " in Module.Routine()".
std::wstring RoutineFailureMessage(const C_LANGUAGE& texts, const std::wstring& moduleDotRoutine);
// How the main program tells a routine whose step failed unexpectedly: the
// path the outcome names, the routine, and the system's code it carries.
std::wstring UnexpectedFailureMessage(const C_LANGUAGE& texts, const std::wstring& moduleDotRoutine,
                                      const platform::Outcome& ended);

// The other suite's folder beside the data folder ("X:\A\" gives
// "X:\PELLOMIRAX\"), excluded from every run; none for a data folder that
// is a drive root, which has no parent to put it in.
std::optional<std::wstring> PellomiraxFolderFor(const std::wstring& dataFolder);

// A version block that marks a program file as a starter of the suite (or of
// the other suite), compared without case.
struct StarterMarks {
    const wchar_t* productName;
    const wchar_t* internalName;
    const wchar_t* originalFilename;
};
inline constexpr StarterMarks kOwnStarter{L"" MVT_PRODUCT "-Starter", L"mvtusb", L"" MVT_PRODUCT ".exe"};
inline constexpr StarterMarks kOtherStarter{L"Pellomirax-Starter", L"Pellomirax", L"Pellomirax.exe"};
bool MatchesStarter(const StarterMarks& marks, const std::wstring& productName, const std::wstring& internalName,
                    const std::wstring& originalFilename);

//// The main window ////

// "hh:mm:ss" of a number of seconds, the hours modulo 24.
std::wstring TimeOfDayText(long long seconds);

// Commands of the main window, its tray menu and its buttons.
enum Command : int {
    kCmdShowFromTray = 41000,
    kCmdDefaultPadInfo = 1129,
    kBtnActivate = 1020,
    kBtnManage = 1021,
    kBtnCryptFile = 1022,
    kBtnCryptFolder = 1023,
    kBtnFavorites = 1024,
    kCmdActivate = 40002,
    kCmdManage = 40003,
    kCmdCryptFile = 40004,
    kCmdCryptFolder = 40005,
    kCmdFavorites = 40006,
    kCmdSettings = 40008,
    kCmdExit = 40009,
    kCmdReferenceCheck = 40101,
    kCmdCreatePad = 40102,
    kCmdSavePrograms = 40103,
    kCmdWipeFile = 40105,
    kCmdWipeFolder = 40106,
    kCmdHelp = 40201,
    kCmdLicense = 40202,
    kCmdAbout = 40203,
    kTrayActivate = 41001,
    kTrayCryptFile = 41002,
    kTrayCryptFolder = 41003,
    kTrayFavorites = 41004,
    kTrayExit = 41014,
};

// What a command needs of the program's state.
struct CommandContext {
    bool busy = false;            // MainBusy
    int usedChannels = 0;         // channels A to H that hold a passphrase
    bool channelActive = false;
    bool masterActive = false;
    bool withoutButtons = false;  // I_MAINWITHOUTBUTTONS
    bool defaultPad = false;      // the default PAD is loaded
};
// True when the command runs now (the main window has finished its start).
// Help runs also while busy; every other command only while idle.
bool CommandRuns(int command, const CommandContext& c);
// The menu command a button stands for, or 0.
int ButtonCommand(int button);
// The menu command a tray item stands for (itself when it has none).
int TrayCommand(int item);

// One control, menu item or tray item made enabled or greyed.
struct ItemState {
    int id;
    bool enabled;
};
// The states that depend on the channels when the window's texts are set
// and after an activation: activation with more than one used channel, the
// master-only items, and (after an activation that left a channel active)
// the commands that need any channel.
std::vector<ItemState> ChannelStates(int usedChannels, bool channelActive, bool masterActive, bool padProgramMissing,
                                     bool afterActivation);
// After the passphrase management: the activation items by the number of
// used channels; when the active channel was dropped (channelsChanged and
// more than one used channel), every command that needs a channel greyed.
std::vector<ItemState> ManagementStates(int usedChannels, bool channelsChanged);
// Whether the management leaves no channel active.
bool ManagementDropsChannel(int usedChannels, bool channelsChanged);

// The parameter text of dropped names: each in double quotes and followed
// by a blank.
std::wstring DropParameterText(const std::vector<std::wstring>& names);
// The parameter text of a file or folder selection: NULs and blanks cut from
// both ends; a folder followed by NUL-separated names gives every name's full
// path in double quotes (QuotedPathList), anything else the text in double
// quotes. Empty when nothing was chosen.
std::wstring SelectionParameterText(const cFileInfo& files, std::wstring chosen);

//// Help ////

// The help file: the first of base + ".chm", ".htm", ".pdf" that exists,
// base being programFolder (lower case) + "mvt_" + the language code; then
// the same with the English code unless the language is English. Empty when
// none exists; missingName is then the current language's ".chm" name.
struct HelpLookup {
    std::wstring file;
    std::wstring missingName;
};
HelpLookup FindHelpFile(const std::wstring& programFolder, const std::wstring& languageCode,
                        const std::wstring& englishCode, bool english,
                        const std::function<bool(const std::wstring&)>& exists);
bool IsChmFile(const std::wstring& path);

}  // namespace mainrules
