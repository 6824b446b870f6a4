// The installation run behind the wizard's Install button: free space, an
// existing installation's version, then the install helper (targets in
// Program Files) or the setup's own copy (every other folder and USB
// drives). Questions and messages come from the GUI thread; the workers
// only copy, wait for the helper, and write the log and the bar through
// messages while the wizard pumps.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "engine/PhrFile.h"
#include "platform/File.h"
#include "platform/ListingWin.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "settings/DataFolder.h"
#include "settings/DialogHelpers.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileVersionInfo.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"
#include "settings/InstallEntry.h"
#include "settings/IoErrors.h"
#include "setup/SetupIds.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"

namespace {

using namespace setup;

using ctl::Show;
using ctl::Enable;
using ctl::SetText;
void SetShield(HWND d, bool on) { SendDlgItemMessageW(d, IDOK, BCM_SETSHIELD, 0, on ? 1 : 0); }

int Warn(HWND owner, const std::wstring& text, UINT icon) {
    return MessageBoxW(owner, text.c_str(), kCaption, icon | MB_OK);
}

bool IsStarterFile(const std::wstring& path) {
    C_FILE_VERSION_INFO info;
    return info.LoadWithStrings(path) && IsSuiteStarter(info.FileDescription(), info.InternalName(), info.OriginalFilename());
}

// What the installation reads from the target's drive before it decides:
// read on a worker, since a slow stick would freeze the wizard.
struct InstallFacts {
    bool freeKnown = false;
    std::uint64_t freeBytes = 0;
    InstalledVersion version;       // of mvt.exe, when there is one
    std::wstring foreignProgram;    // a program file of a suite name that is not ours
    std::wstring starterTarget;     // the copy route's starter at the drive root
    std::vector<std::wstring> starters;  // our starters found there
    bool foreignStarter = false;    // the starter target is someone else's file
    UpdateJournal journal;          // left by an update cut off before
    // The drive root's listing, when it stopped part-way: the starters it
    // did not reach would be passed over.
    platform::Outcome rootListed = platform::Outcome::Done();
};

// "<target>.~old": a copy of ours that an update set aside. What the
// update's journal lists is ours; otherwise the program files and the
// starter go by their version blocks, the help files by the digest setup
// carries. The picture is never replaced, so never set aside: a
// "mvt.bmp.~old" that no journal lists is the user's.
bool IsOwnAside(const SetupState& s, const UpdateJournal& journal, const std::wstring& target, bool starter) {
    const std::wstring aside = target + L".~old";
    if (journal.Lists(aside)) return true;
    if (starter) return IsStarterFile(aside);
    const std::wstring name = NameOf(target);
    if (IsSuiteProgramName(name)) {
        C_FILE_VERSION_INFO v;
        return v.LoadWithStrings(aside) &&
               IsSuiteProgramBlock(name, v.FileDescription(), v.InternalName(), v.OriginalFilename());
    }
    if (LowerPath(name) == L"mvt.bmp") return false;
    for (const CarriedFile& f : s.carried) {
        if (LowerPath(f.name) == LowerPath(name)) return FileHasDigest(aside, f.sha256);
    }
    return false;
}

// "<target>.~new": a new file not yet under its name. Ours when the
// journal lists it, when it is a program file or starter of the suite by
// its version block, or a whole copy of the file this setup writes there.
// A half-written file that no journal lists may be anyone's.
bool IsOwnTemp(const SetupState& s, const UpdateJournal& journal, const std::wstring& target, bool starter) {
    const std::wstring temp = target + L".~new";
    if (journal.Lists(temp)) return true;
    if (starter && IsStarterFile(temp)) return true;
    const std::wstring name = starter ? std::wstring(kStarterFile) : NameOf(target);
    if (!starter && IsSuiteProgramName(name)) {
        C_FILE_VERSION_INFO v;
        if (v.LoadWithStrings(temp) &&
            IsSuiteProgramBlock(name, v.FileDescription(), v.InternalName(), v.OriginalFilename()))
            return true;
    }
    const CarriedFile* f = nullptr;
    for (const CarriedFile& c : s.carried) {
        if (LowerPath(c.name) == LowerPath(name)) f = &c;
    }
    std::vector<std::uint8_t> bytes;
    std::uint32_t err = 0;
    return f && !f->bytes.empty() && platform::ReadWholeFile(temp, bytes, err) && bytes == f->bytes;
}

// Where the copy replaces a file, a copy of the old one goes aside under
// "<name>.~old" first, and every new file is written under "<name>.~new":
// a file of either name that is not ours would be overwritten or removed,
// so it stops the run before any change.
std::wstring ForeignAside(const SetupState& s, const UpdateJournal& journal, const std::wstring& target, bool starter) {
    const std::wstring aside = target + L".~old";
    if (!platform::FileExists(target) || !platform::FileExists(aside) || IsOwnAside(s, journal, target, starter)) return {};
    return aside;
}
std::wstring ForeignTemp(const SetupState& s, const UpdateJournal& journal, const std::wstring& target, bool starter) {
    const std::wstring temp = target + L".~new";
    if (!platform::FileExists(temp) || IsOwnTemp(s, journal, target, starter)) return {};
    return temp;
}

InstalledVersion ReadInstalledVersion(const std::wstring& path) {
    C_FILE_VERSION_INFO info;
    InstalledVersion v;
    v.loaded = info.LoadWithStrings(path);
    if (v.loaded && info.FileDescription().empty()) info.LoadFirstTranslation();
    v.fileDescription = info.FileDescription();
    v.major = info.FileVersionMajor();
    v.minor = info.FileVersionMinor();
    v.release = info.FileVersionRelease();
    return v;
}

// A program file of a suite name that the route would replace must be the
// suite's own; anything else is the user's and stops the run before any
// change. mvt.exe has its own check. The copy route's starter at the drive
// root the same way: a Morvantide.exe there that is not our starter is
// someone else's file.
InstallFacts GatherInstallFacts(const SetupState& s, int route) {
    if (s.installProbe) s.installProbe();
    InstallFacts f;
    ULARGE_INTEGER free = {};
    const std::wstring root = VolumeRootOf(s.installFolder);
    f.freeKnown = !root.empty() && GetDiskFreeSpaceExW(root.c_str(), &free, nullptr, nullptr);
    f.freeBytes = free.QuadPart;
    if (s.existing) f.version = ReadInstalledVersion(s.installFolder + L"\\mvt.exe");

    std::vector<const wchar_t*> names = {L"init.exe"};
    if (route == kRouteFolder) names.push_back(L"uninstall.exe");
    if (s.underProgramFiles) names.push_back(kStarterFile);
    for (const wchar_t* name : names) {
        const std::wstring path = s.installFolder + L"\\" + name;
        if (platform::FileExists(path) && !CarriesSuiteBlock(path)) {
            f.foreignProgram = path;
            break;
        }
    }
    if (s.underProgramFiles || s.installFolder.size() < 2) return f;

    const std::wstring drive = UpperPath(s.installFolder.substr(0, 2));
    f.starterTarget = drive + L"\\" + kStarterFile;
    if (route == kRouteUsb) {
        std::vector<std::wstring> exes;
        f.rootListed = ListExeFiles(drive + L"\\", exes, &s.listingStop);
        if (!f.rootListed.Ok()) return f;
        for (const std::wstring& e : exes) {
            if (IsStarterFile(e)) f.starters.push_back(e);
        }
        if (f.starters.size() == 1) f.starterTarget = f.starters[0];
    }
    const bool writesStarter = route == kRouteUsb || LowerPath(drive) != LowerPath(s.programFiles.substr(0, 2));
    f.foreignStarter = writesStarter && f.starters.size() != 1 && platform::FileExists(f.starterTarget) &&
                       !IsStarterFile(f.starterTarget);
    // A file of the journal's name that is no journal is the user's.
    if (std::uint32_t err = 0; f.foreignProgram.empty() && (!ReadUpdateJournal(s.installFolder, f.journal, err) || f.journal.foreign))
        f.foreignProgram = s.installFolder + L"\\" + kUpdateJournalName;
    if (f.foreignProgram.empty()) {
        std::vector<std::wstring> written = {L"mvt.exe", L"init.exe", L"mvt_de.chm", L"mvt_en.chm", L"mvt.bmp"};
        if (route == kRouteFolder) written.push_back(L"uninstall.exe");
        for (const std::wstring& name : written) {
            const std::wstring target = s.installFolder + L"\\" + name;
            // A help file the user made read-only stays as it is, and so
            // does a picture.
            const DWORD a = GetFileAttributesW(target.c_str());
            if (LowerPath(ExtensionOf(name)) == L".chm" && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) continue;
            if (LowerPath(name) == L"mvt.bmp" && a != INVALID_FILE_ATTRIBUTES) continue;
            f.foreignProgram = ForeignAside(s, f.journal, target, false);
            if (f.foreignProgram.empty()) f.foreignProgram = ForeignTemp(s, f.journal, target, false);
            if (!f.foreignProgram.empty()) break;
        }
        const bool starter = writesStarter && (route == kRouteUsb || platform::FileExists(f.starterTarget));
        if (f.foreignProgram.empty() && starter) f.foreignProgram = ForeignAside(s, f.journal, f.starterTarget, true);
        if (f.foreignProgram.empty() && starter) f.foreignProgram = ForeignTemp(s, f.journal, f.starterTarget, true);
    }
    return f;
}

// Done to go on; Cancelled when the user declined; Refused with the
// install folder, its message naming the version found.
platform::Outcome CheckExistingInstallation(SetupState& s, const InstalledVersion& v, HWND dialog) {
    using platform::Outcome;
    const std::wstring where = L"\r\r" + s.installFolder;
    const std::wstring version = VersionText(v.major, v.minor, v.release);
    switch (DecideExisting(v)) {
        case Existing::Foreign: return Outcome::Refused(sutxt::kUnknownInstallation, s.installFolder);
        case Existing::OtherMajor: return Outcome::Refused(sutxt::kNeedsMajorVersion, s.installFolder);
        case Existing::Newer: return Outcome::Refused(sutxt::kNeedsHigherSetup, s.installFolder);
        case Existing::Update:
            break;
    }
    if (s.underProgramFiles) return Outcome::Done();
    const std::wstring ask = FillPlaceholders(s.T(sutxt::kIsUpdated), version) + where;
    return MessageBoxW(dialog, ask.c_str(), kCaption, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK ? Outcome::Done()
                                                                                                 : Outcome::Cancelled();
}

// Starts a program and waits for its end on a worker: Done with its exit
// code; Refused (kHelperRefused, the file) when mayStart, run on the
// worker right before the start, said no; Cancelled when the user
// declined the elevation; Failed (kErrorInstallingTo, the system's error,
// the file) when it could not be started or waited for; or WorkerFailed
// (kErrorInstallingTo). The parameters go whole.
platform::Result<std::int32_t> RunShellWait(BusyGuard& guard, HWND owner, const std::wstring& verb,
                                            const std::wstring& file, const std::wstring& parameters, int show,
                                            const std::function<bool()>& mayStart) {
    DWORD code = 0;
    bool refused = false;
    DWORD failed = 0;
    const platform::Outcome ran = guard.Run([&] {
        if (!mayStart()) {
            refused = true;
            return;
        }
        SHELLEXECUTEINFOW sei = {};
        sei.cbSize = sizeof(sei);
        sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_UNICODE | SEE_MASK_FLAG_NO_UI;
        sei.hwnd = owner;
        sei.nShow = show;
        if (!verb.empty()) sei.lpVerb = verb.c_str();
        sei.lpFile = file.c_str();
        if (!parameters.empty()) sei.lpParameters = parameters.c_str();
        const bool started = ShellExecuteExW(&sei) != FALSE;
        const platform::UniqueHandle process(started ? sei.hProcess : nullptr);
        if (!started || !process) {
            failed = GetLastError();
            if (failed == 0) failed = ERROR_INVALID_FUNCTION;  // started nothing, said nothing
            return;
        }
        DWORD exit = 0;
        if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.get(), &exit))
            failed = GetLastError() ? GetLastError() : ERROR_INVALID_FUNCTION;
        else
            code = exit;
    });
    // The wait's worker failed: whether the program ran is unknown.
    if (!ran.Ok()) return platform::Outcome::WorkerFailed(ran.System(), sutxt::kErrorInstallingTo);
    if (refused) return platform::Outcome::Refused(sutxt::kHelperRefused, file);
    if (failed == ERROR_CANCELLED) return platform::Outcome::Cancelled();
    if (failed != 0) return platform::Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(failed), file);
    return {platform::Outcome::Done(), static_cast<std::int32_t>(code)};
}

