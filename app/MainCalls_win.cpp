#include "app/MainCallsWin.h"

#include "app/ActivationWin.h"
#include "app/AgreementWin.h"
#include "app/FavoritesDialogWin.h"
#include "app/MainMenusWin.h"
#include "app/MainWindowWin.h"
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
    if (!SplashWanted(program)) return;
    app.Splash = std::make_unique<SplashWindow>(program.State.Dialogs);
    if (!app.Splash->Show(program.State.Paths.SplashBitmapPath)) app.Splash.reset();
}

void EndSplash(MainApp& app) {
    if (app.Splash) app.Splash->End();
    app.Splash.reset();
}

// The dialog tells its two forms apart by MainReady: the start-up form
// before the main window has finished its start.
// The tips of the dialogs go through the program's help, as the main
// window's do.
int Activation(HWND owner, MainProgram& program, MainApp& app) {
    return ShowActivationDialog(owner, program, {}, app.Help.get());
}
bool PassphraseManager(HWND owner, MainProgram& program, MainApp& app) {
    return ShowPassphraseManager(owner, program, app.Help.get()).channelsChanged;
}
// A fault in the reference check puts the user's keys back or sets
// EndRequested, which ends the main window once the command is done.
void ReferenceCheck(HWND owner, MainProgram& program, MainApp& app) {
    ShowReferenceCheck(owner, program, app.Resources);
}
void License(HWND owner, MainProgram& program, MainApp& app) { ShowLicenseAgreement(owner, program, app.Resources); }
void About(HWND owner, MainProgram& program, MainApp& app) {
    ShowAboutDialog(owner, program, app.Resources, program.State.ProgramCheckValue);
}
void SettingsCommand(MainWindowState& w) {
    const HWND mainWindow = w.window;
    MainWindowHooks hooks;
    hooks.help = w.app.Help.get();
    hooks.helpOpen = &w.flags.HelpOpen;
    hooks.retext = [&w] { RetextMainWindow(w); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    hooks.refreshShortcuts = [](HWND window, MainProgram& p) { RunShortcutsRefresh(window, p); };
    RunSettingsCommand(mainWindow, w.program, hooks);
}
void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    RunFavoritesCommand(mainWindow, program, app.Help.get());
}
void SaveProgramFiles(HWND owner, MainProgram& program) { ShowSaveProgramFilesDialog(owner, program); }

}  // namespace maincalls

HWND MainApp::SplashOwner() const { return Splash ? Splash->Owner() : nullptr; }
