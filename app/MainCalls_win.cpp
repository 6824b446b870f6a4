/*
 * Connects the main window's start-up and commands to their separate dialogs: each function
 * gathers paths, check values and shared objects from MainProgram's State and Objects into that
 * dialog's data and services structs, shows it, and keeps what the program needs afterwards. The
 * Settings command runs through MainWindowHooks: SettingsCommand fills the hooks with lambdas over
 * the main window, and RunSettingsCommand compares the window settings from before and after the
 * dialog to decide which hooks to call. The splash window and both menus live in MainApp, so
 * SplashOwner, EndSplash and SetMenuTexts act on what ShowSplash and BuildMenus stored there.
 */
#include "app/MainCallsWin.h"

#include "app/ActivationWin.h"
#include "app/AgreementWin.h"
#include "app/FavoritesDialogWin.h"
#include "app/HandOverWin.h"
#include "app/MainMenusWin.h"
#include "app/MainWindowWin.h"
#include "app/PassphraseManagerWin.h"
#include "app/ReferenceCheckWin.h"
#include "app/SaveProgramFilesWin.h"
#include "app/SettingsDialog.h"
#include "app/SettingsDialogWin.h"
#include "app/ShortcutsRefreshWin.h"
#include "app/SplashWin.h"
#include "resources/version/Version.h"
#include "ui/DialogHelpersWin.h"
#include "ui/HtmlHelp.h"

