// How every window of the suite is written, and the conventions it keeps.
//
// A window is a dialog: its template in a resource script beside the code,
// its ids in one Xxx_Ids.h header that both the script and the code
// include, and a state class derived from SuiteDialog that the caller owns
// and hands to ShowSuiteDialog(owner, templateId, state). The state fills
// in Message (its handlers) and, where it needs them, CloseResult (what a
// close ends it with), Started (slow work once the window is on screen),
// Aborted, MayEnd and EndForProgram; its results stay in the state (or a
// struct of the caller's), never in program-wide flags. runs/EndReport* is
// the example to copy.
//
// What SuiteDialog does for every window, so that none can forget it:
// - a close (the close box, the system menu's Close and Alt+F4, WM_CLOSE,
//   Cancel and Esc) ends the window with its close result; a window
//   overrides OnClose only to ask first (the run dialogs) or to keep a
//   way of its own;
// - it becomes the program's current dialog on WM_INITDIALOG and puts the
//   main window back on WM_DESTROY, and starts the idle count again on both;
// - removal of the program's drive (WM_DEVICECHANGE) asks the program to end;
// - once the end is asked for, the system dialogs and message boxes that
//   the window opened (file and folder dialogs, a command's message box)
//   are cancelled, an open popup menu ends, and one close is posted to
//   the window as soon as its busy guard is idle: a close that arrives
//   while busy is dropped and posted again when the worker is done, so it
//   is never lost;
// - while the busy guard holds, buttons, Esc and the close box do nothing
//   and the cursor over the window is the wait cursor, from the moment the
//   guard rises to the moment it falls, whether or not the mouse moves;
// - when the guard lets go, a window whose keyboard focus was lost
//   meanwhile (a busy phase greyed the button that had it) gives it to its
//   default button, or else its first control: Enter and Tab work again;
// - StartAfterShow runs Started once the window is visible, with the guard
//   held and the system menu's Close greyed meanwhile (for good with
//   Options::closeGreyed, a window that only its buttons end);
// - a window that drives a run it can cancel (the progress and the
//   secure-deletion dialogs) holds its guard in the form "close asks to
//   cancel" (BusyGuard::Close::AsksCancel) while the run works: the close
//   box and the system menu's Close then reach its handler, which asks the
//   user whether to cancel the run, instead of being dropped; the end
//   request waits for the run to end, and so does a close of the window's
//   own (WantsEnd: the run was cancelled), posted once like the end's;
// - no exception leaves the procedure: a fault ends this window and the
//   program goes on; ShowSuiteDialog's DialogEnd says whether the window
//   closed, faulted or was never made, and tells the failure of a window
//   whose Options::faultTold is set (one decision, made in its options),
//   asking the program's end so that main returns to say it.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "ui/BusyGuardWin.h"
#include "ui/DialogEndWin.h"
#include "ui/DialogState.h"

