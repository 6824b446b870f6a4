#include <windows.h>
#include <commctrl.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/HandOverWin.h"
#include "app/MainAppWin.h"
#include "app/MainCallsWin.h"
#include "app/MainRules.h"
#include "app/EngineEnds.h"
#include "app/MainTexts.h"
#include "ui/PhraseThreadsWin.h"
#include "platform/MessagePump.h"
#include "platform/SingleInstanceWin.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileVersionInfo.h"
#include "ui/HtmlHelp.h"
#include "ui/ProgramShellWin.h"
#include "app/SplashWin.h"
#include "engine/ScEngineConst.h"
#include "runs/RunDecisions.h"
#include "runs/SecDeleteWin.h"

using namespace mainrules;

MainApp::MainApp() = default;
MainApp::~MainApp() { JoinPadLoad(); }

namespace {

// A fatal start-up step: the message is composed while the texts still
// stand, then the clean-up runs, then the message shows (owned by the
// splash while it is there), and the program ends.
int Fatal(MainProgram& program, MainApp& app, const std::wstring& text) {
    ShutdownCleanup(program, app);
    MessageBoxW(app.SplashOwner(), text.c_str(), kCaption, MB_OK | MB_ICONERROR);
    maincalls::EndSplash(app);
    return 0;
}

bool DataFileMissing(const MainProgram& program) {
    const cFileInfo& f = program.Objects.FileInfo;
    const MainPaths& p = program.State.Paths;
    return !f.FileExists(p.PadPath) || !f.FileExists(p.PhraseFilePath) || !f.FileExists(p.SettingsFilePath);
}

// Reads the PAD into the key memory and computes the check value of the
// empty passphrase, which the passphrase file compares against; the check
// takes microseconds once the PAD is there, so it comes along. It runs
// beside the start's other steps: everything it reads or writes is handed
// to it here, and nothing else touches the engine, the check values or the
// passphrase until it is joined.
void StartPadLoad(MainProgram& program, MainApp& app, const std::function<void()>& beforeRead) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    WipePassphrase(s.PassphraseString);
    s.PassphraseString.clear();
    auto load = [&fileInfo = o.FileInfo, &engine = o.Engine, &phrase = s.PassphraseString, &out = app.PadLoaded,
                 path = s.Paths.PadPath, size = static_cast<std::int64_t>(C_MVT_SC_ENGINE_CONST::GetPadSize()),
                 padCheck = s.PadCheckValue.data(), phraseCheck = o.PhraseFile.GetPhraseCheckBuffer(), beforeRead,
                 &self = app.PadLoadId] {
        self = std::this_thread::get_id();
        if (beforeRead) beforeRead();
        out.size = fileInfo.FileSize(path);
        out.sizeOk = out.size == size;
        if (!out.sizeOk) return;
        out.pad = engineends::LoadPad(engine, path, padCheck).Ended();
        if (out.pad.Ok())
            out.phraseCheck = engineends::PhraseStep(RunPhraseCheck(engine, phrase, nullptr, 0, phraseCheck, 0));
    };
    try {
        app.PadLoad = std::thread(load);
    } catch (const std::system_error&) {
        load();  // no thread: in place
    }
}

// Starts init with the whole command text; a start that fails is said.
int StartInit(MainProgram& program, MainApp& app, const std::wstring& commandText) {
    const std::wstring init = program.State.Paths.InitProgramPath;
    ShutdownCleanup(program, app);  // the mutex goes before init starts
    if (const platform::Outcome started = ShellExecuteVerb(nullptr, L"open", init, commandText, L"", SW_SHOW);
        !started.Ok()) {
        const std::wstring text = UnexpectedFailureMessage(program.Objects.Texts, L"Main.StartInit", started);
        MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
    }
    return 0;
}

// The error trap of ProgramMain, run by the program shell before its one
// message: no passphrase or key left behind, though the rest of the
// clean-up is skipped. It may run on any thread, even while the GUI
// thread goes on: it only waits for the PAD's worker, which writes into
// the key memory, then overwrites and frees.
void UnexpectedErrorHandler(MainProgram& program, MainApp& app) {
    app.JoinPadLoad();
    WipePassphrase(program.State.PassphraseString);
    program.Objects.Engine.FreeKeyMemory();
}

}  // namespace

