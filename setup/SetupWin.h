// The setup on Win32: its process-wide state and the parts of the program
// that the wizard calls: preparation, drive list and write test, the
// installation with its two routes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <functional>
#include <optional>

#include "platform/Listing.h"
#include "platform/Outcome.h"
#include "platform/UniqueHandleWin.h"
#include "settings/Language.h"
#include "setup/SetupRules.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogEndWin.h"
#include "ui/DialogState.h"

// One file that the setup carries and proves against its digest.
struct CarriedFile {
    const wchar_t* name;
    int resource;
    const char* sha256;
    std::vector<std::uint8_t> bytes;
};

struct SetupState {
    SetupState();
    C_LANGUAGE texts;
    DialogState dialogs;
    std::wstring tempFolder;      // fresh, random name, trailing "\"
    std::wstring appData;         // trailing "\"
    std::wstring programFiles;    // trailing "\"
    std::wstring programFilesX86; // the 32-bit one; empty on a 32-bit Windows
    std::wstring defaultTarget;
    std::wstring ownFolder;       // of the setup program, trailing "\"
    std::vector<CarriedFile> carried;
    std::vector<setup::DigestEntry> digests;
    std::wstring agreements[3];   // German, English, French
    int admin = 0;
    // The pauses that keep the preparation page and the copy log in view;
    // only the benchmark sets them to 0.
    int preparePauseMs = 1500;
    int logPauseMs = 600;
    int finishPauseMs = 250;
    // The install helper runs elevated from a folder of its own inside the
    // temporary folder: from the moment it is written until setup ends,
    // neither folder can be renamed and the helper neither written nor
    // deleted by anyone.
    platform::UniqueHandle tempFolderHold;
    platform::UniqueHandle helperFolderHold;
    platform::UniqueHandle helperHold;
    // The drive probes; they run on a worker, never on the wizard's thread.
    // Empty: the system's (ListUsbDrives, GetDriveTypeW).
    std::function<std::wstring()> listDrives;
    std::function<UINT(const std::wstring&)> driveType;
    // The preparation; tests put their own in.
    std::function<platform::Outcome(SetupState&)> prepare;
    // Told as the installation starts reading the target's drive (version
    // blocks, the drive root); tests see on which thread.
    std::function<void()> installProbe;
    // Where the listings of the USB drive's root stop part-way; tests put one in.
    platform::ListingStop listingStop;
    // Finish's opening of the folder window; tests put their own in.
    // Empty: the shell's open.
    std::function<void(const std::wstring&)> exploreFolder;
    // Told on the worker of Finish's pause (finishPauseMs, the moment given
    // the folder window before setup ends), before it; tests hold it there.
    std::function<void()> finishPause;
    // Told before every file operation of the copy from its first removal
    // of an earlier run's leftovers on (the journal, the new files under
    // their temporary names, the commit, its rollback), and once after the
    // last: tests look at the folder there, or stop the copy there.
    std::function<void()> commitStep;

    // Wizard state; its page, route and fonts are the wizard's own.
    bool startMenu = true;
    bool agreed = false;
    bool existing = false;
    bool underProgramFiles = false;
    bool installed = false;       // the installation's files stand
    std::wstring target;
    std::wstring usbDrive;        // "X:"
    std::wstring installFolder;

    std::wstring T(int id) const { return texts.GetText(id); }
    CarriedFile* File(const wchar_t* name);
};

