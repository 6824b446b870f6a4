// The starter on Win32: its process-wide state, the preparation that runs
// on a worker, the dialog and the main routine.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Listing.h"
#include "platform/Outcome.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "starter/StarterRules.h"
#include "ui/DialogEndWin.h"
#include "ui/DialogState.h"

class BusyGuard;

struct StarterState {
    StarterState();
    C_LANGUAGE texts;
    DialogState dialogs;
    C_MVT_INIFILE ini;  // reads other installations' mvt.ini, never writes
    C_MVT_INI_DATA settings;
    std::wstring driveRoot;   // "R:" or "\\SERVER\SHARE", no trailing "\"
    std::wstring arguments;   // the starter's own, trimmed
    std::vector<std::wstring> installations;
    std::wstring installationFolder;  // the chosen one, with a trailing "\"
    starter::SystemFolders system;    // filled by the preparation
    std::wstring parameters;          // for the main program, "/USB" still to come
    int startMode = 0;
    bool startNow = false, showChoice = false;
    // The preparation; tests put their own in.
    std::function<platform::Outcome(StarterState&)> prepare;
    // Where the search's folder listings stop part-way; tests put one in.
    platform::ListingStop listingStop;
};

// What the dialog ends with.
constexpr INT_PTR kStarterStart = 1;
constexpr INT_PTR kStarterNoStart = 2;

// The first listing of a search that stopped part-way: its folder and the
// system's reason (0: none stopped).
struct StoppedListing {
    std::wstring folder;
    std::uint32_t error = 0;
};
// The disk as Windows lists it. A listing that stops part-way counts as a
// folder that cannot be listed, and the first is noted in stopped.
starter::StarterDisk WindowsDisk(const platform::ListingStop* stop = nullptr, StoppedListing* stopped = nullptr);
// Where the installation's data files lie; installation without a
// trailing "\".
std::wstring InstallationDataFolder(const StarterState& s, const std::wstring& installation);
// I_STARTERMODE or I_LANGUAGE that the settings file stores; none when it
// cannot be read, which the starter takes as nothing stored.
std::optional<int> StoredStarterMode(StarterState& s, const std::wstring& iniPath);
std::optional<int> StoredLanguage(StarterState& s, const std::wstring& iniPath);
// The language that every installation's mvt.ini stores, when they agree.
int CommonLanguageOfInstallations(StarterState& s, int fallback);
// Done, or Refused with the text id of the refusal; runs on the
// preparation worker.
platform::Outcome PrepareStart(StarterState& s);
// PrepareStart on its worker through the dialog's guard; a worker that did
// not run to its end is a failed start (Failed, kStartFailed shown).
platform::Outcome RunPreparingThread(StarterState& s, BusyGuard& guard);
// Where the starter tells: its dialog or a message box, which break their
// lines differently.
enum class StarterToldOn { Dialog, Box };
// What the user is told of how a step of the starter ended: nothing when
// it was Done or Cancelled or shows no text; else its text, then the path
// and the system's error it carries. The one place the starter turns an
// outcome into words.
std::wstring StarterMessage(const C_LANGUAGE& texts, const platform::Outcome& ended, StarterToldOn on);
// The installations into the dialog's list box.
void FillInstallationList(const StarterState& s, HWND dialog, int id);

// Ends with kStarterStart or kStarterNoStart, or fails.
DialogEnd ShowStarterDialog(StarterState& s);
int StarterMain(HINSTANCE instance, const std::wstring& commandLine);