platform::Outcome FillExcludedFiles(MainProgram& program, const platform::ListingStop* stop) {
    const MainPaths& p = program.State.Paths;
    cMvtExcludedFiles& ex = program.Objects.Excluded;
    ex.CLEAR();
    ex.ADDEXCLUDED(p.DataFolder, cMvtExcludedFiles::kFolder);
    // Inside the folders above, but kept by identity too: another name
    // (a hard link) reaches the same key or program.
    for (const std::wstring* own : {&p.PadPath, &p.PhraseFilePath, &p.SettingsFilePath, &p.ProgramPath,
                                    &p.InitProgramPath})
        ex.ADDEXCLUDED(*own, cMvtExcludedFiles::kFile);
    ex.ADDEXCLUDED(p.WindowsFolder, cMvtExcludedFiles::kFolder);
    ex.ADDEXCLUDED(p.ProgramFilesFolder, cMvtExcludedFiles::kFolder);
    ex.ADDEXCLUDED(p.ProgramFilesX86Folder, cMvtExcludedFiles::kFolder);
    std::vector<std::wstring> exes;
    if (!p.ProgramDriveRoot.empty()) {
        if (platform::Outcome listed = ListExeFiles(p.ProgramDriveRoot, exes, stop); !listed.Ok()) return listed;
    }
    C_FILE_VERSION_INFO version;
    const auto addStarters = [&](const StarterMarks& marks) {
        for (const std::wstring& exe : exes) {
            if (version.LoadWithStrings(exe) &&
                MatchesStarter(marks, version.ProductName(), version.InternalName(), version.OriginalFilename()))
                ex.ADDEXCLUDED(exe, cMvtExcludedFiles::kFile);
        }
    };
    addStarters(kOwnStarter);
    if (const auto other = PellomiraxFolderFor(p.DataFolder)) ex.ADDEXCLUDED(*other, cMvtExcludedFiles::kFolder);
    version.SetPreferredLanguage(0x0407);
    addStarters(kOtherStarter);
    return platform::Outcome::Done();
}

ProgramShell MainProgramShell(MainProgram& program, MainApp& app) {
    ProgramShell shell;
    shell.caption = kCaption;
    shell.unexpectedText = kUnexpectedBugMessage;
    shell.wipe = [&program, &app] { UnexpectedErrorHandler(program, app); };
    shell.owner = [&app] { return app.SplashOwner(); };
    shell.commonControls = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                           ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    return shell;
}

