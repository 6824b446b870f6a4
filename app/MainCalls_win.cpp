#include "app/MainCallsWin.h"

#include "app/ActivationWin.h"
#include "app/AgreementWin.h"
#include "app/FavoritesDialogWin.h"
#include "app/HandOverWin.h"
#include "app/MainMenusWin.h"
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
void SettingsCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    MainWindowHooks hooks;
    hooks.help = app.Help.get();
    hooks.retext = [&] { RetextMainWindow(mainWindow, program, app); };
    hooks.setTopmost = [mainWindow](bool topmost) { SetMainTopmost(mainWindow, topmost); };
    hooks.relayout = [mainWindow](bool withoutButtons) { SetMainLayout(mainWindow, withoutButtons); };
    hooks.refreshShortcuts = [](HWND window, MainProgram& p) {
        RunShortcutsRefresh(window, p.State.Paths, p.Objects.Settings, p.Objects.FileInfo, p.State.Waits.shortcutsMs);
    };
    RunSettingsCommand(mainWindow, program, hooks);
}

SettingsDialogResult RunSettingsCommand(HWND mainWindow, MainProgram& program, const MainWindowHooks& hooks) {
    using namespace settingsdlg;
    MainState& st = program.State;
    MainObjects& o = program.Objects;
    const std::wstring note = SettingsNote(o.PhraseFile.IsMasterActive() == 1,
                                           o.FileInfo.CanOpenFile(o.IniFile.IniPath()), o.IniFile.IniPath(), o.Texts);
    if (!note.empty())
        CenteredMessageBox(mainWindow, note, std::wstring(suite::kProduct) + L" - " + o.Texts.GetText(txt::kSettings),
                           MB_ICONINFORMATION);

    const WindowSettings before = WindowSettingsOf(o.Settings);
    const SettingsDialogData data{st.Paths.ProgramDrive, st.Paths.SplashBitmapPath, st.UsbMode};
    const SettingsDialogServices services{o.Settings,   o.Texts,    st.Dialogs, o.IniFile,
                                          o.PhraseFile, o.FileInfo, hooks.help};
    const SettingsDialogResult result = ShowSettingsDialog(mainWindow, data, services);
    if (st.Dialogs.EndRequested) return result;

    if (result.changed) {
        // A failed write keeps the changed settings in effect until the end.
        if (o.IniFile.WriteIniFile() != 0)
            CenteredMessageBox(mainWindow,
                               o.Texts.GetText(txt::kChangesNotSaved) + L"\r\r" +
                                   o.Texts.GetText(txt::kChangesTemporary),
                               suite::kProduct, MB_ICONINFORMATION);
        if (hooks.refreshShortcuts) hooks.refreshShortcuts(mainWindow, program);
    }
    const WindowSettings after = WindowSettingsOf(o.Settings);
    const FollowUp follow = FollowUpOf(before, after, st.HelpOpen);
    if (follow.closeHelp) {
        if (hooks.help) hooks.help->CloseAllHelp(mainWindow);
        st.HelpOpen = false;
    }
    if (follow.retext) {
        o.PhraseFile.SetNoSlotText(o.Texts.GetText(txt::kNoActivePassphrase));
        o.PhraseFile.SetSlotLabel(o.Texts.GetText(txt::kPassphraseIsActive));
        if (hooks.retext) hooks.retext();
    }
    if (follow.topmost && hooks.setTopmost) hooks.setTopmost(after.topmost == 1);
    if (follow.layout && hooks.relayout) hooks.relayout(after.withoutButtons == 1);
    st.Run.usbAdfs = st.UsbMode && o.Settings.I_ADFS() == 1;
    return result;
}

void RunFavoritesCommand(HWND mainWindow, MainProgram& program, const cHtmlHelp* help) {
    MainState& st = program.State;
    MainObjects& o = program.Objects;
    if (o.PhraseFile.GetActiveSlot() == 0) return;
    const FavoritesDialogData data{st.Paths.ProgramDrive, st.Paths.SettingsFilePath, st.UsbMode};
    const FavoritesDialogServices services{o.Favorites,   o.Settings, o.IniFile,  o.Texts,
                                           o.PhraseFile, o.FileInfo, st.Dialogs, help};
    const FavoritesResult result = ShowFavoritesDialog(VisibleWindowOrZero(mainWindow), data, services);
    if (!result.runRequested) return;
    st.Run.SetParameterText(result.runText, RunOrigin::Direct);
    ProcessHandedInPath(st, mainWindow);
}

void FavoritesCommand(HWND mainWindow, MainProgram& program, MainApp& app) {
    RunFavoritesCommand(mainWindow, program, app.Help.get());
}
void SaveProgramFiles(HWND owner, MainProgram& program) { ShowSaveProgramFilesDialog(owner, program); }

}  // namespace maincalls

HWND MainApp::SplashOwner() const { return Splash ? Splash->Owner() : nullptr; }
