#include "ui/ModalDialogWin.h"

#include <dbt.h>

#include <optional>
#include <vector>

#include "ui/DialogHelpersWin.h"
#include "ui/ProgramShellWin.h"

namespace {

// Marks a window made by SuiteDialog: it closes itself for the end, and the
// system dialogs above it belong to it.
constexpr wchar_t kSuiteMark[] = L"MvtSuiteDialog";
// A system dialog already asked to cancel: asked once only.
constexpr wchar_t kCancelAsked[] = L"MvtCancelAsked";
constexpr UINT_PTR kStartTimer = 0x5D01;

bool IsSuiteWindow(HWND w) { return GetPropW(w, kSuiteMark) != nullptr; }

// The SuiteDialog that a popup belongs to: its nearest marked owner, or
// root for one that has none.
HWND OwningSuiteWindow(HWND popup, HWND root) {
    for (HWND o = GetWindow(popup, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
        if (IsSuiteWindow(o)) return o;
    return root;
}

bool IsDialogClass(HWND w) {
    wchar_t name[16] = {};
    return GetClassNameW(w, name, 16) > 0 && std::wstring(name) == L"#32770";
}

struct PopupSearch {
    DWORD thread = 0;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectPopup(HWND w, LPARAM lp) {
    auto* search = reinterpret_cast<PopupSearch*>(lp);
    if (IsWindowVisible(w) && !IsSuiteWindow(w) && IsDialogClass(w)) search->found.push_back(w);
    return TRUE;
}

bool IsCloseMessage(UINT msg, WPARAM wp) {
    return msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE);
}

// The close that msg is, if it is one.
std::optional<SuiteDialog::CloseBy> CloseOf(UINT msg, WPARAM wp) {
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) return SuiteDialog::CloseBy::Box;
    if (msg == WM_CLOSE) return SuiteDialog::CloseBy::Message;
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED) return SuiteDialog::CloseBy::Cancel;
    return std::nullopt;
}

// The system asks a window for its cursor only when the mouse moves: a
// busy phase that begins or ends under a still mouse asks it here.
void RefreshCursor(HWND window) {
    POINT p{};
    if (!GetCursorPos(&p)) return;
    HWND under = WindowFromPoint(p);
    if (!under || (under != window && !IsChild(window, under))) return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

// A popup menu (the tray's, a list's) runs its own loop on this thread,
// which nothing but the menu's end leaves: it goes with the system dialogs.
void EndOpenMenu() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0) EndMenu();
}

// Posted when the guard lets go: it is handled once the handler that held
// the guard has finished its page, and after the dialog manager has put
// back the focus of a window that a message box had deactivated.
UINT FocusBackMessage() {
    static const UINT message = RegisterWindowMessageW(L"MvtSuiteFocusBack");
    return message;
}

bool FocusLost(HWND dialog) {
    const HWND focus = GetFocus();
    if (!focus || focus == dialog) return true;
    if (!IsChild(dialog, focus)) return false;
    if (!IsWindowVisible(focus) || !IsWindowEnabled(focus)) return true;
    const bool tabStop = (GetWindowLongPtrW(focus, GWL_STYLE) & WS_TABSTOP) != 0;
    return !tabStop && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0;
}

bool TakesFocus(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

}  // namespace

void GiveFocusBack(HWND dialog) {
    if (GetActiveWindow() != dialog || !IsWindowEnabled(dialog) || !FocusLost(dialog)) return;
    HWND to = nullptr;
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) to = GetDlgItem(dialog, LOWORD(def));
    if (!TakesFocus(to)) to = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (TakesFocus(to) && IsChild(dialog, to))
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(to), TRUE);
}