// ours: the file is the installation's settings file (read as such, or
// written here). Failed carries the settings writer's error number as the
// system's error, as the message shows it.
platform::Outcome WriteLanguageToIni(const SetupState& s, const std::wstring& path, bool* ours = nullptr) {
    if (ours) *ours = false;
    C_MVT_INIFILE file;
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    file.SetSettingsObject(&data);
    file.SetFavoritesObject(&fav);
    file.InitIniFile(path, 1);
    data.SETCONST(kProduct, -1, 6, 64);
    const auto read = file.ReadIniFile();
    // A settings file that cannot be read is left as it is.
    if (!read.Ok()) return platform::Outcome::Done();
    if (read.Value() == C_MVT_INIFILE::Found::Missing) file.SetIniDefaults();
    else if (data.I_LANGUAGE() == s.texts.CurrentLanguage()) {
        if (ours) *ours = true;
        return platform::Outcome::Done();
    }
    data.I_LANGUAGE(s.texts.CurrentLanguage());
    platform::Outcome written = file.WriteIniFile();
    if (ours) *ours = written.Ok();
    return written;
}

// While the helper works, and while its elevation prompt waits, the page
// says so instead of showing the confirmation under a dead button.
void ShowHelperWait(SetupState& s, HWND dialog, bool wait) {
    for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU, IDC_SETUP_TEXT})
        Show(dialog, id, !wait);
    SetText(dialog, IDC_SETUP_WAIT, s.T(sutxt::kPleaseWait));
    Show(dialog, IDC_SETUP_WAIT, wait);
}

