#include <windows.h>
#include <dbt.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "app/MainCallsWin.h"
#include "app/MainTexts.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowWin.h"
#include "app/HandOverWin.h"
#include "engine/CheckSum.h"
#include "platform/MessagePump.h"
#include "platform/SingleInstanceWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "ui/ProgramShellWin.h"
#include "resources/version/Version.h"
#include "runs/SecDeleteWin.h"

using namespace mainrules;

//// State shared with the commands ////

CommandContext MainWindowState::Context() {
    const C_MVT_PHRFILE& phr = O().PhraseFile;
    CommandContext c;
    c.busy = S().MainBusy.load();
    c.usedChannels = phr.CountUsedSlots();
    c.channelActive = phr.GetActiveSlot() != 0;
    c.masterActive = phr.IsMasterActive() == 1;
    c.withoutButtons = O().Settings.I_MAINWITHOUTBUTTONS() == 1;
    c.defaultPad = IsDefaultPad(S().PadCheckValue.data()) == 1;
    return c;
}

std::wstring MainWindowState::ChannelLine() {
    return O().PhraseFile.GetActiveSlotText(O().Settings.I_ENCRYPTKEYLEN());
}

void MainWindowState::Apply(const std::vector<ItemState>& states) {
    for (const ItemState& s : states) {
        const UINT menuState = MF_BYCOMMAND | (s.enabled ? MF_ENABLED : MF_GRAYED);
        if (s.id >= 41000) {
            if (app.TrayMenu) EnableMenuItem(app.TrayMenu.get(), static_cast<UINT>(s.id), menuState);
        } else if (s.id >= 40000) {
            if (app.MainMenu) EnableMenuItem(app.MainMenu.get(), static_cast<UINT>(s.id), menuState);
        } else {
            EnableWindow(GetDlgItem(window, s.id), s.enabled);
        }
    }
    if (GetMenu(window)) DrawMenuBar(window);
}

