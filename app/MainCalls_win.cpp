#include "app/MainCallsWin.h"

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
void SettingsCommand(HWND, MainProgram&, MainApp&) {}
void FavoritesCommand(HWND, MainProgram&) {}
void SaveProgramFiles(HWND, MainProgram&) {}

}  // namespace maincalls