// Done once the helper installed the files; otherwise how it ended, and
// its exit code in helperExit when it ran and failed.
platform::Outcome RunInstallHelper(SetupState& s, int route, BusyGuard& guard, HWND dialog,
                                   std::optional<std::int32_t>& helperExit) {
    using platform::Outcome;
    const std::wstring name = LastComponent(s.installFolder);
    EnableWindow(dialog, FALSE);
    const std::wstring helper = HelperPath(s);
    ShowHelperWait(s, dialog, true);
    // The helper runs elevated: it starts only when it is still exactly the
    // program this setup carries.
    const platform::Result<std::int32_t> ran =
        RunShellWait(guard, dialog, s.admin == 1 ? L"" : L"runas", helper,
                     InstallCommandLine(s.installFolder, s.startMenu, s.texts.CurrentLanguage()), SW_SHOWNORMAL,
                     [&] { return HelperIsOurs(s); });
    const bool refused = ran.Ended().Is() == platform::Ending::Refused;
    if (!refused) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
    EnableWindow(dialog, TRUE);
    if (!ran.Ok() || ran.Value() != 1) ShowHelperWait(s, dialog, false);
    // Not started, declined, or its end not known: the outcome says which.
    if (!ran.Ok()) return ran.Ended();
    if (ran.Value() != 1) {
        // The helper tells its reason by its exit code alone.
        helperExit = ran.Value();
        return Outcome::Failed(sutxt::kErrorInstallingTo, {}, helper);
    }
    const std::wstring data = s.appData + name + L"\\";
    std::uint32_t err = 0;
    // The helper installed the programs: the language is a default the
    // programs also find without this file, so its failure is left untold.
    platform::Ignore(platform::CreateDirectories(StripTrailingBackslashes(data), err));
    platform::Ignore(WriteLanguageToIni(s, data + L"mvt.ini"));
    // The same finish page as the own copy's, with its Explore box.
    ShowFinishView(s, route, dialog);
    return Outcome::Done();
}