int ProgramMain(HINSTANCE module, const std::wstring& commandText, MainProgram& program, MainApp& app,
                const StartupOptions& options) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    app.Module = module;

    instance::InstanceLookup lookup =
        instance::FindRunningInstance(instance::kMainMutexName, instance::kMainInstanceMarker, CTL_INSTANCE_NAME);
    if (lookup.state == instance::InstanceState::Failed) {
        ReportInstanceFailure(lookup.error);
        return 0;
    }
    if (lookup.state == instance::InstanceState::Another) {
        instance::HandOverToRunningInstance(lookup.running, instance::BuildHandOverText(commandText));
        return 0;
    }
    app.Mutex = std::move(lookup.mutex);
    if (instance::IsExitCommand(commandText)) {
        app.Mutex.reset();  // no running instance to end
        return 0;
    }
    app.CleanedUp = false;

    // From here every way out goes through ShutdownCleanup. Without the
    // work buffer no file check value can be computed: said now, not as a
    // puzzling failure of the first activation.
    if (!s.AllocateWorkBuffer()) return Fatal(program, app, KeyMemoryFailureMessage(ERROR_NOT_ENOUGH_MEMORY));
    s.StartVisible = true;
    s.InTray = s.UsbMode = s.PathGiven = s.PadProgramMissing = false;
    const StartCommand command = ParseStartCommand(commandText);
    s.UsbMode = command.usbMode;
    s.PathGiven = command.pathGiven;

    FillMainPaths(s, module, options.programFile);
    s.PadProgramMissing = !o.FileInfo.FileExists(s.Paths.PadProgramPath);

    // The PAD is read while the settings and texts are made; a failure to
    // get the key memory is said below, where it always was.
    const platform::Outcome keyMemory = engineends::AllocateKeyMemory(o.Engine);
    if (keyMemory.Ok()) StartPadLoad(program, app, options.beforePadRead);

    // The texts, the settings object bound to its file, the engine's values.
    BindMainProgram(program);
    app.SettingsBound = true;
    o.Texts.SetResourceModule(module);
    if (o.Texts.LoadResourceLanguages() == 0) return Fatal(program, app, kCorruptProgramText);
    o.Texts.FillMissingTexts();

    if (DataFileMissing(program) && o.FileInfo.FileExists(s.Paths.InitProgramPath))
        return StartInit(program, app, commandText);

    if (!keyMemory.Ok()) return Fatal(program, app, KeyMemoryFailureMessage(keyMemory.System().code));
    if (const auto read = o.IniFile.ReadIniFile(); !C_MVT_INIFILE::WasRead(read))
        return Fatal(program, app, SettingsLoadMessage(o.Texts, s.Paths.SettingsFilePath, read));

    o.Texts.SetCurrentLanguage(o.Settings.I_LANGUAGE());
    BuildLinkPaths(s.Paths, o.Settings.I_LINKLABEL());
    o.PhraseFile.SetNoSlotText(o.Texts.GetText(txt::kNoActivePassphrase));
    o.PhraseFile.SetSlotLabel(o.Texts.GetText(txt::kPassphraseIsActive));
    o.PhraseFile.SetPhraseReserved(1);
    o.PhraseFile.SetPhraseFileName(s.Paths.PhraseFilePath);

    maincalls::ShowSplash(program, app);
    s.StartVisible = o.Settings.I_STARTWINMODE() != 0;
    s.InTray = !s.StartVisible;

    if (const platform::Outcome excluded = FillExcludedFiles(program, &options.listingStop); !excluded.Ok()) {
        return Fatal(program, app, UnexpectedFailureMessage(o.Texts, L"Main.FillExcludedFiles", excluded));
    }

    app.JoinPadLoad();
    const MainApp::PadLoadResult& loaded = app.PadLoaded;
    if (!loaded.sizeOk) return Fatal(program, app, PadSizeMessage(o.Texts, s.Paths.PadPath, loaded.size));
    if (!loaded.pad.Ok()) return Fatal(program, app, PadLoadMessage(o.Texts, s.Paths.PadPath, loaded.pad));
    if (!loaded.phraseCheck.Ok()) return Fatal(program, app, RoutineFailureMessage(o.Texts, L"Main.PhraseCheck"));
    if (const auto phrases = engineends::LoadPhraseFile(o.PhraseFile, s.PadCheckValue.data()); !phrases.Ok()) {
        if (phrases.Ended().Is() == platform::Ending::Refused)
            return Fatal(program, app, PadMismatchMessage(o.Texts, s.Paths.PadPath));
        return Fatal(program, app, LoadFailureMessage(o.Texts, phrases.Ended().Path(), phrases.Value()));
    }

    app.Help = std::make_unique<cHtmlHelp>();
    // Without the fixed font the windows show their texts in their own font.
    platform::Ignore(CreateFixedFont(app.Resources));
    maincalls::BuildMenus(program, app);

    if (app.Splash) {
        app.Splash->WaitMinimum();
        maincalls::EndSplash(app);
    }

    if (!s.Dialogs.EndRequested) {
        const platform::Outcome activation = [&] {
            // Busy while the activation is open, for whoever reads MainBusy
            // before the main window and its own guard exist.
            BusyGuard starting(s.MainBusy);
            const BusyGuard::Hold busy(starting);
            return maincalls::Activation(nullptr, program, app);
        }();
        // A close without an activation ends below, as none ended it.
        if (activation.Is() == platform::Ending::Failed || activation.Is() == platform::Ending::WorkerFailed) {
            ShutdownCleanup(program, app);
            return 0;
        }
    }
    if (o.PhraseFile.GetActiveSlot() == 0 || s.Dialogs.EndRequested) {
        ShutdownCleanup(program, app);
        return 0;
    }
    // Only the windows after the activation show these: loaded here, they
    // keep the activation from waiting for them.
    LoadMainIcons(app.Resources, module);
    if (s.PathGiven) {
        {
            // Drives where a run that the program's end broke off left
            // deleted sources readable: said, and their wipe offered, before
            // the run. No window of the program shows in this mode; the main
            // window asks over itself once it is there.
            BusyGuard starting(s.MainBusy);
            const BusyGuard::Hold busy(starting);
            OfferUnwipedDriveWipes(nullptr, s.Run);
        }
        // A wipe's window that failed has asked the end (and its message).
        if (s.Dialogs.EndRequested) {
            ShutdownCleanup(program, app);
            return 0;
        }
        s.Run.SetParameterText(commandText, RunOrigin::Direct);
        // The run's windows told how it ended, their own failure too (as the
        // program's unexpected error); the program ends either way.
        platform::Ignore(ProcessHandedInPath(s, nullptr));
        ShutdownCleanup(program, app);
        return 0;
    }

    // A window that could not be made has said so; the program ends either way.
    platform::Ignore(ShowMainWindow(nullptr, program, app));
    ShutdownCleanup(program, app);
    ChangeToDrive(s.Paths.WindowsFolder);
    return 0;
}

void ShutdownCleanup(MainProgram& program, MainApp& app) {
    if (app.CleanedUp) return;
    app.CleanedUp = true;
    app.JoinPadLoad();  // it writes into the key memory
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    // Composed while the texts stand, said once nothing is left to wipe.
    const std::wstring unkept = UnkeptDrivesMessage(s.Run.unkeptDrives, o.Texts);
    WipePassphrase(s.PassphraseString);
    o.Engine.FreeKeyMemory();
    s.ReleaseWorkBuffer();
    ReleaseMainResources(app.Resources);
    app.Help.reset();
    app.MainMenu.reset();
    app.TrayMenu.reset();
    app.Accelerators.reset();
    if (app.SettingsBound) {
        const C_MVT_INI_DATA& set = o.Settings;
        if (set.I_SENDTOLINK() == 1 && set.I_SENDTOLINKDELETE() == 1 && !s.Paths.SendToLinkPath.empty())
            DeleteFileW(s.Paths.SendToLinkPath.c_str());
        if (set.I_DESKTOPLINK() == 1 && set.I_DESKTOPLINKDELETE() == 1 && !s.Paths.DesktopLinkPath.empty())
            DeleteFileW(s.Paths.DesktopLinkPath.c_str());
    }
    app.Mutex.reset();
    // No end report and no mvt.ini keeps these drives: the user hears of
    // them now or never. Nothing the end closes is left to close this box.
    if (!unkept.empty()) MessageBoxW(nullptr, unkept.c_str(), kCaption, MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}