void MainWindowState::SetTrayTip(const std::wstring& tip) {
    if (!flags.TrayIconPresent) return;
    NOTIFYICONDATAW& d = app.Resources.TrayIconData;
    FillTrayIconData(app.Resources, window, app.Module, tip);
    d.uFlags = NIF_TIP;
    Shell_NotifyIconW(NIM_MODIFY, &d);
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

void MainWindowState::FocusPicture() {
    if (!destroyed && IsWindow(window)) SetFocus(GetDlgItem(window, IDI_MAIN_PICTURE));
}

void MainWindowState::End() {
    if (endWindow) endWindow();
}

namespace {

// The two layouts, in dialog units. Without buttons the client area ends
// at 109: the drop picture and its label stand side by side between the
// group box and the line at 100, so that the line parts neither and the
// label keeps a margin; the buttons, which lie outside, are hidden, so
// that Tab cannot reach them unseen.
struct Layout {
    int clientW, clientH, groupW, groupH, lineX, lineY, timerX, timerY, pictureY;
    bool buttons;
};
constexpr Layout kWithButtons{304, 164, 290, 129, 16, 72, 10, 120, 87, true};
constexpr Layout kWithoutButtons{181, 109, 166, 72, 16, 100, 16, 62, 77, false};
constexpr int kPictureW = 21, kPictureH = 20;

RECT Units(HWND dialog, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    return r;
}

void MoveItem(HWND dialog, int id, int x, int y) {
    const RECT r = Units(dialog, x, y, 0, 0);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResizeItem(HWND dialog, int id, int w, int h) {
    const RECT r = Units(dialog, 0, 0, w, h);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window's outer size for a client size, the menu bar counted in.
void SetClientUnits(HWND dialog, int w, int h) {
    RECT r = Units(dialog, 0, 0, w, h);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), GetMenu(dialog) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A label's text shown as it is, every "&" doubled so that none is taken
// for a mnemonic.
std::wstring WithoutMnemonic(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        out += c;
        if (c == L'&') out += L'&';
    }
    return out;
}

bool HasButtonLayout(HWND dialog) {
    return (GetWindowLongPtrW(GetDlgItem(dialog, IDB_MAIN_ACTIVATE), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The drop picture and its label; without buttons the pair, the label
// fitted to its text in the language shown, is centred in the window.
void PlaceDropPicture(HWND dialog, const Layout& l) {
    const HWND label = GetDlgItem(dialog, IDT_MAIN_DRAGDROP);
    int pictureX = 80, labelX = 18, labelY = 109;
    if (l.buttons) {
        const RECT r = Units(dialog, 0, 0, 146, 8);
        SetWindowPos(label, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const int labelW = FitControlToText(dialog, IDT_MAIN_DRAGDROP, true);
        pictureX = (l.clientW - (kPictureW + 3 + labelW)) / 2;
        labelX = pictureX + kPictureW + 3;
        labelY = l.pictureY + (kPictureH - 8) / 2;
    }
    PlaceSlotIcon(dialog, IDI_MAIN_PICTURE, Units(dialog, pictureX, l.pictureY, kPictureW, kPictureH));
    MoveItem(dialog, IDT_MAIN_DRAGDROP, labelX, labelY);
}

// Repainted whole after every change: the group box draws only its own
// edges, and the edges of the other layout would stay on screen.
void ApplyLayout(HWND dialog, const Layout& l) {
    ResizeItem(dialog, IDC_MAIN_GROUP, l.groupW, l.groupH);
    MoveItem(dialog, IDC_MAIN_LINE, l.lineX, l.lineY);
    MoveItem(dialog, IDT_MAIN_TIMER, l.timerX, l.timerY);
    for (int id : {IDB_MAIN_ACTIVATE, IDB_MAIN_MANAGE, IDB_MAIN_CRYPT_FILE, IDB_MAIN_CRYPT_FOLDER, IDB_MAIN_FAVORITES})
        ShowWindow(GetDlgItem(dialog, id), l.buttons ? SW_SHOWNA : SW_HIDE);
    PlaceDropPicture(dialog, l);
    SetClientUnits(dialog, l.clientW, l.clientH);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool WithoutButtons(MainWindowState& w) { return w.O().Settings.I_MAINWITHOUTBUTTONS() == 1; }

void SetButtonTexts(MainWindowState& w) {
    const C_LANGUAGE& t = w.O().Texts;
    SetDlgItemTextW(w.window, IDB_MAIN_ACTIVATE, t.GetText(txt::kActivatePassphrase).c_str());
    SetDlgItemTextW(w.window, IDB_MAIN_MANAGE, t.GetText(txt::kManagePassphrases).c_str());
    SetDlgItemTextW(w.window, IDB_MAIN_CRYPT_FILE, t.GetText(txt::kTrayCryptFile).c_str());
    SetDlgItemTextW(w.window, IDB_MAIN_CRYPT_FOLDER, t.GetText(txt::kTrayCryptFolderOrDrive).c_str());
    SetDlgItemTextW(w.window, IDB_MAIN_FAVORITES, t.GetText(txt::kFavorites).c_str());
    // The label is drawn with its prefixes, "&&" as "&": a label marked
    // SS_NOPREFIX still gave Wine's dialog manager a mnemonic, and Alt+D
    // reached the next button instead of the "Datei" menu.
    SetDlgItemTextW(w.window, IDT_MAIN_DRAGDROP, WithoutMnemonic(t.GetText(txt::kDragDrop)).c_str());
    PlaceDropPicture(w.window, HasButtonLayout(w.window) ? kWithButtons : kWithoutButtons);
}

void SetVersionLine(MainWindowState& w) {
    SetDlgItemTextW(w.window, IDT_MAIN_VERSION,
                    FillPlaceholders(w.O().Texts.GetText(txt::kProgramTitle), suite::kVersionText).c_str());
}

void RefreshMainTexts(MainWindowState& w) {
    MainObjects& o = w.O();
    if (o.Settings.I_PADINFO() == 1) {
        std::wstring folder = LowerPath(StripTrailingBackslashes(w.S().Paths.DataFolder));
        SetWindowTextW(w.window, (std::wstring(suite::kProduct) + L" - " + folder).c_str());
    }
    SetVersionLine(w);
    std::wstring channel;
    if (o.PhraseFile.GetActiveSlot() == 0)
        channel = std::to_wstring(16 * o.Settings.I_ENCRYPTKEYLEN()) + L" Bit " + o.Texts.GetText(txt::kStreamCipher);
    else
        channel = w.ChannelLine();
    SetDlgItemTextW(w.window, IDT_MAIN_CHANNEL, channel.c_str());
    if (WithoutButtons(w)) {
        ApplyLayout(w.window, kWithoutButtons);
        CenterWindow(w.window);
    }
    SetButtonTexts(w);
    for (int id : {IDB_MAIN_CRYPT_FILE, IDB_MAIN_CRYPT_FOLDER, IDB_MAIN_FAVORITES})
        EnableWindow(GetDlgItem(w.window, id), TRUE);
    const C_MVT_PHRFILE& phr = o.PhraseFile;
    w.Apply(ChannelStates(phr.CountUsedSlots(), phr.GetActiveSlot() != 0, phr.IsMasterActive() == 1,
                          w.S().PadProgramMissing, false));
}

// The PAD line and, with the default PAD, the "?" button right of its text.
void ShowPadLine(MainWindowState& w) {
    const HWND pad = GetDlgItem(w.window, IDT_MAIN_PAD);
    SetWindowTextW(pad, PadStatusText(w.O().Texts, w.S().PadCheckValue.data()).c_str());
    const RECT home = Units(w.window, 15, 48, 154, 10);
    SetWindowPos(pad, nullptr, home.left, home.top, home.right - home.left, home.bottom - home.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(pad, SW_SHOW);
    const HWND info = GetDlgItem(w.window, IDB_MAIN_PAD_INFO);
    if (IsDefaultPad(w.S().PadCheckValue.data()) == 1) {
        const int textUnits = FitControlToText(w.window, IDT_MAIN_PAD, true);
        MoveItem(w.window, IDB_MAIN_PAD_INFO, 15 + 2 + textUnits, 47);
        ShowWindow(info, SW_SHOW);
    } else {
        ShowWindow(info, SW_HIDE);
    }
}

bool NotifyTray(MainWindowState& w, DWORD message) {
    NOTIFYICONDATAW& d = w.app.Resources.TrayIconData;
    if (w.app.Tray && w.app.Tray->notify) return w.app.Tray->notify(message, d);
    return Shell_NotifyIconW(message, &d) != FALSE;
}

void AddTrayIcon(MainWindowState& w) {
    FillTrayIconData(w.app.Resources, w.window, w.app.Module, L"");
    w.flags.TrayIconPresent = NotifyTray(w, NIM_ADD);
}

void RemoveTrayIcon(MainWindowState& w) {
    if (!w.flags.TrayIconPresent) return;
    NotifyTray(w, NIM_DELETE);
    w.flags.TrayIconPresent = false;
}

// The message the taskbar broadcasts when it starts (after the program at
// log-on, or again after it ended): its notification area knows no icons.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// In tray mode the icon is the only way back to a hidden window: it is
// added again whenever a taskbar starts, and a window that hides behind an
// icon that cannot be added is shown instead.
void TaskbarCreated(MainWindowState& w) {
    MainState& s = w.S();
    if (s.StartVisible) return;
    if (w.app.Resources.TrayIconData.hWnd != w.window)
        FillTrayIconData(w.app.Resources, w.window, w.app.Module, L"");
    const bool wasPresent = w.flags.TrayIconPresent;
    w.flags.TrayIconPresent = NotifyTray(w, NIM_ADD);
    // An icon this taskbar still knows refuses the add, not a modify.
    if (!w.flags.TrayIconPresent && wasPresent) w.flags.TrayIconPresent = NotifyTray(w, NIM_MODIFY);
    if (!w.flags.TrayIconPresent && s.InTray && s.MainReady) ShowFromTray(w);
}

void InitMainWindow(MainWindowState& w) {
    MainState& s = w.S();
    MainObjects& o = w.O();
    instance::MarkInstanceWindow(w.window, instance::kMainInstanceMarker, instance::kMainMutexName, CTL_INSTANCE_NAME);
    s.Dialogs.MainWindow = w.window;
    if (w.app.Resources.ProgramIcon32)
        SendMessageW(w.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(w.app.Resources.ProgramIcon32.get()));
    if (w.app.Resources.ProgramIcon16)
        SendMessageW(w.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(w.app.Resources.ProgramIcon16));
    w.app.Resources.MainPicture32.reset(
        SetSlotIcon(w.window, IDI_MAIN_PICTURE, w.app.Module ? w.app.Module : GetModuleHandleW(nullptr), 904));

    if (o.Settings.I_WINTOPMOST() == 1) SetMainTopmost(w.window, true);
    const std::wstring target = s.Paths.ProgramPath;
    if (o.Settings.I_SENDTOLINK() == 1)
        o.FileInfo.CreateShortcut(s.Paths.SendToLinkPath, target, L"", L"", 1, L"", L"", 0);
    if (o.Settings.I_DESKTOPLINK() == 1)
        o.FileInfo.CreateShortcut(s.Paths.DesktopLinkPath, target, L"", L"", 1, L"", L"", 0);

    w.boldFont.reset(CreateBoldFont(reinterpret_cast<HFONT>(SendDlgItemMessageW(w.window, IDT_MAIN_VERSION, WM_GETFONT, 0, 0))));
    if (w.boldFont) SendDlgItemMessageW(w.window, IDT_MAIN_VERSION, WM_SETFONT, reinterpret_cast<WPARAM>(w.boldFont.get()), 0);
    w.flags.TrayIconPresent = false;

    RefreshMainTexts(w);

    if (s.InTray) {
        CheckDlgButton(w.window, CTL_WINDOW_SHOWN, BST_UNCHECKED);
        AddTrayIcon(w);
        // No taskbar yet (or a failing one): a hidden window would hold the
        // key with no way to reach it. It shows, and the icon comes when
        // the taskbar starts.
        if (!w.flags.TrayIconPresent) {
            s.InTray = false;
            CheckDlgButton(w.window, CTL_WINDOW_SHOWN, BST_CHECKED);
        }
    } else {
        CheckDlgButton(w.window, CTL_WINDOW_SHOWN, BST_CHECKED);
    }
    SetTimer(w.window, TIMER_MAIN_START, 50, nullptr);
}

void FinishStart(MainWindowState& w) {
    MainState& s = w.S();
    KillTimer(w.window, TIMER_MAIN_START);
    if (s.StartVisible || !s.InTray) {
        AttachMainMenu(w);
        ShowWindow(w.window, SW_RESTORE);
        ShowWindow(w.window, SW_SHOW);
        SetForegroundWindow(w.window);
        w.FocusPicture();
        DragAcceptFiles(w.window, TRUE);
    }
    if (!s.InTray) SetTimer(w.window, TIMER_MAIN_STATUS, 5250, nullptr);
    if (w.O().Settings.I_PROGRAMTIMER() > 9) SetTimer(w.window, TIMER_MAIN_PROGRAM, 1000, nullptr);
    CheckDlgButton(w.window, CTL_READY, BST_CHECKED);
    s.MainReady = true;
    // Drives where a run that the program's end broke off left deleted
    // sources readable: said over the window, and their wipe offered,
    // before anything runs (a hand-over meanwhile waits).
    const BusyGuard::Hold busy = w.Busy();
    OfferUnwipedDriveWipes(w.window, s.Run);
}

void RedrawDialog(HWND w) {
    if (w && IsWindow(w)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void ProgramTimerTick(MainWindowState& w) {
    MainState& s = w.S();
    DialogState& d = s.Dialogs;
    const int limit = w.O().Settings.I_PROGRAMTIMER();
    if (++d.IdleSeconds > limit) d.ProgramTimerExpired = true;
    if (d.ProgramTimerExpired) {
        if (d.CancelConfirmPending) {
            d.CancelConfirmPending = false;
            d.CancelRequested = 1;
            platform::PumpWaitingMessages();
            RedrawDialog(d.CurrentDialog.load());
            platform::PumpWaitingMessages();
        } else if (d.CurrentDialog.load() && d.CurrentDialog.load() != w.window) {
            d.EndRequested = true;
            d.CancelRequested = 1;
            platform::PumpWaitingMessages();
            RedrawDialog(d.CurrentDialog.load());
        } else {
            // A run's hold lowers RunInProgress itself: the end waits for it.
            d.EndRequested = true;
        }
        return;
    }
    if (w.flags.StatusShown)
        SetDlgItemTextW(w.window, IDT_MAIN_TIMER, TimeOfDayText(static_cast<long long>(limit) - d.IdleSeconds).c_str());
}

bool ChannelActive(MainWindowState& w) { return w.O().PhraseFile.GetActiveSlot() != 0; }

void RunHandOver(MainWindowState& w) {
    MainState& s = w.S();
    // While a command runs the text is parked and taken once the window is
    // idle again (TakeParkedHandOver).
    if (s.MainBusy) {
        w.parkedHandOver = instance::ReadHandOverText(w.window);
        return;
    }
    if (!ChannelActive(w) || !s.MainReady) return;  // the text stays in 1010, unprocessed
    const BusyGuard::Hold busy = w.Busy();
    TakeHandedOverText(s, w.window);
    // The run's windows told how it ended, their own failure too (as the
    // program's unexpected error, which ends the program).
    platform::Ignore(ProcessHandedInPath(s, w.window));
    w.FocusPicture();
}

void Drop(MainWindowState& w, HDROP drop) {
    MainState& s = w.S();
    // Every drop is finished, taken or not: its memory belongs to us now.
    std::vector<std::wstring> names;
    const bool accepted = !s.InTray && s.MainReady && !s.MainBusy && ChannelActive(w);
    if (accepted) {
        const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            const UINT len = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring name(len + 1, L'\0');
            name.resize(DragQueryFileW(drop, i, name.data(), len + 1));
            names.push_back(std::move(name));
        }
    }
    DragFinish(drop);
    if (!accepted || names.empty()) return;
    const BusyGuard::Hold busy = w.Busy();
    s.Run.SetParameterText(DropParameterText(names), RunOrigin::Direct);
    // The run's windows told how it ended, their own failure too (as the
    // program's unexpected error, which ends the program).
    platform::Ignore(ProcessHandedInPath(s, w.window));
    w.FocusPicture();
}

void TrayCallback(MainWindowState& w, LPARAM lp) {
    MainState& s = w.S();
    if (!s.InTray || !s.MainReady) return;
    const UINT event = LOWORD(lp);
    if (event != WM_LBUTTONDOWN && event != WM_RBUTTONDOWN) return;
    s.Dialogs.ResetIdle();
    if (s.MainBusy) {
        const HWND top = s.Dialogs.CurrentDialog.load();
        if (top && IsWindow(top)) SetForegroundWindow(top);
        return;
    }
    if (IsWindowVisible(w.window)) return;
    if (event == WM_LBUTTONDOWN) {
        PostMessageW(w.window, WM_COMMAND, kCmdShowFromTray, 0);
        return;
    }
    SetForegroundWindow(w.window);
    if (w.app.TrayMenu) {
        POINT at{};
        GetCursorPos(&at);
        TrackPopupMenu(w.app.TrayMenu.get(), TPM_RIGHTBUTTON, at.x, at.y, 0, w.window, nullptr);
    }
    PostMessageW(w.window, WM_NULL, 0, 0);
}

bool SysCommand(MainWindowState& w, WPARAM wp) {
    MainState& s = w.S();
    if (!s.MainReady) return false;
    switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
            s.Dialogs.ResetIdle();
            if (!s.MainBusy && !s.StartVisible && !s.InTray) {
                // Into the tray only behind an icon; without one it
                // minimises as a shown window does.
                if (!w.flags.TrayIconPresent) AddTrayIcon(w);
                if (!w.flags.TrayIconPresent) return false;
                s.InTray = true;
                ShowWindow(w.window, SW_HIDE);
                CheckDlgButton(w.window, CTL_WINDOW_SHOWN, BST_UNCHECKED);
                w.SetTrayTip(w.ChannelLine());
                return true;
            }
            return false;
        case SC_CLOSE:
            if (!s.MainBusy) w.End();
            return true;
        default: return false;
    }
}

void Destroyed(MainWindowState& w) {
    MainState& s = w.S();
    s.Dialogs.ResetIdle();
    KillTimer(w.window, TIMER_MAIN_PROGRAM);
    KillTimer(w.window, TIMER_MAIN_STATUS);
    KillTimer(w.window, TIMER_MAIN_START);
    DragAcceptFiles(w.window, FALSE);
    RemoveTrayIcon(w);
    // The menu is the program's: it outlives the window and is released at the end.
    if (GetMenu(w.window)) SetMenu(w.window, nullptr);
    if (w.boldFont) {
        SendDlgItemMessageW(w.window, IDT_MAIN_VERSION, WM_SETFONT, 0, 0);
        w.boldFont.reset();
    }
    w.destroyed = true;
    PostQuitMessage(0);
}

void TakeParkedHandOver(MainWindowState& w) {
    if (!w.parkedHandOver || w.destroyed || w.S().MainBusy || w.S().Dialogs.EndRequested) return;
    SetDlgItemTextW(w.window, CTL_HANDOVER_TEXT, w.parkedHandOver->c_str());
    w.parkedHandOver.reset();
    PostMessageW(w.window, MSG_RUN_HANDOVER, 0, 0);
}

INT_PTR Handle(MainWindowState& w, UINT msg, WPARAM wp, LPARAM lp) {
    MainState& s = w.S();
    if (msg != 0 && msg == TaskbarCreatedMessage()) {
        TaskbarCreated(w);
        return FALSE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitMainWindow(w);
            return FALSE;  // the focus is set when the window is shown
        case WM_TIMER:
            switch (wp) {
                case TIMER_MAIN_START: FinishStart(w); return TRUE;
                case TIMER_MAIN_STATUS: CompleteStatusLines(w); return TRUE;
                case TIMER_MAIN_PROGRAM: ProgramTimerTick(w); return TRUE;
            }
            return FALSE;
        case MSG_EXIT_REQUEST:
            if (instance::IsExitRequestValid(wp, static_cast<std::uint64_t>(lp))) {
                KillTimer(w.window, TIMER_MAIN_PROGRAM);
                s.Dialogs.ProgramTimerExpired = true;
                SetTimer(w.window, TIMER_MAIN_PROGRAM, 1000, nullptr);
            }
            return TRUE;
        case MSG_SHOW_FROM_TRAY: PostMessageW(w.window, WM_COMMAND, kCmdShowFromTray, 0); return TRUE;
        case MSG_HANDOVER: PostMessageW(w.window, MSG_RUN_HANDOVER, 0, 0); return TRUE;
        case MSG_RUN_HANDOVER: RunHandOver(w); return TRUE;
        case WM_DROPFILES: Drop(w, reinterpret_cast<HDROP>(wp)); return TRUE;
        case kTrayCallbackMessage: TrayCallback(w, lp); return TRUE;
        case WM_DEVICECHANGE: return TRUE;  // the pattern asked the end when it was our drive
        case WM_SYSCOMMAND:
            if (!SysCommand(w, wp)) return FALSE;
            SetWindowLongPtrW(w.window, DWLP_MSGRESULT, 0);
            return TRUE;
        case WM_COMMAND:
            if (s.MainReady) HandleMainCommand(w, LOWORD(wp), HIWORD(wp));
            return TRUE;
        case WM_DESTROY: Destroyed(w); return TRUE;
    }
    return FALSE;
}

// The main window as the suite's pattern runs it: modeless, its guard the
// program's MainBusy, and its close for the end the destruction of the
// window once no run is active.
class MainWindow final : public SuiteDialog {
  public:
    MainWindow(MainProgram& program, MainApp& app)
        : SuiteDialog(program.State.Dialogs, Options{.ownDrive = program.State.Paths.ProgramDrive,
                                                     .busyFlag = &program.State.MainBusy,
                                                     .modeless = true}),
          w_{program, app} {
        w_.guard = &Guard();
        w_.endWindow = [this] { EndWindow(w_.window, 0); };
    }

  private:
    INT_PTR Message(HWND window, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_INITDIALOG) w_.window = window;
        if (w_.destroyed) return FALSE;
        const INT_PTR result = Handle(w_, msg, wp, lp);
        // Destroyed: MainBusy stays set, so that nothing more runs.
        if (w_.destroyed && !ended_) ended_.emplace(Guard());
        TakeParkedHandOver(w_);
        return result;
    }
    // Commands reach the window also while another one is busy: each puts
    // the focus back on the picture and restarts the idle count, and then
    // refuses to run (but help, which opens no modal window).
    bool PassesWhileBusy(UINT msg, WPARAM) const override { return msg == WM_COMMAND; }
    // A fault ends the program through the usual clean-up, then says why.
    void Aborted() override {
        NoteUnexpectedError();
        w_.S().Dialogs.EndRequested = true;
    }
    bool MayEnd() const override { return !w_.program.State.Dialogs.RunInProgress; }
    void EndForProgram(HWND) override { w_.End(); }
    // Only the close box closes it, and only once it is ready and idle: its
    // close is the program's end (SysCommand). Esc and WM_CLOSE do nothing.
    void OnClose(HWND, CloseBy how) override {
        // Its answer only tells a WM_SYSCOMMAND whether the default handling follows.
        if (how == CloseBy::Box) platform::Ignore(SysCommand(w_, SC_CLOSE));
    }

    MainWindowState w_;
    std::optional<BusyGuard::Hold> ended_;
};

constexpr DLGPROC MainWindowProc = SuiteDialogProc<MainWindow>;

}  // namespace

void CompleteStatusLines(MainWindowState& w) {
    if (w.flags.StatusShown) return;
    KillTimer(w.window, TIMER_MAIN_STATUS);
    SetDlgItemTextW(w.window, IDT_MAIN_CHANNEL, w.ChannelLine().c_str());
    ShowPadLine(w);
    RedrawDialog(w.window);
    w.flags.StatusShown = true;
}

void AttachMainMenu(MainWindowState& w) {
    if (!w.app.MainMenu || GetMenu(w.window) == w.app.MainMenu.get()) return;
    SetMenu(w.window, w.app.MainMenu.get());
    w.flags.MenuAttached = true;
    ApplyLayout(w.window, WithoutButtons(w) ? kWithoutButtons : kWithButtons);
}

void ShowFromTray(MainWindowState& w) {
    MainState& s = w.S();
    if (!s.InTray) return;
    s.InTray = false;
    if (!IsWindowVisible(w.window)) {
        DragAcceptFiles(w.window, TRUE);
        if (!w.flags.MenuAttached) AttachMainMenu(w);
        ShowWindow(w.window, SW_RESTORE);
        ShowWindow(w.window, SW_SHOW);
        SetForegroundWindow(w.window);
        CheckDlgButton(w.window, CTL_WINDOW_SHOWN, BST_CHECKED);
    }
    if (!w.flags.StatusShown) SetTimer(w.window, TIMER_MAIN_STATUS, 5250, nullptr);
}

void RetextMainWindow(MainWindowState& w) {
    MainObjects& o = w.O();
    o.PhraseFile.SetNoSlotText(o.Texts.GetText(txt::kNoActivePassphrase));
    o.PhraseFile.SetSlotLabel(o.Texts.GetText(txt::kPassphraseIsActive));
    SetVersionLine(w);
    SetDlgItemTextW(w.window, IDT_MAIN_CHANNEL, w.ChannelLine().c_str());
    SetButtonTexts(w);
    if (w.flags.StatusShown) ShowPadLine(w);
    w.SetTrayTip(w.ChannelLine());
    maincalls::SetMenuTexts(w.program, w.app);
    if (GetMenu(w.window)) DrawMenuBar(w.window);
    RedrawDialog(w.window);
}

// Centred on growing as on shrinking: the large window would otherwise
// reach off the screen's edge from where the small one stood.
void SetMainLayout(HWND window, bool withoutButtons) {
    ApplyLayout(window, withoutButtons ? kWithoutButtons : kWithButtons);
    CenterWindow(window);
}

void SetMainTopmost(HWND window, bool topmost) {
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

platform::Outcome ShowMainWindow(HWND owner, MainProgram& program, MainApp& app) {
    MainWindow state(program, app);
    // The template from the program's module (CreateSuiteDialog's form, with
    // the module the start-up was given).
    const HINSTANCE module = app.Module ? app.Module : GetModuleHandleW(nullptr);
    const HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), owner, MainWindowProc,
                                           reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&state)));
    if (!window) {
        // After an activation the user waits for this window: an end
        // without a word would look like a crash.
        const platform::Outcome failed = platform::Outcome::Failed(0, platform::SystemError(GetLastError()));
        const std::wstring text = UnexpectedFailureMessage(program.Objects.Texts, L"Main.ShowMainWindow", failed);
        MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
        return failed;
    }
    if (!app.Accelerators) app.Accelerators.reset(maincalls::BuildAccelerators(window));
    MSG msg;
    // Up to the WM_QUIT of WM_DESTROY, so that it is not left for a later loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (app.Accelerators && IsWindow(window) && TranslateAcceleratorW(window, app.Accelerators.get(), &msg)) continue;
        if (IsWindow(window) && IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    program.State.Dialogs.MainWindow = nullptr;
    program.State.Dialogs.CurrentDialog = nullptr;
    return platform::Outcome::Done();
}