//// The setup's own copy ////

// One file the copy puts in place: written and checked under a temporary
// name first; at the commit a copy of the old file stands aside under a
// second name until every new file stands.
struct Placement {
    const CarriedFile* file;
    std::wstring target, shown, temp, backup;
    DWORD oldAttributes = INVALID_FILE_ATTRIBUTES;
    bool written = false, backedUp = false, placed = false;
};

// A step of the copy that failed at path: told as an error installing to
// the folder, with the system's error.
platform::Outcome CopyFailed(const std::wstring& path, DWORD error) {
    return platform::Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(error), path);
}

// Done when nothing is left at path; else Failed (CopyFailed) with the
// removal's error. A leftover of an earlier run may be read-only (a copy of
// a read-only program file): its attribute goes first, or it stays for good.
platform::Outcome RemoveIfPresent(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return platform::Outcome::Done();
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileW(path.c_str())) return platform::Outcome::Done();
    return CopyFailed(path, GetLastError());
}

// A copy of the old file, on the disk before the new one takes the name:
// Done, or Failed (CopyFailed) naming the old file, with the error of the
// step that failed.
platform::Outcome CopyAside(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return CopyFailed(from, GetLastError());
    const DWORD a = GetFileAttributesW(to.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(to.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    platform::UniqueHandle h(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.get() || !FlushFileBuffers(h.get())) return CopyFailed(from, GetLastError());
    return platform::Outcome::Done();
}

struct CopyRun {
    SetupState& s;
    int route;
    HWND dialog;
    std::wstring drive, starterTarget, log;
    std::uint64_t total = 0, done = 0;
    bool starterWritten = false;
    std::vector<std::wstring> placedNames;  // in the install folder
    std::vector<std::wstring> starters;     // recognised at the drive root
    UpdateJournal journal;                  // left by an update cut off before

    void Log(const std::wstring& add) {
        log += add;
        SetDlgItemTextW(dialog, IDC_SETUP_TEXT, log.c_str());
    }
    void Bar(int cap) {
        SendDlgItemMessageW(dialog, IDC_SETUP_PROGRESS, PBM_SETPOS, ProgressPercent(done, total, cap), 0);
    }
    std::uint64_t Size(const wchar_t* name) {
        const CarriedFile* f = s.File(name);
        return f ? f->bytes.size() : 0;
    }
    platform::Outcome CopyProgramFiles();
    platform::Outcome CopyAndWriteIni();

    std::vector<std::wstring> journalPaths;  // what this run's journal lists
    // The journal goes once none of what it lists is left.
    void EndJournal() {
        for (const std::wstring& p : journalPaths) {
            if (platform::FileExists(p)) return;
        }
        if (s.commitStep) s.commitStep();
        std::uint32_t err = 0;
        // A journal that lists nothing left is harmless, and the next update
        // takes it for its own.
        platform::Ignore(RemoveUpdateJournal(s.installFolder, err));
    }
};

// Every old file goes back to its name by one replacing rename, so the name
// holds a whole file throughout; no temporary name stays. Where a rename
// back fails, the new file keeps the name and the old one stays beside it
// under its second name: Failed (CopyFailed) naming the first such old
// copy, after every other file went back all the same.
platform::Outcome RollBack(std::vector<Placement>& plan, const std::function<void()>& step) {
    const auto next = [&step] {
        if (step) step();
    };
    platform::Outcome whole = platform::Outcome::Done();
    for (auto p = plan.rbegin(); p != plan.rend(); ++p) {
        next();
        if (p->placed && p->backedUp) {
            if (MoveFileExW(p->backup.c_str(), p->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                SetFileAttributesW(p->target.c_str(), p->oldAttributes);
            else if (whole.Ok())
                whole = CopyFailed(p->backup, GetLastError());
        } else if (p->placed) {
            DeleteFileW(p->target.c_str());  // there was none before
        } else if (p->backedUp) {
            // The old file never left its name: a copy aside that stays is
            // one the journal lists, and the next run removes it.
            platform::Ignore(RemoveIfPresent(p->backup));
            SetFileAttributesW(p->target.c_str(), p->oldAttributes);
        }
        // Only what this run wrote: an entry the run never reached may have
        // a file of that name that is not ours.
        if (!p->placed && p->written) {
            next();
            DeleteFileW(p->temp.c_str());
        }
    }
    next();
    return whole;
}

// The new files replace the old ones only once all of them are written and
// checked. Each name holds a whole old or a whole new file at every moment,
// whenever the run is cut off (a stick pulled out): a copy of the old file
// goes aside first, then the new one takes the name in one replacing
// rename. A failed step (a help file open in a viewer) puts the old ones
// back. Done once every new file stands; else Failed (CopyFailed) at the
// first step that failed, naming its file, with the plan marked for
// RollBack.
platform::Outcome Commit(std::vector<Placement>& plan, const std::function<void()>& step) {
    const auto next = [&step] {
        if (step) step();
    };
    for (Placement& p : plan) {
        p.oldAttributes = GetFileAttributesW(p.target.c_str());
        if (p.oldAttributes != INVALID_FILE_ATTRIBUTES) {
            next();
            if (platform::Outcome aside = CopyAside(p.target, p.backup); !aside.Ok()) {
                // A half copy aside that stays is one the journal lists.
                platform::Ignore(RemoveIfPresent(p.backup));
                return aside;
            }
            p.backedUp = true;
            // A read-only program file is replaced all the same.
            if (p.oldAttributes & FILE_ATTRIBUTE_READONLY) {
                next();
                SetFileAttributesW(p.target.c_str(), p.oldAttributes & ~FILE_ATTRIBUTE_READONLY);
            }
        }
        next();
        if (!MoveFileExW(p.temp.c_str(), p.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return CopyFailed(p.target, GetLastError());
        p.placed = true;
    }
    for (const Placement& p : plan) {
        if (!p.backedUp) continue;
        next();
        // Every new file stands: an old copy that stays aside is one the
        // journal lists, which then stays, and the next run removes it.
        platform::Ignore(RemoveIfPresent(p.backup));
    }
    next();
    return platform::Outcome::Done();
}

// Failed with kFolderNotCreated or kErrorInstallingTo shown, the first
// step that failed named.
platform::Outcome CopyRun::CopyProgramFiles() {
    using platform::Outcome;
    const std::wstring folder = s.installFolder;
    for (std::size_t at = folder.find(L'\\'); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    // The folder's own creation names it and its error; one that exists
    // without it is no failure.
    const bool made = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
    const DWORD madeError = made ? 0 : GetLastError();
    if (!platform::DirectoryExists(folder))
        return Outcome::Failed(sutxt::kFolderNotCreated, platform::SystemError(madeError),
                               made ? std::wstring() : folder);

    const std::wstring base = folder + L"\\";
    std::vector<Placement> plan;
    std::vector<const wchar_t*> kept;
    const auto add = [&](const wchar_t* name, const std::wstring& target, const std::wstring& shown) {
        plan.push_back({s.File(name), target, shown, target + L".~new", target + L".~old"});
    };
    add(L"mvt.exe", base + L"mvt.exe", L"mvt.exe");
    add(L"init.exe", base + L"init.exe", L"init.exe");
    if (route == kRouteFolder) add(L"uninstall.exe", base + L"uninstall.exe", L"uninstall.exe");
    // The user's own picture and help files made read-only stay.
    if (platform::FileExists(base + L"mvt.bmp")) kept.push_back(L"mvt.bmp");
    else add(L"mvt.bmp", base + L"mvt.bmp", L"mvt.bmp");
    for (const wchar_t* help : {L"mvt_de.chm", L"mvt_en.chm"}) {
        const DWORD a = GetFileAttributesW((base + help).c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) kept.push_back(help);
        else add(help, base + help, help);
    }
    const bool otherDrive = LowerPath(drive) != LowerPath(s.programFiles.substr(0, 2));
    const bool withStarter =
        !starterWritten && (route == kRouteUsb || (platform::FileExists(starterTarget) && otherDrive));
    if (withStarter) add(kStarterFile, starterTarget, starterTarget);

    const auto next = [this] {
        if (s.commitStep) s.commitStep();
    };
    // An earlier run's second names go where they are ours (one that is
    // not stopped the run before it began, and stops it here too): the new
    // file's always, the old copy's where this run sets one aside again,
    // and what the earlier run's journal lists beyond them.
    for (const Placement& p : plan) {
        const bool starter = LowerPath(p.target) == LowerPath(starterTarget);
        if (platform::FileExists(p.temp)) {
            if (!IsOwnTemp(s, journal, p.target, starter)) return CopyFailed(p.temp, ERROR_FILE_EXISTS);
            next();
            if (Outcome gone = RemoveIfPresent(p.temp); !gone.Ok()) return gone;
        }
        if (platform::FileExists(p.target) && platform::FileExists(p.backup)) {
            if (!IsOwnAside(s, journal, p.target, starter)) return CopyFailed(p.backup, ERROR_FILE_EXISTS);
            next();
            if (Outcome gone = RemoveIfPresent(p.backup); !gone.Ok()) return gone;
        }
    }
    std::vector<std::wstring> listed;
    for (const Placement& p : plan) {
        listed.push_back(p.temp);
        if (platform::FileExists(p.target)) listed.push_back(p.backup);
    }
    for (const std::wstring& stale : journal.paths) {
        bool planned = false;
        for (const std::wstring& l : listed) planned = planned || LowerPath(l) == LowerPath(stale);
        if (planned || !platform::FileExists(stale)) continue;
        // An old copy whose name holds nothing is all there is of that file.
        const bool lone = LowerPath(ExtensionOf(stale)) == L".~old" &&
                          !platform::FileExists(stale.substr(0, stale.size() - 5));
        // One that cannot go stays listed, and so stays ours.
        if (!lone) {
            next();
            if (RemoveIfPresent(stale).Ok()) continue;
        }
        listed.push_back(stale);
    }
    // The second names are listed before the first is made: an update cut
    // off anywhere from here leaves nothing the next one could not tell for
    // its own.
    next();
    if (std::uint32_t err = 0; !WriteUpdateJournal(s.installFolder, listed, err))
        return CopyFailed(s.installFolder + L"\\" + kUpdateJournalName, err);
    journalPaths = listed;

    // First every new file under its temporary name, each read back and
    // checked: a full disk or a failed write changes no old file.
    for (Placement& p : plan) {
        Log(L"\t" + p.shown + L" ... ");
        next();
        p.written = true;
        const Outcome put = p.file ? WriteCheckedFile(p.temp, p.file->bytes, ExtensionOf(p.target))
                                   : Outcome::Failed(sutxt::kErrorInstallingTo);
        if (!put.Ok()) {
            // The write's failure is told; nothing new took a name yet.
            platform::Ignore(RollBack(plan, s.commitStep));
            EndJournal();
            return CopyFailed(p.target, put.System().code);
        }
        done += p.file->bytes.size();
        Log(L"OK\r\n");
        Bar(95);
    }
    for (const wchar_t* name : kept) {
        Log(std::wstring(L"\t") + name + L" ... OK\r\n");
        done += Size(name);
        Bar(95);
    }
    if (Outcome committed = Commit(plan, s.commitStep); !committed.Ok()) {
        // The commit's failure is told; an old file that stays beside the
        // new one under its second name is what RollBack can leave, and the
        // journal then stays to call it ours.
        platform::Ignore(RollBack(plan, s.commitStep));
        EndJournal();
        return committed;
    }
    EndJournal();
    if (withStarter) {
        starterWritten = true;
        // Duplicates of our starter go once the new one stands.
        for (const std::wstring& e : starters) {
            if (LowerPath(e) != LowerPath(starterTarget)) DeleteFileW(e.c_str());
        }
    }
    for (const Placement& p : plan) {
        if (LowerPath(FolderOf(p.target)) == LowerPath(base)) placedNames.push_back(NameOf(p.target));
    }
    return platform::Outcome::Done();
}

// The copy and the settings file; a failure names what failed.
platform::Outcome CopyRun::CopyAndWriteIni() {
    using platform::Outcome;
    Log(s.installFolder + L"\r\n");
    if (const Outcome copied = CopyProgramFiles(); !copied.Ok()) return copied;
    // The log first: the uninstaller takes only what it names, also when
    // the settings file fails next.
    const std::wstring logPath = s.installFolder + L"\\" + kInstallLogName;
    std::uint32_t logError = 0;
    if (!WriteInstallLog(s.installFolder, placedNames, &logError))
        return Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(logError), logPath);
    Log(L"\tmvt.ini ... ");
    // The settings file lies in the installation's data folder: in the
    // profile for a folder below the 32-bit Program Files, as the programs
    // look for it there.
    const DataFolderPlace data = DataFolderOf(s.installFolder, s.programFiles, s.programFilesX86, s.appData);
    std::uint32_t err = 0;
    // A folder that cannot be made fails the settings file's write next, which is told.
    if (data.inAppData) platform::Ignore(platform::CreateDirectories(StripTrailingBackslashes(data.folder), err));
    bool iniOurs = false;
    if (const Outcome ini = WriteLanguageToIni(s, data.folder + L"mvt.ini", &iniOurs); !ini.Ok())
        return Outcome::Failed(sutxt::kErrorInstallingTo, ini.System(), ini.Path());
    if (iniOurs && !data.inAppData && !WriteInstallLog(s.installFolder, {L"mvt.ini"}, &logError))
        return Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(logError), logPath);
    Log(L"OK\r\n");
    Bar(100);
    return Outcome::Done();
}

void ShowTargetControls(int route, HWND d, bool show) {
    if (route == kRouteFolder) {
        for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU}) Show(d, id, show);
    } else {
        for (int id : {IDC_SETUP_DRIVE_HEAD, IDC_SETUP_USB_FOLDER, IDC_SETUP_DRIVES}) Show(d, id, show);
    }
}

platform::Outcome InstallProgram(SetupState& s, const InstallChoice& choice, BusyGuard& guard, HWND dialog,
                                 const InstallFacts& facts) {
    using platform::Outcome;
    const int route = choice.route;
    CopyRun run{s, route, dialog, UpperPath(s.installFolder.substr(0, 2)), {}, {}, 0, 0, false, {}, {}, {}, {}};
    run.starterTarget = facts.starterTarget;
    run.starters = facts.starters;
    run.journal = facts.journal;
    if (facts.foreignStarter) return Outcome::Refused(sutxt::kForeignStarter, run.starterTarget);

    run.total = run.Size(L"mvt.exe") + run.Size(L"mvt.bmp") + run.Size(L"mvt_de.chm") + run.Size(L"mvt_en.chm") +
                run.Size(L"init.exe") + run.Size(route == kRouteFolder ? L"uninstall.exe" : kStarterFile);

    ShowTargetControls(route, dialog, false);
    Show(dialog, IDC_SETUP_PROGRESS_HEAD, true);
    Show(dialog, IDC_SETUP_PROGRESS, true);
    SetText(dialog, IDC_SETUP_TEXT, L"");
    SendDlgItemMessageW(dialog, IDC_SETUP_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(choice.logFont), TRUE);
    SendDlgItemMessageW(dialog, IDC_SETUP_PROGRESS, PBM_SETRANGE32, 0, 100);
    SendDlgItemMessageW(dialog, IDC_SETUP_PROGRESS, PBM_SETSTEP, 1, 0);
    SendDlgItemMessageW(dialog, IDC_SETUP_PROGRESS, PBM_SETPOS, 0, 0);

    Outcome copied = Outcome::Done();
    const Outcome ran = guard.Run([&] { copied = run.CopyAndWriteIni(); });
    // The copy's worker failed: what stands is unknown.
    if (!ran.Ok()) copied = Outcome::WorkerFailed(ran.System(), sutxt::kErrorInstallingTo);
    if (!copied.Ok()) {
        ShowTargetControls(route, dialog, true);
        Show(dialog, IDC_SETUP_PROGRESS_HEAD, false);
        Show(dialog, IDC_SETUP_PROGRESS, false);
        SetText(dialog, IDC_SETUP_TEXT, PageText(s, route, 4));
        return copied;
    }
    SendDlgItemMessageW(dialog, IDC_SETUP_PROGRESS, PBM_SETPOS, 100, 0);
    run.Log(L"\r\n" + s.T(s.existing ? sutxt::kUpdatedOk : sutxt::kInstalledOk));
    // The log stays readable a moment; the wizard keeps answering.
    const int pause = s.logPauseMs;
    // The files stand: a pause that cannot run only shortens the log's moment.
    if (pause > 0)
        platform::Ignore(guard.Run([pause] { std::this_thread::sleep_for(std::chrono::milliseconds(pause)); }));
    ShowFinishView(s, route, dialog);
    return Outcome::Done();
}

}  // namespace

// An update that was cut off with a file aside under "<name>.~old" and
// nothing under its name (as older setups left it). It goes back before
// the folder is looked at, or the installation would be taken for a new
// one and the copy deleted; a file of that name that is not ours stays
// where it is. One that cannot go back stops it there, told. Runs on a
// worker (a slow stick).
platform::Outcome RestoreCutOffFiles(const SetupState& s, const std::wstring& installFolder, bool withDriveRoot) {
    UpdateJournal journal;
    // A journal that cannot be read calls nothing ours; the installation
    // names it later.
    if (std::uint32_t err = 0; !ReadUpdateJournal(StripTrailingBackslashes(installFolder), journal, err)) journal = {};
    const auto restore = [&](const std::wstring& name, bool starter) {
        const std::wstring aside = name + L".~old";
        if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES ||
            GetFileAttributesW(aside.c_str()) == INVALID_FILE_ATTRIBUTES || !IsOwnAside(s, journal, name, starter))
            return platform::Outcome::Done();
        if (MoveFileExW(aside.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) return platform::Outcome::Done();
        return platform::Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(GetLastError()), aside);
    };
    // A starter at the drive root may carry any name: ours by its block.
    // The root is listed first: one whose listing stops part-way would
    // leave the starters it did not reach under their second names without
    // a word, so it stops everything before any change.
    std::vector<std::wstring> aside;
    if (withDriveRoot && installFolder.size() >= 2) {
        const std::wstring root = UpperPath(installFolder.substr(0, 2)) + L"\\";
        const std::wstring pattern = root + L"*.exe.~old";
        WIN32_FIND_DATAW fd;
        const platform::UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &fd));
        if (find) {
            std::size_t read = 0;
            DWORD ended = 0;
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) aside.push_back(root + fd.cFileName);
                ++read;
            } while ((ended = platform::NextListed(find.get(), fd, pattern, read, &s.listingStop)) == 0);
            if (platform::StoppedPartWay(ended))
                return platform::Outcome::Failed(sutxt::kErrorInstallingTo, platform::SystemError(ended), root);
        }
    }
    const std::wstring base = StripTrailingBackslashes(installFolder) + L"\\";
    for (const wchar_t* name : {L"mvt.exe", L"init.exe", L"uninstall.exe", L"mvt_de.chm", L"mvt_en.chm"}) {
        if (platform::Outcome back = restore(base + name, false); !back.Ok()) return back;
    }
    for (const std::wstring& a : aside) {
        if (platform::Outcome back = restore(a.substr(0, a.size() - 5), true); !back.Ok()) return back;
    }
    return platform::Outcome::Done();
}

