/*
 * Turns the main window's WM_COMMAND messages into actions. HandleMainCommand filters out some
 * ids, reposts button clicks as their commands, checks CommandRuns against the window's context,
 * and then dispatches the mapped command while holding the BusyGuard. The helpers in the unnamed
 * namespace carry out the commands handled here: choosing files or folders before the hand-over
 * run, activation and passphrase management with the channel line and tray tip renewed, starting
 * the PAD program, and opening help; maincalls handles the rest. Commands that end the program
 * call w.End(), and destroyed then stops the final focus step.
 */
#include <windows.h>
#include <commdlg.h>

#include <optional>
#include <string>
#include <vector>

#include "app/HandOverWin.h"
#include "app/MainCallsWin.h"
#include "app/MainTexts.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/HtmlHelp.h"
#include "ui/ProgramShellWin.h"

using namespace mainrules;

namespace {

constexpr wchar_t kCr = L'\r';
// Room for a long multiple selection: 64 Ki characters.
constexpr DWORD kFileBufferChars = 65536;

// The box is centred on the owner only when the owner is visible; it returns the button pressed,
// for example IDOK from an OK/Cancel box.
int Info(HWND owner, const std::wstring& text, UINT icon = MB_ICONINFORMATION, UINT buttons = MB_OK) {
    return CenteredMessageBox(VisibleWindowOrZero(owner), text, kCaption, buttons | icon);
}

std::wstring Text(MainWindowState& w, int id) { return w.O().Texts.GetText(id); }

// Only the two single-file commands count; every other selection command picks a folder in
// SelectAndRun.
bool IsFileCommand(int c) { return c == kCmdCryptFile || c == kCmdWipeFile; }
bool IsWipeCommand(int c) { return c == kCmdWipeFile || c == kCmdWipeFolder; }

// The system's open-file dialog: the raw text it gives (a path, or a folder
// and NUL-separated names), nullopt on cancel or failure (reported).
std::optional<std::wstring> PickFiles(HWND owner, const std::wstring& title, MainWindowState& w) {
    OpenFilesRequest request;
    request.title = title;
    request.filter = FileChoiceFilter(w.O().Texts);
    request.bufferChars = kFileBufferChars;
    request.extraFlags = OFN_NODEREFERENCELINKS;
    const platform::Result<std::wstring> picked = PickOpenFiles(owner, request);
    // Only a Failed ending is reported; a cancel returns nullopt without a message.
    if (picked.Ended().Is() == platform::Ending::Failed)
        Info(owner, UnexpectedFailureMessage(w.O().Texts, L"Main.GetOpenFileName", picked.Ended()), MB_ICONERROR);
    if (!picked.Ok()) return std::nullopt;
    return picked.Value();
}

std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, MainWindowState& w) {
    const MainPaths& p = w.S().Paths;
    BrowseFolderRequest request;
    // The program, data, program files and Windows folders cannot be chosen as targets.
    request.refused = {p.ProgramFolder, p.DataFolder, p.ProgramFilesFolder, p.WindowsFolder};
    request.smallIcon = w.app.Resources.ProgramIcon16;
    request.largeIcon = w.app.Resources.ProgramIcon32.get();
    std::wstring chosen;
    if (!BrowseForFolder(owner, L"", title, request, chosen)) return std::nullopt;
    return chosen;
}

void SelectAndRun(MainWindowState& w, int command) {
    MainState& s = w.S();
    // Cleared first, so that a cancelled selection leaves no earlier parameter text behind.
    s.Run.SetParameterText(L"", RunOrigin::Direct);
    const bool wipe = IsWipeCommand(command);
    const std::wstring title =
        wipe ? Text(w, txt::kPermanentDeletion) : Text(w, txt::kEncrypt) + L" / " + Text(w, txt::kDecrypt);
    const bool folder = !IsFileCommand(command);
    std::optional<std::wstring> chosen;
    // An installed Selection::choose takes the place of both system dialogs.
    if (w.app.Selection && w.app.Selection->choose)
        chosen = w.app.Selection->choose(w.window, title, folder);
    else
        chosen = folder ? PickFolder(w.window, title, w) : PickFiles(w.window, title, w);
    // Reset as soon as the dialog closes, before any early return.
    s.Dialogs.ResetIdle();
    // An end request that arrived during the dialog drops the choice.
    if (!chosen || s.Dialogs.EndRequested) return;
    const std::wstring parameters = SelectionParameterText(w.O().FileInfo, *chosen);
    // An empty parameter text means the choice cannot be used, so no run starts.
    if (parameters.empty()) return;
    s.Run.SetParameterText(parameters, RunOrigin::Direct);
    // The run's windows told how it ended, their own failure too (as the
    // program's unexpected error, which ends the program).
    platform::Ignore(wipe ? ProcessHandedInPathForDeletion(s, w.window) : ProcessHandedInPath(s, w.window));
}

