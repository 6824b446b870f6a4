/*
 * Shows a modeless start-up splash dialog holding a bitmap read from a file, sized to the picture,
 * centred and kept topmost. Show creates the dialog, and its WM_INITDIALOG runs Prepare, which
 * loads the bitmap, sizes the frame, adds the picture control and starts the clock. WaitMinimum
 * pumps messages until SplashTimeLeft reports nothing left or the window is gone, and End destroys
 * the window. window_ is cleared both by End and by WM_DESTROY, so Owner reports no window after
 * either one.
 */
#include <windows.h>

#include <exception>

#include "app/SplashIds.h"
#include "app/SplashWin.h"
#include "platform/File.h"
#include "platform/MessagePump.h"
#include "ui/DialogHelpersWin.h"
#include "resources/version/Version.h"

// Passes the choice's two flags on together with whether the bitmap file exists now, so a missing
// file counts the same as a splash that was not asked for.
bool SplashWanted(const SplashChoice& choice) {
    return SplashWanted(choice.viewSplash, choice.pathGiven, platform::FileExists(choice.bitmapPath));
}

// A fault leaves no splash behind (the modeless form destroys it); start-up
// goes on without it.
constexpr DLGPROC SplashDialogProc = SuiteDialogProc<SplashWindow>;

bool SplashWindow::Show(const std::wstring& bitmapPath) {
    // A live window means the splash already shows; the call succeeds without creating a second
    // one.
    if (Owner()) return true;
    // Stored before the dialog exists, because Prepare reads it while the dialog initialises.
    bitmapPath_ = bitmapPath;
    window_ = CreateSuiteDialog(nullptr, IDD_SPLASH, *this, SplashDialogProc);
    if (!window_) return false;
    ShowWindow(window_, SW_SHOW);
    // SW_RESTORE brings the window back from a minimised or maximised state; the SW_SHOW calls
    // around it make sure it is visible either way.
    ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    // The picture control is created by Prepare with this id; without a bitmap it still exists and
    // takes the focus.
    SetFocus(GetDlgItem(window_, IDC_SPLASH_PICTURE));
    return true;
}

// IsWindow screens out a handle whose window has already been destroyed, so callers get nullptr
// rather than a stale handle.
HWND SplashWindow::Owner() const { return window_ && IsWindow(window_) ? window_ : nullptr; }

std::chrono::milliseconds SplashWindow::TimeLeft() const {
    // start_ is set in Prepare, so the minimum time counts from when the dialog was made ready.
    return SplashTimeLeft(std::chrono::steady_clock::now() - start_);
}

void SplashWindow::WaitMinimum() {
    for (;;) {
        const auto left = TimeLeft();
        // Ends as soon as the window is gone or SplashTimeLeft reports zero.
        if (!Owner() || left.count() == 0) return;
        // Sleeps for at most the remaining milliseconds and wakes early for any input;
        // MWMO_INPUTAVAILABLE also wakes it for input that is already queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (!platform::PumpWaitingMessages()) return;  // WM_QUIT stays posted for the loop above
    }
}

void SplashWindow::End() {
    if (HWND w = Owner()) EndWindow(w, 0);
    // Cleared even when the window had already gone, so a later Show creates a fresh dialog.
    window_ = nullptr;
}

void SplashWindow::Prepare(HWND dialog) {
    // Topmost without moving, sizing or activating; the size is set further down.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowTextW(dialog, suite::kProduct);
    // bitmap_ owns the loaded HBITMAP and stays empty when the file cannot be read as a bitmap.
    bitmap_.reset(static_cast<HBITMAP>(LoadImageW(nullptr, bitmapPath_.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    BITMAP bm{};
    // A failed load or query leaves a zero size, so the window shrinks to the one-unit margin
    // alone.
    if (!bitmap_ || !GetObjectW(bitmap_.get(), sizeof(bm), &bm)) bm = BITMAP{};
    // The client area: the picture and one dialog unit more each way.
    RECT unit{0, 0, 1, 1};
    MapDialogRect(dialog, &unit);
    // For example, if one dialog unit maps to 2 by 4 pixels, a 400 by 300 picture gives a 402 by
    // 304 client area.
    RECT frame{0, 0, bm.bmWidth + unit.right, bm.bmHeight + unit.bottom};
    // Grows the client rectangle to the outer window size for the dialog's own styles; FALSE means
    // no menu bar.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centred only after the resize, so the centring uses the final size.
    CenterWindow(dialog);
    // The control sits at the client origin with the picture's own size, leaving the margin on the
    // right and at the bottom.
    HWND picture = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, bm.bmWidth, bm.bmHeight,
                                   dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SPLASH_PICTURE)),
                                   GetModuleHandleW(nullptr), nullptr);
    // Without a bitmap the control stays empty.
    if (picture && bitmap_) {
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap_.get()));
        // The control may resize itself to the picture; keep it at the corner.
        SetWindowPos(picture, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    start_ = std::chrono::steady_clock::now();
    // Grows the window from its centre over 650 ms; when the animation cannot run, a plain show
    // takes its place.
    if (!AnimateWindowDynamic(dialog, 650, AW_CENTER)) ShowWindow(dialog, SW_SHOW);
}

void SplashWindow::OnClose(HWND dialog, CloseBy how) {
    // Only the close box ends the splash; every other kind of close is ignored here.
    if (how != CloseBy::Box) return;
    dialogs_.EndRequested = true;
    EndWindow(dialog, 0);
}

INT_PTR SplashWindow::Message(HWND dialog, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            Prepare(dialog);
            return TRUE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            // A white stock brush paints the dialog and the static picture's background; stock
            // objects are never deleted.
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_SETCURSOR:
            // The program is starting for as long as the splash shows; its
            // guard stays idle, so that Alt+F4 and the drive still end it.
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            // A TRUE result in DWLP_MSGRESULT tells the dialog manager the cursor is set, so the
            // default handling does not put the arrow back.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_DESTROY:
            // The bitmap is freed with the window, and the cleared handle makes Owner and
            // WaitMinimum see the splash as gone.
            bitmap_.reset();
            window_ = nullptr;
            break;
    }
    // FALSE leaves every other message to the default dialog handling.
    return FALSE;
}
