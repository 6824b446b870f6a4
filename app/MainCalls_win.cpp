#include "app/MainCallsWin.h"

#include "app/SettingsDialogWin.h"
#include "settings/HtmlHelp.h"

namespace maincalls {

void BuildMenus(MainProgram&, MainApp&) {}
void SetMenuTexts(MainProgram&, MainApp&) {}
HACCEL BuildAccelerators(HWND) { return nullptr; }

HWND ShowSplash(MainProgram&, MainApp&) { return nullptr; }
void EndSplash(MainApp& app) {
    if (app.Splash && IsWindow(app.Splash)) DestroyWindow(app.Splash);
    app.Splash = nullptr;
}

int Activation(HWND, MainProgram&, MainApp&, bool) { return 0; }
void PassphraseManager(HWND, MainProgram&) {}
void ReferenceCheck(HWND, MainProgram&) {}
void License(HWND, MainProgram&) {}
void About(HWND, MainProgram&) {}
void SettingsCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    MainWindowHooks hooks;
    hooks.help = app.Help.get();
    hooks.retext = [&] { RetextMainWindow(mainWindow, program, app); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    RunSettingsCommand(mainWindow, program, hooks);
}
void FavoritesCommand(HWND, MainProgram&) {}
void SaveProgramFiles(HWND, MainProgram&) {}

}  // namespace maincalls