void Activate(MainWindowState& w) {
    const platform::Outcome result = maincalls::Activation(VisibleWindowOrZero(w.window), w.program, w.app);
    // Both failure kinds end the main window; every other ending, a cancel included, goes on to
    // renew the channel display.
    if (result.Is() == platform::Ending::Failed || result.Is() == platform::Ending::WorkerFailed) {
        w.End();
        return;
    }
    const std::wstring line = w.ChannelLine();
    SetDlgItemTextW(w.window, IDT_MAIN_CHANNEL, line.c_str());
    w.SetTrayTip(line);
    const C_MVT_PHRFILE& phr = w.O().PhraseFile;
    // The control states change only when a slot became active; the channel line and the tray tip
    // are renewed either way.
    if (phr.GetActiveSlot() != 0)
        w.Apply(ChannelStates(phr.CountUsedSlots(), true, phr.IsMasterActive() == 1, w.S().PadProgramMissing, true));
    RedrawWindow(w.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void UpdateControlStates(MainWindowState& w, bool channelsChanged) {
    C_MVT_PHRFILE& phr = w.O().PhraseFile;
    const int used = phr.CountUsedSlots();
    // The active slot is cleared before the states are applied and before ChannelLine runs, so the
    // line already shows that no channel is active.
    if (ManagementDropsChannel(used, channelsChanged)) phr.SetActiveSlot(0);
    w.Apply(ManagementStates(used, channelsChanged));
    const std::wstring line = w.ChannelLine();
    SetDlgItemTextW(w.window, IDT_MAIN_CHANNEL, line.c_str());
    w.SetTrayTip(line);
    RedrawWindow(w.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ManagePassphrases(MainWindowState& w) {
    const std::wstring& name = w.O().PhraseFile.GetPhraseFileName();
    // A phrase file that cannot be opened stops the command before the manager opens.
    if (!w.O().FileInfo.CanOpenFile(name)) {
        Info(w.window, name + kCr + kCr + Text(w, txt::kReadOnly));
        return;
    }
    UpdateControlStates(w, maincalls::PassphraseManager(w.window, w.program, w.app).channelsChanged);
}

// The PAD program: started only after the user's OK, and the main window
// goes only once it really started.
void StartPadProgram(MainWindowState& w) {
    MainState& s = w.S();
    // The hold sits in an optional so that the wait ends at reset() below, before the idle reset
    // and End, rather than at the end of the function.
    std::optional<BusyGuard::Hold> waiting(std::in_place, *w.guard);
    const std::wstring& path = s.Paths.PadProgramPath;
    bool started = false;
    if (w.O().FileInfo.FileExists(path)) {
        if (Info(w.window, Text(w, txt::kOpenPadGenerator), MB_ICONWARNING, MB_OKCANCEL) == IDOK) {
            // Launched only after IDOK; Cancel leaves started false, and the window stays.
            const platform::Outcome opened = ShellExecuteVerb(w.window, L"open", path, L"", L"", SW_SHOW);
            started = opened.Ok();
            if (!started)
                Info(w.window, UnexpectedFailureMessage(w.O().Texts, L"Main.ShellExecuteVerb", opened), MB_ICONERROR);
        }
    } else {
        Info(w.window, Text(w, txt::kTessivoNotInstalled));
    }
    // The PAD program comes up before this window goes, under the wait cursor.
    if (started) PauseWithMessages(s.Waits.padProgramStartMs);
    waiting.reset();
    s.Dialogs.ResetIdle();
    // The window ends only after a successful launch; a missing program, a cancel or a failure
    // keeps it open.
    if (started) w.End();
}

bool OpenThroughShell(MainWindowState& w, const std::wstring& file) {
    const auto r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(w.window, L"open", file.c_str(), nullptr, w.S().Paths.WindowsFolder.c_str(), SW_MAXIMIZE));
    // ShellExecuteW reports success with a value above 32; lower values are error codes.
    return r > 32;
}

void OpenHelp(MainWindowState& w) {
    MainState& s = w.S();
    MainObjects& o = w.O();
    // Cleared first, so it is true only when the HTML help window below really opened.
    w.flags.HelpOpen = false;
    const bool english = o.Settings.I_LANGUAGE() == C_LANGUAGE::EnglishIndex();
    const HelpLookup help = FindHelpFile(
        s.Paths.ProgramFolder, o.Texts.GetText(txt::kLanguageCode),
        o.Texts.GetLanguageText(C_LANGUAGE::EnglishIndex(), txt::kLanguageCode), english,
        [&](const std::wstring& p) { return o.FileInfo.FileExists(p); });
    // FindHelpFile gets the current and the English language codes and a test for whether a file
    // exists; an empty file is the not-found case, and missingName is the name shown in the
    // message.
    if (help.file.empty()) {
        Info(w.window, help.missingName + kCr + kCr + Text(w, txt::kFileDoesNotExist));
        return;
    }
    if (IsChmFile(help.file) && w.app.Help && w.app.Help->IsHelpAvailable()) {
        // A .chm that HTML help fails to show falls through to the shell below.
        if (w.app.Help->ShowHelp(w.window, help.file, 100, 100)) {
            w.flags.HelpOpen = true;
            return;
        }
    }
    // Without HTML help a .chm opens through the shell like the other kinds.
    if (!OpenThroughShell(w, help.file)) Info(w.window, help.file + kCr + kCr + Text(w, txt::kCannotLoadFile));
}

void DefaultPadInfo(MainWindowState& w) {
    POINT at{};
    // The info appears at the mouse position.
    GetCursorPos(&at);
    ShowHelpOrInfo(w.app.Help.get(), w.O().Texts.IsKoreanLanguage(), w.window,
                   Text(w, txt::kDefaultPadInUse) + kCr + kCr + Text(w, txt::kMoreOnInternet), at.x, at.y);
}

}  // namespace

void HandleMainCommand(MainWindowState& w, int command, int notifyCode) {
    MainState& s = w.S();
    // These ids never run a command here.
    if (command == IDI_MAIN_PICTURE || command == IDOK || command == IDCANCEL) return;
    // A nonzero result is the command for this button; the click is posted again as that command,
    // so it comes back through this handler and meets the checks below.
    if (const int posted = ButtonCommand(command); posted != 0) {
        if (notifyCode == BN_CLICKED && CommandRuns(command, w.Context()))
            PostMessageW(w.window, WM_COMMAND, static_cast<WPARAM>(posted), 0);
        return;
    }
    w.FocusPicture();
    s.Dialogs.ResetIdle();
    // Focus and idle are reset even for a command that the current context refuses.
    if (!CommandRuns(command, w.Context())) return;
    // TrayCommand maps the id onto the command constant that the switch tests.
    const int c = TrayCommand(command);
    if (c == kCmdHelp) {  // also while busy: it opens no modal window
        OpenHelp(w);
        return;
    }
    // Busy before any dialog or selection opens: no hand-over or tray
    // command acts underneath it. The end request still cancels the system
    // dialogs it opens (SuiteDialog), so that the command comes home.
    const BusyGuard::Hold busy = w.Busy();
    switch (c) {
        case kCmdShowFromTray: ShowFromTray(w); break;
        case kCmdDefaultPadInfo: DefaultPadInfo(w); break;
        case kCmdActivate: Activate(w); break;
        case kCmdCryptFile:
        case kCmdCryptFolder:
        case kCmdWipeFile:
        case kCmdWipeFolder: SelectAndRun(w, c); break;
        case kCmdFavorites: maincalls::FavoritesCommand(w.window, w.program, w.app); break;
        case kCmdManage: ManagePassphrases(w); break;
        case kCmdSettings: maincalls::SettingsCommand(w); break;
        case kCmdReferenceCheck: maincalls::ReferenceCheck(w.window, w.program, w.app); break;
        case kCmdCreatePad: StartPadProgram(w); break;
        case kCmdSavePrograms: maincalls::SaveProgramFiles(w.window, w.program); break;
        case kCmdLicense: maincalls::License(w.window, w.program, w.app); break;
        case kCmdAbout: maincalls::About(w.window, w.program, w.app); break;
        case kCmdExit: w.End(); return;  // MainBusy stays: nothing more runs
    }
    // Once the window is destroyed, the focus step is skipped.
    if (w.destroyed) return;
    w.FocusPicture();
}