bool CancelForeignPopups(HWND window, HWND root) {
    PopupSearch search;
    EnumThreadWindows(GetCurrentThreadId(), CollectPopup, reinterpret_cast<LPARAM>(&search));
    bool open = false;
    for (HWND popup : search.found) {
        if (OwningSuiteWindow(popup, root) != window) continue;
        open = true;
        if (GetPropW(popup, kCancelAsked)) continue;
        SetPropW(popup, kCancelAsked, reinterpret_cast<HANDLE>(1));
        // Its own Cancel: the file and folder dialogs clean up and report a
        // cancel; a message box ends with Cancel (or OK when it has no other).
        PostMessageW(popup, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return open;
}

SuiteDialog::SuiteDialog(DialogState& state, Options options)
    : state_(state), options_(std::move(options)), guard_(options_.busyFlag ? *options_.busyFlag : ownBusy_) {
    guard_.OnWaitChange([this] {
        if (window_) RefreshCursor(window_);
    });
    guard_.OnIdle([this] {
        if (!window_ || destroyed_ || ended_) return;
        focusDue_ = true;
        PostMessageW(window_, FocusBackMessage(), 0, 0);
    });
}

void SuiteDialog::StartAfterShow(HWND dialog, UINT ms, BusyGuard::Close close) {
    startClose_ = close;
    SetTimer(dialog, kStartTimer, ms, nullptr);
}

void EnableCloseItem(HWND dialog, bool on) {
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

INT_PTR SuiteDialog::Dispatch(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (destroyed_) return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            SetPropW(dialog, kSuiteMark, reinterpret_cast<HANDLE>(1));
            window_ = dialog;
            made_ = true;
            if (options_.closeGreyed) EnableCloseItem(dialog, false);
            state_.EnterDialog(dialog);
            state_.ResetIdle();
            closePosted_ = false;
            break;
        case WM_SETCURSOR:
            if (guard_.ShowsWait()) {
                SetCursor(LoadCursorW(nullptr, BusyCursor()));
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            break;
        case WM_DEVICECHANGE:
            if (!state_.EndRequested) {
                const bool removed = options_.ownDrive.empty() ? IsOwnDriveRemoved(wp, lp)
                                                               : IsOwnDriveRemoved(wp, lp, options_.ownDrive);
                if (removed) {
                    state_.EndRequested = true;
                    DriveRemoved();
                }
            }
            break;
        case WM_ACTIVATE:
            // Looked at once the window is active again.
            if (focusDue_ && LOWORD(wp) != WA_INACTIVE) PostMessageW(dialog, FocusBackMessage(), 0, 0);
            break;
        case WM_TIMER:
            if (wp == kStartTimer) {
                KillTimer(dialog, kStartTimer);
                {
                    // A close that asks to cancel must stay reachable.
                    const bool grey = startClose_ == BusyGuard::Close::Dropped;
                    const BusyGuard::Hold hold(guard_, startClose_);
                    if (grey) EnableCloseItem(dialog, false);
                    Started(dialog);
                    if (grey && !destroyed_ && !options_.closeGreyed) EnableCloseItem(dialog, true);
                }
                if (!destroyed_) Ready(dialog);
                if (!destroyed_) EndCheck(dialog);
                return TRUE;
            }
            break;
    }
    if (msg == FocusBackMessage()) {
        // Busy again: the next let-go posts anew. Not active: on activation.
        if (focusDue_ && !guard_.Busy() && !ended_ && GetActiveWindow() == dialog) {
            focusDue_ = false;
            GiveFocusBack(dialog);
        }
        return TRUE;
    }
    if (guard_.Swallows(msg, wp) && !PassesWhileBusy(msg, wp)) {
        // A close for the end that came while busy: posted again once idle.
        if (IsCloseMessage(msg, wp)) closePosted_ = false;
        if (msg == WM_SYSCOMMAND) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        EndCheck(dialog);
        return TRUE;
    }
    if (const auto close = CloseOf(msg, wp)) {
        OnClose(dialog, *close);
        if (msg == WM_SYSCOMMAND && !destroyed_) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        EndCheck(dialog);
        return TRUE;
    }
    const INT_PTR result = Message(dialog, msg, wp, lp);
    if (msg == WM_DESTROY) {
        destroyed_ = true;
        window_ = nullptr;
        KillTimer(dialog, kStartTimer);
        RemovePropW(dialog, kSuiteMark);
        state_.ResetIdle();
        state_.LeaveDialog();
        return result;
    }
    EndCheck(dialog);
    return result;
}

// Once the end is asked for: what the window opened goes first, then the
// window itself, once its guard is idle and it may end. A close the window
// wants of its own waits the same way, without touching what it opened.
void SuiteDialog::EndCheck(HWND dialog) {
    if (destroyed_ || ended_) return;
    const bool end = state_.EndRequested.load();
    if (!end && !WantsEnd()) return;
    if (end) {
        EndOpenMenu();
        CancelForeignPopups(dialog, state_.MainWindow.load());
    }
    if (closePosted_ || guard_.Busy() || !MayEnd()) return;
    closePosted_ = true;
    EndForProgram(dialog);
}

void SuiteDialog::EndWindow(HWND dialog, INT_PTR result) {
    if (destroyed_) return;
    ended_ = true;
    if (options_.modeless)
        DestroyWindow(dialog);
    else
        EndDialog(dialog, result);
}

void SuiteDialog::Fault(HWND dialog) noexcept {
    faulted_ = true;
    try {
        Aborted();
    } catch (...) {
    }
    EndWindow(dialog, IDABORT);
}

DialogEnd SuiteDialog::EndOf(INT_PTR result, DWORD error) const {
    // -1 alone cannot tell a window that was never made from one that ended
    // with -1 on purpose: WM_INITDIALOG can.
    const DialogEnd end = !made_ ? DialogEnd::NotMade(error) : faulted_ ? DialogEnd::Fault() : DialogEnd::Closed(result);
    if (end.Failed() && options_.faultTold) {
        NoteUnexpectedError();
        state_.EndRequested = true;
    }
    return end;
}

void EndFaultyDialog(HWND dialog) noexcept {
    if (IsSuiteWindow(dialog)) {
        if (auto* window = reinterpret_cast<SuiteDialog*>(GetWindowLongPtrW(dialog, DWLP_USER))) {
            window->Fault(dialog);
            return;
        }
    }
    EndDialog(dialog, IDABORT);
}