namespace {

// A path and a system error (0: none) as every failure of setup tells
// them, a line each, each line ended by lineBreak.
std::wstring FailureDetail(const SetupState& s, const std::wstring& path, std::uint32_t error, const wchar_t* lineBreak) {
    std::wstring m;
    if (!path.empty()) m += path + lineBreak;
    if (error != 0) m += s.T(sutxt::kSystemError) + IoErrorText(phrfile::FileErrorNumber(error)) + lineBreak;
    return m;
}

}  // namespace

std::wstring SetupMessage(const SetupState& s, const platform::Outcome& ended, ToldOn on, const Named& named) {
    using platform::Ending;
    if (ended.Ok() || ended.Is() == Ending::Cancelled) return {};
    const std::wstring text = s.T(ended.Shown());
    if (text.empty()) return text;  // a step that shows nothing
    const std::wstring& path = ended.Path();
    const std::uint32_t error = ended.System().code;
    const wchar_t* const br = on == ToldOn::Page ? L"\r\n" : L"\r";
    // The installation's failures: the head, the file and the system's
    // error, then the advice; a failed helper names its exit code. A worker
    // that failed without a word says the head alone: what stands is
    // unknown.
    const auto failure = [&](const std::wstring& head) {
        if (ended.Is() == Ending::WorkerFailed && path.empty() && error == 0) return head;
        std::wstring m = head + br + br + FailureDetail(s, path, error, br);
        if (named.helperExit) m += s.T(sutxt::kHelperExitCode) + std::to_wstring(*named.helperExit) + br;
        if (!path.empty() || error != 0) m += br;
        return m + s.T(sutxt::kRestrictedRights);
    };
    const InstalledVersion& v = named.found;
    switch (ended.Shown()) {
        case sutxt::kErrorInstallingTo: return failure(text + s.installFolder);
        case sutxt::kFolderNotCreated: return failure(text);
        case sutxt::kUnknownInstallation: return text + br + br + path;
        case sutxt::kNeedsMajorVersion:
            return FillPlaceholders(text, std::to_wstring(v.major) + L".xx.xx") + br + br + path;
        case sutxt::kNeedsHigherSetup:
            return FillPlaceholders(text, VersionText(v.major, v.minor, v.release)) + br + br + path;
        case sutxt::kHelperRefused:
        case sutxt::kForeignStarter:
        case sutxt::kForeignProgramFile: return FillPlaceholders(text, path);
        case sutxt::kFreeSpaceUnknown: return FillPlaceholders(text, s.installFolder);
        case sutxt::kNotEnoughSpace: return FillPlaceholders(text, std::to_wstring(kRequiredFreeBytes / 1024 / 1024));
    }
    // The preparation's: a refusal says all in its text; a failure names
    // what failed and why.
    if (ended.Is() == Ending::Refused) return text;
    const std::wstring detail = FailureDetail(s, path, error, br);
    return detail.empty() ? text : text + br + br + detail;
}

