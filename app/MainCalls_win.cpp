#include "app/MainCallsWin.h"

#include "app/AgreementWin.h"
#include "app/FavoritesDialogWin.h"
#include "app/MainMenusWin.h"
#include "app/ReferenceCheckWin.h"
#include "app/SettingsDialogWin.h"
#include "app/SplashWin.h"
#include "settings/HtmlHelp.h"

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

int Activation(HWND, MainProgram&, MainApp&, bool) { return 0; }
void PassphraseManager(HWND, MainProgram&) {}
void ReferenceCheck(HWND owner, MainProgram& program, MainApp& app) {
    ShowReferenceCheck(owner, program, app.Resources);
}
void License(HWND owner, MainProgram& program, MainApp& app) { ShowLicenseAgreement(owner, program, app.Resources); }
void About(HWND owner, MainProgram& program, MainApp& app) {
    const CheckValue programCheck{};
    ShowAboutDialog(owner, program, app.Resources, programCheck);
}
void SettingsCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    MainWindowHooks hooks;
    hooks.help = app.Help.get();
    hooks.retext = [&] { RetextMainWindow(mainWindow, program, app); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    RunSettingsCommand(mainWindow, program, hooks);
}
void FavoritesCommand(HWND mainWindow, MainProgram& program) { RunFavoritesCommand(mainWindow, program); }
void SaveProgramFiles(HWND, MainProgram&) {}

}  // namespace maincalls

HWND MainApp::SplashOwner() const { return Splash ? Splash->Owner() : nullptr; }