namespace maincalls {

void BuildMenus(MainProgram& program, MainApp& app) {
    const C_LANGUAGE& texts = program.Objects.Texts;
    // PadProgramMissing greys the Creating PAD item, and IsVersion51OrLater decides whether the
    // tray menu marks a default item.
    app.MainMenu = BuildMainMenu(texts, program.State.PadProgramMissing);
    app.TrayMenu = BuildTrayMenu(texts, program.State.IsVersion51OrLater);
}

void SetMenuTexts(MainProgram& program, MainApp& app) {
    // Either menu may be null when building it failed, so each one is checked on its own.
    if (app.MainMenu) SetMainMenuTexts(app.MainMenu.get(), program.Objects.Texts);
    if (app.TrayMenu) SetTrayMenuTexts(app.TrayMenu.get(), program.Objects.Texts);
}

// Built from menu::MainAcceleratorTable alone; the caller owns the returned table and destroys it.
HACCEL BuildAccelerators(HWND) { return ::BuildAccelerators(); }

void ShowSplash(MainProgram& program, MainApp& app) {
    const MainState& s = program.State;
    // SplashWanted weighs the splash setting, whether a path came with the command line, and the
    // bitmap path; returning here leaves app.Splash empty.
    if (!SplashWanted(SplashChoice{program.Objects.Settings.I_VIEWSPLASH(), s.PathGiven, s.Paths.SplashBitmapPath}))
        return;
    app.Splash = std::make_unique<SplashWindow>(program.State.Dialogs);
    // When the picture cannot be shown, the window object is dropped at once, so a null Splash
    // always means there is no splash window.
    if (!app.Splash->Show(program.State.Paths.SplashBitmapPath)) app.Splash.reset();
}

void EndSplash(MainApp& app) {
    if (app.Splash) app.Splash->End();
    // The reset also runs when there was no splash, so a second call finds null and does nothing.
    app.Splash.reset();
}

// The start-up form until the main window has finished its start
// (MainReady). The program check values go back into the state whatever
// the end: a failed activation left them as they were.
// The tips of the dialogs go through the program's help, as the main
// window's do.
platform::Outcome Activation(HWND owner, MainProgram& program, MainApp& app) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    // running is read once from MainReady, so the dialog works from a snapshot of whether start-up
    // had finished when it opened.
    ActivationDialogData data{.passphrase = s.PassphraseString,
                              .running = s.MainReady.load(),
                              .inTray = s.InTray,
                              .programFiles = {s.Paths.ProgramPath, s.Paths.PadProgramPath, s.WorkBuffer()},
                              .programCheck = {s.ProgramFileCheckValue, s.PadProgramCheckValue, s.PadProgramPresent,
                                               s.ProgramCheckValue}};
    const ActivationServices services{o.Engine, o.PhraseFile, o.Texts, o.Settings, s.Dialogs, app.Help.get()};
    platform::Outcome result =
        ShowActivationDialog(owner, data, services, app.ActivationWaits ? *app.ActivationWaits : PhraseWaits{});
    s.ProgramFileCheckValue = data.programCheck.programFile;
    s.PadProgramCheckValue = data.programCheck.padProgram;
    s.PadProgramPresent = data.programCheck.padProgramPresent;
    s.ProgramCheckValue = data.programCheck.program;
    return result;
}
bool PassphraseManager(HWND owner, MainProgram& program, MainApp& app) {
    MainObjects& o = program.Objects;
    // Only the channelsChanged field of the manager's result is handed back.
    return ShowPassphraseManager(owner, {.phraseFile = o.PhraseFile,
                                         .engine = o.Engine,
                                         .passphrase = program.State.PassphraseString,
                                         .settings = o.Settings,
                                         .texts = o.Texts,
                                         .dialogs = program.State.Dialogs,
                                         .help = app.Help.get()})
        .channelsChanged;
}
// A fault in the reference check puts the user's keys back or sets
// EndRequested, which ends the main window once the command is done.
void ReferenceCheck(HWND owner, MainProgram& program, MainApp& app) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    // The dialog gets only paths and version figures; the keys, the phrase and the work buffer go
    // in through the services.
    const ReferenceCheckData data{.versionFigures = VersionFigures(s),
                                  .programPath = s.Paths.ProgramPath,
                                  .padProgramPath = s.Paths.PadProgramPath,
                                  .padPath = s.Paths.PadPath};
    // Every failure was told by the dialog's box or by the pattern, and
    // one that leaves other keys than the user's has asked the end.
    platform::Ignore(ShowReferenceCheck(owner, data,
                                        {.engine = o.Engine,
                                         .padCheck = s.PadCheckValue,
                                         .phrase = s.PassphraseString,
                                         .workBuffer = s.WorkBuffer(),
                                         .settings = o.Settings,
                                         .texts = o.Texts,
                                         .dialogs = s.Dialogs,
                                         .resources = app.Resources}));
}
void License(HWND owner, MainProgram& program, MainApp&) {
    const InfoDialogServices services{program.Objects.Texts, program.State.Dialogs};
    // The viewer stays on top only when the setting is exactly 1.
    ShowLicenseAgreement(owner, AgreementViewerData{program.Objects.Settings.I_WINTOPMOST() == 1}, services);
}
void About(HWND owner, MainProgram& program, MainApp& app) {
    const MainState& s = program.State;
    // GetActiveSlot gives the active slot, which is 0 when none is active, the same test
    // RunFavoritesCommand makes.
    const AboutBoxData data{VersionFigures(s), s.KeyLengthText, s.PadCheckValue,
                            program.Objects.PhraseFile.GetActiveSlot(), s.ProgramCheckValue};
    // Only the raw font handle is passed, so app.Resources keeps ownership of it.
    ShowAboutDialog(owner, data, {program.Objects.Texts, program.State.Dialogs, app.Resources.FixedFont.get()});
}
void SettingsCommand(MainWindowState& w) {
    const HWND mainWindow = w.window;
    MainWindowHooks hooks;
    hooks.help = w.app.Help.get();
    hooks.helpOpen = &w.flags.HelpOpen;
    // Capturing w by reference is sound because hooks is local and is used only by the
    // RunSettingsCommand call below, while w is alive.
    hooks.retext = [&w] { RetextMainWindow(w); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    // Takes the window and the program as arguments rather than capturing them, so it needs
    // nothing from w.
    hooks.refreshShortcuts = [](HWND window, MainProgram& p) {
        // Shortcuts that could not follow the settings go unsaid, as they always did.
        platform::Ignore(RunShortcutsRefresh(window, p.State.Paths, p.Objects.Settings, p.Objects.FileInfo,
                                             p.State.Waits.shortcutsMs));
    };
    // The dialog's result is dropped here, since the hooks have already applied what the main
    // window needs.
    RunSettingsCommand(mainWindow, w.program, hooks);
}

SettingsDialogResult RunSettingsCommand(HWND mainWindow, MainProgram& program, const MainWindowHooks& hooks) {
    using namespace settingsdlg;
    MainState& st = program.State;
    MainObjects& o = program.Objects;
    // SettingsNote decides from whether the master passphrase is active and whether the settings
    // file can be opened; an empty note means no box is shown.
    const std::wstring note = SettingsNote(o.PhraseFile.IsMasterActive() == 1,
                                           o.FileInfo.CanOpenFile(o.IniFile.IniPath()), o.IniFile.IniPath(), o.Texts);
    if (!note.empty())
        CenteredMessageBox(mainWindow, note, std::wstring(suite::kProduct) + L" - " + o.Texts.GetText(txt::kSettings),
                           MB_ICONINFORMATION);

    // The snapshot is taken before the dialog so that FollowUpOf can tell which window settings
    // the dialog changed.
    const WindowSettings before = WindowSettingsOf(o.Settings);
    const SettingsDialogData data{st.Paths.ProgramDrive, st.Paths.SplashBitmapPath, st.UsbMode};
    const SettingsDialogServices services{o.Settings,   o.Texts,    st.Dialogs, o.IniFile,
                                          o.PhraseFile, o.FileInfo, hooks.help};
    const SettingsDialogResult result = ShowSettingsDialog(mainWindow, data, services);
    // If an end was requested during the dialog, nothing is written and no hook runs, so the main
    // window is left alone while it goes.
    if (st.Dialogs.EndRequested) return result;

    if (result.changed) {
        // A failed write keeps the changed settings in effect until the end.
        if (!o.IniFile.WriteIniFile().Ok())
            CenteredMessageBox(mainWindow,
                               o.Texts.GetText(txt::kChangesNotSaved) + L"\r\r" +
                                   o.Texts.GetText(txt::kChangesTemporary),
                               suite::kProduct, MB_ICONINFORMATION);
        // Shortcuts are refreshed after any change, whether or not the write succeeded.
        if (hooks.refreshShortcuts) hooks.refreshShortcuts(mainWindow, program);
    }
    const WindowSettings after = WindowSettingsOf(o.Settings);
    // helpOpen is read only when the pointer is set; a missing pointer counts as no help open.
    const FollowUp follow = FollowUpOf(before, after, hooks.helpOpen && *hooks.helpOpen);
    if (follow.closeHelp) {
        if (hooks.help) hooks.help->CloseAllHelp(mainWindow);
        if (hooks.helpOpen) *hooks.helpOpen = false;
    }
    if (follow.retext) {
        // Both texts are renewed before hooks.retext runs, which is the order MainWindowHooks
        // documents.
        o.PhraseFile.SetNoSlotText(o.Texts.GetText(txt::kNoActivePassphrase));
        o.PhraseFile.SetSlotLabel(o.Texts.GetText(txt::kPassphraseIsActive));
        if (hooks.retext) hooks.retext();
    }
    // Each hook gets the new value, with 1 meaning on; for example, after.topmost of 0 calls
    // setTopmost(false).
    if (follow.topmost && hooks.setTopmost) hooks.setTopmost(after.topmost == 1);
    if (follow.layout && hooks.relayout) hooks.relayout(after.withoutButtons == 1);
    // Recomputed after every dialog, even one without changes: usbAdfs is true only in USB mode
    // with I_ADFS equal to 1.
    st.Run.usbAdfs = st.UsbMode && o.Settings.I_ADFS() == 1;
    return result;
}

void RunFavoritesCommand(HWND mainWindow, MainProgram& program, const cHtmlHelp* help) {
    MainState& st = program.State;
    MainObjects& o = program.Objects;
    // Slot 0 means no active channel, so the command does nothing.
    if (o.PhraseFile.GetActiveSlot() == 0) return;
    const FavoritesDialogData data{st.Paths.ProgramDrive, st.Paths.SettingsFilePath, st.UsbMode};
    const FavoritesDialogServices services{o.Favorites,   o.Settings, o.IniFile,  o.Texts,
                                           o.PhraseFile, o.FileInfo, st.Dialogs, help};
    // When the main window is hidden, the dialog gets no owner.
    const FavoritesResult result = ShowFavoritesDialog(VisibleWindowOrZero(mainWindow), data, services);
    if (!result.runRequested) return;
    // What Continue left becomes the run's parameter text, with a direct origin, before
    // ProcessHandedInPath takes it from the state.
    st.Run.SetParameterText(result.runText, RunOrigin::Direct);
    // The run's windows told how it ended, their own failure too (as the
    // program's unexpected error, which ends the program).
    platform::Ignore(ProcessHandedInPath(st, mainWindow));
}

void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    RunFavoritesCommand(mainWindow, program, app.Help.get());
}
void SaveProgramFiles(HWND owner, MainProgram& program) {
    const MainState& s = program.State;
    const MainObjects& o = program.Objects;
    // Every path is read from the current state and objects at call time, so a changed settings
    // file or phrase file name is picked up.
    const SaveProgramFilesData data{.files = {.program = s.Paths.ProgramPath,
                                              .padProgram = s.Paths.PadProgramPath,
                                              .copyProgram = s.Paths.CopyProgramPath,
                                              .initProgram = s.Paths.InitProgramPath,
                                              .splashPicture = s.Paths.SplashBitmapPath,
                                              .settingsFile = o.IniFile.IniPath(),
                                              .phraseFile = o.PhraseFile.GetPhraseFileName(),
                                              .pad = s.Paths.PadPath},
                                    .programVersion = s.ProgramVersion,
                                    .programDrive = s.Paths.ProgramDrive,
                                    .pauseBeforeCopyMs = s.Waits.saveFilesMs};
    ShowSaveProgramFilesDialog(owner, data, program.State.Dialogs, o.Texts);
}

}  // namespace maincalls

// Null before ShowSplash, when the splash was not wanted or could not be shown, and after
// EndSplash.
HWND MainApp::SplashOwner() const { return Splash ? Splash->Owner() : nullptr; }