// The page is filled whole before it shows: a hidden control's place is
// cleared at once, a shown one painted only later, so the page would flash
// up empty with only its "Finish" between "Please wait..." and the finish.
void ShowFinishView(const SetupState& s, int route, HWND dialog) {
    SendMessageW(dialog, WM_SETREDRAW, FALSE, 0);
    SetText(dialog, IDOK, s.T(sutxt::kFinish));
    for (int id : {IDCANCEL, IDC_SETUP_PROGRESS, IDC_SETUP_PROGRESS_HEAD, IDC_SETUP_BACK, IDC_SETUP_TEXT, IDC_SETUP_WAIT})
        Show(dialog, id, false);
    SetText(dialog, IDC_SETUP_FINISH_HEAD, s.T(s.existing ? sutxt::kUpdatedOk : sutxt::kInstalledOk));
    Show(dialog, IDC_SETUP_FINISH_HEAD, true);
    const std::wstring explore = route == kRouteUsb
                                     ? FillPlaceholders(s.T(sutxt::kExploreDrive), s.usbDrive)
                                     : FillPlaceholders(s.T(sutxt::kExploreFolder), s.installFolder);
    SetText(dialog, IDC_SETUP_EXPLORE, explore);
    CheckDlgButton(dialog, IDC_SETUP_EXPLORE, BST_UNCHECKED);
    Show(dialog, IDC_SETUP_EXPLORE, true);
    const int note = s.existing ? IDC_SETUP_FINISH_UPDATE : IDC_SETUP_FINISH_NEW;
    SetText(dialog, note, s.T(sutxt::kNowFinish));
    Show(dialog, note, true);
    Enable(dialog, IDOK, true);
    SetShield(dialog, false);
    SendMessageW(dialog, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(dialog, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

platform::Outcome RunSetupInstall(SetupState& s, const InstallChoice& choice, BusyGuard& guard, HWND dialog) {
    using platform::Outcome;
    SetFocus(GetDlgItem(dialog, IDC_SETUP_SIDE));
    for (int id : {IDOK, IDCANCEL, IDC_SETUP_BACK}) Enable(dialog, id, false);

    InstallFacts facts;
    const Outcome read = guard.Run([&] { facts = GatherInstallFacts(s, choice.route); });
    Outcome result = Outcome::Done();
    Named named;
    if (!read.Ok() || !facts.freeKnown) {
        // Unknown is not "too little": the user learns which it is.
        result = read.Ok() ? Outcome::Failed(sutxt::kFreeSpaceUnknown, {}, s.installFolder)
                           : Outcome::WorkerFailed(read.System(), sutxt::kFreeSpaceUnknown);
    } else if (facts.freeBytes < kRequiredFreeBytes) {
        result = Outcome::Refused(sutxt::kNotEnoughSpace, s.installFolder);
    } else if (!facts.rootListed.Ok()) {
        result = Outcome::Failed(sutxt::kErrorInstallingTo, facts.rootListed.System(), facts.rootListed.Path());
    } else if (s.existing && !(result = CheckExistingInstallation(s, facts.version, dialog)).Ok()) {
        named.found = facts.version;
    } else if (!facts.foreignProgram.empty()) {
        result = Outcome::Refused(sutxt::kForeignProgramFile, facts.foreignProgram);
    } else if (s.underProgramFiles) {
        result = RunInstallHelper(s, choice.route, guard, dialog, named.helperExit);
    } else {
        result = InstallProgram(s, choice, guard, dialog, facts);
    }
    // The one place an installation's ending is told.
    if (const std::wstring told = SetupMessage(s, result, ToldOn::Box, named); !told.empty())
        Warn(dialog, told, MB_ICONWARNING);
    if (!result.Ok()) {
        for (int id : {IDC_SETUP_BACK, IDCANCEL, IDOK}) Enable(dialog, id, true);
    }
    return result;
}