// The dialog's data: stored behind DWLP_USER from the WM_INITDIALOG
// parameter, read back on every later message. Null for the few messages
// that come before WM_INITDIALOG.
template <class T>
T* DialogData(HWND dialog, UINT msg, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        return reinterpret_cast<T*>(lp);
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Ends a dialog whose handler threw: a window of the suite (or a page of
// one, given its window) through its pattern, as a fault; any other with
// IDABORT.
void EndFaultyDialog(HWND dialog) noexcept;

// No exception leaves a dialog procedure: one that escapes the handler
// (a bug or out of memory) ends this dialog as a fault, so that its caller
// learns of the failure, and the process goes on. onFault runs first; a
// dialog that drives a worker raises the cancel there.
template <class Handler, class OnFault>
INT_PTR DialogBarrier(HWND dialog, Handler&& handler, OnFault&& onFault) noexcept {
    try {
        return handler();
    } catch (...) {
        onFault();
        EndFaultyDialog(dialog);
        return TRUE;
    }
}

template <class Handler>
INT_PTR DialogBarrier(HWND dialog, Handler&& handler) noexcept {
    return DialogBarrier(dialog, handler, [] {});
}

// Cancels the system dialogs and message boxes of this thread that belong
// to window: visible top-level dialogs that no SuiteDialog made, whose
// nearest SuiteDialog owner is window (an ownerless one belongs to the
// program's main window, root). Each is asked once, as its Cancel button
// would: the file dialog and the folder dialog return a cancel, a message
// box its Cancel or OK. True when one was still open.
bool CancelForeignPopups(HWND window, HWND root);

// Gives the keyboard focus of the active window dialog back when it is
// lost: held by no control, by the window itself, or by a control that is
// hidden, greyed, or a picture that no Tab reaches. It goes to the default
// button when that can take it, or else to the first control that Tab
// reaches. Keys would reach no control meanwhile: Enter and Tab do nothing.
void GiveFocusBack(HWND dialog);

// Greys the Close item of a window's system menu, or gives it back: the
// one way, so that the pattern's own greying and a window's agree.
void EnableCloseItem(HWND dialog, bool on);

class SuiteDialog {
  public:
    // Set by name, Options{.ownDrive = drive, .modeless = true}: every
    // field has an initialiser, so that any may be left out.
    struct Options {
        std::wstring ownDrive{};                 // "E:"; empty: the running program's drive
        std::atomic<bool>* busyFlag = nullptr;   // a flag others read, kept by the guard
        bool modeless = false;                   // ended by DestroyWindow, not EndDialog
        bool closeGreyed = false;                // the system menu's Close stays greyed for good
        // A fault, or a window that could not be made, is told as the
        // program's unexpected error once main has returned, and the
        // program's end is asked for: the window is the program (setup's
        // wizard, the uninstaller), the program cannot go on without it (the
        // activation), or what it did is left untold and in no known state
        // (a run's windows and its end report). Others fail silently; their
        // callers keep what they had.
        bool faultTold = false;
    };
    // How a close came: the close box, the system menu's Close or Alt+F4
    // (SC_CLOSE), WM_CLOSE, or Cancel or Esc (IDCANCEL clicked).
    enum class CloseBy { Box, Message, Cancel };
    explicit SuiteDialog(DialogState& state) : SuiteDialog(state, Options{}) {}
    SuiteDialog(DialogState& state, Options options);
    virtual ~SuiteDialog() = default;
    SuiteDialog(const SuiteDialog&) = delete;
    SuiteDialog& operator=(const SuiteDialog&) = delete;

    // The pattern's procedure calls these; a window does not.
    INT_PTR Dispatch(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
    void Fault(HWND dialog) noexcept;
    // ShowSuiteDialog's reading of what DialogBoxParam gave (with the
    // system's error just after it); tells a failure where the window's
    // options say so.
    DialogEnd EndOf(INT_PTR result, DWORD error) const;

    DialogState& Dialogs() const { return state_; }
    BusyGuard& Guard() { return guard_; }
    const BusyGuard& Guard() const { return guard_; }

  protected:
    //// What a window fills in ////

    // The window's own handlers, after the conventions had their turn.
    virtual INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) = 0;
    // A close that the guard let through; it never reaches Message. By
    // default the window ends with CloseResult(); a window overrides this
    // only to ask first (a run's dialog: whether to cancel the run) or to
    // close in a way of its own.
    virtual void OnClose(HWND dialog, CloseBy) { EndWindow(dialog, CloseResult()); }
    // What the window ends with on a close.
    virtual INT_PTR CloseResult() const { return IDCANCEL; }
    // The slow start that StartAfterShow asked for.
    virtual void Started(HWND) {}
    // Once Started has returned and the guard has let go. Input that reaches
    // the window while its guard holds is dropped, so the controls that
    // take input come on here: what looks ready takes a click.
    virtual void Ready(HWND) {}
    // A fault ends the window: stop what it drives, wipe what it holds.
    virtual void Aborted() {}
    // Besides an idle guard, what the window needs before it closes for
    // the end (a run's dialog: no run in progress).
    virtual bool MayEnd() const { return true; }
    // Besides the program's end, a reason of the window's own to close the
    // same way, once (a run's dialog after its run was cancelled).
    virtual bool WantsEnd() const { return false; }
    // The program's drive was removed and the end is asked for already (a
    // run's dialog raises its cancel here).
    virtual void DriveRemoved() {}
    // How the window closes for the end: by default its own close path,
    // the close box, which must then end it without asking.
    virtual void EndForProgram(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }
    // A message that reaches the window also while its guard holds.
    virtual bool PassesWhileBusy(UINT, WPARAM) const { return false; }
    // The cursor while the guard holds.
    virtual LPCWSTR BusyCursor() const { return IDC_WAIT; }

    //// What the pattern offers ////

    // Started runs once the window is on screen, ms after WM_INITDIALOG,
    // with the guard held in the given form; the system menu's Close is
    // greyed meanwhile unless a close asks to cancel.
    void StartAfterShow(HWND dialog, UINT ms = 12, BusyGuard::Close close = BusyGuard::Close::Dropped);
    // Ends the window with result: EndDialog, or DestroyWindow for a
    // modeless one. No close for the end is posted after it.
    void EndWindow(HWND dialog, INT_PTR result);

  private:
    void EndCheck(HWND dialog);

    DialogState& state_;
    HWND window_ = nullptr;  // from WM_INITDIALOG to WM_DESTROY
    Options options_;
    std::atomic<bool> ownBusy_{false};
    BusyGuard guard_;
    BusyGuard::Close startClose_ = BusyGuard::Close::Dropped;
    bool closePosted_ = false;
    bool made_ = false;     // WM_INITDIALOG came
    bool faulted_ = false;  // a fault ended it
    bool focusDue_ = false;  // the guard let go: the focus is looked at
    bool ended_ = false;  // EndWindow was called
    bool destroyed_ = false;
};

// The procedure of every window of the suite; a window's named procedure
// is this instantiation (constexpr DLGPROC XxxDialogProc = SuiteDialogProc<Xxx>).
template <class T>
INT_PTR CALLBACK SuiteDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    SuiteDialog* d = DialogData<SuiteDialog>(dialog, msg, lp);
    if (!d) return FALSE;
    try {
        return d->Dispatch(dialog, msg, wp, lp);
    } catch (...) {
        d->Fault(dialog);
        return TRUE;
    }
}

// The modal window of template id with state behind DWLP_USER, and how it
// ended: the one reading of a window's end for every caller.
template <class T>
DialogEnd ShowSuiteDialog(HWND owner, int templateId, T& state, DLGPROC proc = SuiteDialogProc<T>) {
    const SuiteDialog& window = state;
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, proc,
                                           reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&state)));
    return window.EndOf(result, GetLastError());
}
// The modeless form (the main window, which runs its own message loop).
template <class T>
HWND CreateSuiteDialog(HWND owner, int templateId, T& state, DLGPROC proc = SuiteDialogProc<T>) {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, proc,
                              reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&state)));
}
