#include "app/MainCallsWin.h"

#include "app/ActivationWin.h"
#include "app/AgreementWin.h"
#include "app/FavoritesDialogWin.h"
#include "app/MainMenusWin.h"
#include "app/PassphraseManagerWin.h"
#include "app/ReferenceCheckWin.h"
#include "app/SaveProgramFilesWin.h"
#include "app/SettingsDialogWin.h"
#include "app/ShortcutsRefreshWin.h"
#include "app/SplashWin.h"
#include "ui/HtmlHelp.h"

namespace maincalls {

void BuildMenus(MainProgram& program, MainApp& app) {
    const C_LANGUAGE& texts = program.Objects.Texts;
    app.MainMenu = BuildMainMenu(texts, program.State.PadProgramMissing);
    app.TrayMenu = BuildTrayMenu(texts, program.State.IsVersion51OrLater);
}

void SetMenuTexts(MainProgram& program, MainApp& app) {
    if (app.MainMenu) SetMainMenuTexts(app.MainMenu, program.Objects.Texts);
    if (app.TrayMenu) SetTrayMenuTexts(app.TrayMenu, program.Objects.Texts);
}

HACCEL BuildAccelerators(HWND) { return ::BuildAccelerators(); }

void ShowSplash(MainProgram& program, MainApp& app) {
    const MainState& s = program.State;
    if (!SplashWanted(SplashChoice{program.Objects.Settings.I_VIEWSPLASH(), s.PathGiven, s.Paths.SplashBitmapPath}))
        return;
    app.Splash = std::make_unique<SplashWindow>(program.State.Dialogs);
    if (!app.Splash->Show(program.State.Paths.SplashBitmapPath)) app.Splash.reset();
}

void EndSplash(MainApp& app) {
    if (app.Splash) app.Splash->End();
    app.Splash.reset();
}

// The start-up form until the main window has finished its start
// (MainReady). The program check values go back into the state whatever
// the end: a failed activation left them as they were.
// The tips of the dialogs go through the program's help, as the main
// window's do.
ActivationResult Activation(HWND owner, MainProgram& program, MainApp& app) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    ActivationDialogData data{.passphrase = s.PassphraseString,
                              .running = s.MainReady.load(),
                              .inTray = s.InTray,
                              .programFiles = {s.Paths.ProgramPath, s.Paths.PadProgramPath, s.WorkBuffer()},
                              .programCheck = {s.ProgramFileCheckValue, s.PadProgramCheckValue, s.PadProgramPresent,
                                               s.ProgramCheckValue}};
    const ActivationServices services{o.Engine, o.PhraseFile, o.Texts, o.Settings, s.Dialogs, app.Help.get()};
    const ActivationResult result = ShowActivationDialog(owner, data, services);
    s.ProgramFileCheckValue = data.programCheck.programFile;
    s.PadProgramCheckValue = data.programCheck.padProgram;
    s.PadProgramPresent = data.programCheck.padProgramPresent;
    s.ProgramCheckValue = data.programCheck.program;
    return result;
}
bool PassphraseManager(HWND owner, MainProgram& program, MainApp& app) {
    MainObjects& o = program.Objects;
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
    const ReferenceCheckData data{.versionFigures = VersionFigures(s),
                                  .programPath = s.Paths.ProgramPath,
                                  .padProgramPath = s.Paths.PadProgramPath,
                                  .padPath = s.Paths.PadPath};
    ShowReferenceCheck(owner, data,
                       {.engine = o.Engine,
                        .padCheck = s.PadCheckValue,
                        .phrase = s.PassphraseString,
                        .workBuffer = s.WorkBuffer(),
                        .settings = o.Settings,
                        .texts = o.Texts,
                        .dialogs = s.Dialogs,
                        .resources = app.Resources});
}
void License(HWND owner, MainProgram& program, MainApp&) {
    const InfoDialogServices services{program.Objects.Texts, program.State.Dialogs};
    ShowLicenseAgreement(owner, AgreementViewerData{program.Objects.Settings.I_WINTOPMOST() == 1}, services);
}
void About(HWND owner, MainProgram& program, MainApp& app) {
    const MainState& s = program.State;
    const AboutBoxData data{VersionFigures(s), s.KeyLengthText, s.PadCheckValue,
                            program.Objects.PhraseFile.GetActiveSlot(), s.ProgramCheckValue};
    ShowAboutDialog(owner, data, {program.Objects.Texts, program.State.Dialogs, app.Resources.FixedFont.get()});
}
void SettingsCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    MainWindowHooks hooks;
    hooks.help = app.Help.get();
    hooks.retext = [&] { RetextMainWindow(mainWindow, program, app); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    hooks.refreshShortcuts = [](HWND window, MainProgram& p) { RunShortcutsRefresh(window, p); };
    RunSettingsCommand(mainWindow, program, hooks);
}
void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    RunFavoritesCommand(mainWindow, program, app.Help.get());
}
void SaveProgramFiles(HWND owner, MainProgram& program) {
    const MainState& s = program.State;
    const MainObjects& o = program.Objects;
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

HWND MainApp::SplashOwner() const { return Splash ? Splash->Owner() : nullptr; }