// Preparation: Done, or Refused or Failed with the setup text id that
// says why installation is not possible. Runs on a worker; touches no
// window.
platform::Outcome PrepareSetup(SetupState& s);
// PrepareSetup on its worker through the wizard's guard, the wizard brought
// to the front as it starts and again as it ends; a worker that did not
// run to its end failed the preparation (kPreparingFailed shown).
platform::Outcome RunSetupPreparing(SetupState& s, BusyGuard& guard, HWND dialog);
// Every carried file read and checked against its digest: Done, or Failed
// with kSetupCorrupt shown and the name of the first file that differs.
platform::Outcome VerifyEmbeddedFiles(SetupState& s);
// Failed with kPreparingFailed shown, the system's error and the path.
platform::Outcome ExtractToTempFolder(SetupState& s);
// Failed with the system's error and the path that failed.
platform::Outcome WriteBufferToFile(bool keep, const std::wstring& path, const std::vector<std::uint8_t>& bytes);
// Written, stamped by the extension given, flushed, read back and checked
// against the digest of the bytes: Done, or Failed with nothing left at
// path and the system's error (0 when the read-back differed).
platform::Outcome WriteCheckedFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                                   const std::wstring& extension);
// The whole file at path has the digest given (64 lower-case hex digits).
bool FileHasDigest(const std::wstring& path, const char* sha256);
// The temporary folder held against renaming: Done, or Failed with the
// system's error and the folder (nothing shown: setup cannot go on
// without it and says so as a damaged program).
platform::Outcome HoldTempFolder(SetupState& s);
// Where the install helper is written: a folder inside the temporary one
// that holds nothing but the helper, so that nothing lies beside it that
// a library search could take, and the helper can refuse whatever does.
std::wstring HelperPath(const SetupState& s);
// Right before the helper starts: the file at its path is the one setup
// wrote and holds, and its digest is the built-in one.
bool HelperIsOurs(const SetupState& s);
// Both holds released: the temporary folder may go.
void ReleaseTempFolder(SetupState& s);

// USB drives.
std::wstring ListUsbDrives();
// Every worker of the wizard runs through the wizard's guard.
std::wstring FillDriveCombo(SetupState& s, BusyGuard& guard, HWND dialog, int id);
wchar_t DriveLetterOfBroadcast(LPARAM lp);
// A probe, not a step: a file can be made in the folder at path now (made
// and gone at once). A probe that could not run shows nothing writable;
// why is not told: the wizard says the drive is not ready.
bool IsPathWritable(BusyGuard& guard, const std::wstring& path);

// What a cut-off update left aside under "<name>.~old" goes back to its
// name where that name holds nothing (the drive root's starters too, when
// asked), and only when it is ours: listed by the update's journal, or a
// program file or starter by its version block, a help file by the digest
// setup carries. Failed (kErrorInstallingTo shown, the system's error, the
// file aside) at the first that cannot go back: nothing more is done; and
// before any change, with the root instead of a file, when the listing of
// the drive root stops part-way (s.listingStop). On a worker.
platform::Outcome RestoreCutOffFiles(const SetupState& s, const std::wstring& installFolder, bool withDriveRoot);
// Where setup tells: the preparation's last page or a message box, which
// break their lines differently.
enum class ToldOn { Page, Box };
// What a message names beyond the outcome it tells.
struct Named {
    setup::InstalledVersion found;       // the installation in the folder
    std::optional<std::int32_t> helperExit;  // the install helper's exit code, when it ended failed
};
// What the user is told of how a step of setup ended: nothing when it was
// Done or Cancelled or shows no text; else the text it shows, with the
// path and the system's error it carries. The one place setup turns an
// outcome into words.
std::wstring SetupMessage(const SetupState& s, const platform::Outcome& ended, ToldOn on, const Named& named = {});

// What the installation takes from the wizard: the route chosen and the
// font of the copy log (null: the control's own).
struct InstallChoice {
    int route = setup::kRouteFolder;
    HFONT logFont = nullptr;
};

// The installation run: Done once the files stand; Cancelled when the user
// declined or the elevation was not given; Refused when a check turned it
// away before any change; Failed when the copy or the helper failed. Its
// message (SetupMessage) has been shown before it returns.
platform::Outcome RunSetupInstall(SetupState& s, const InstallChoice& choice, BusyGuard& guard, HWND dialog);

// The wizard's views that the installation switches to.
void ShowFinishView(const SetupState& s, int route, HWND dialog);
std::wstring PageText(const SetupState& s, int route, int page);

// The wizard; the pattern tells its failure.
DialogEnd ShowSetupWizard(SetupState& s);
int SetupMain(HINSTANCE instance);
