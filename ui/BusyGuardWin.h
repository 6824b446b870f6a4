// The one busy guard of every window of the suite. The pump keeps a window
// answering while its worker runs, and a window that opens a dialog of its
// own answers underneath it, so without a guard a second OK would start a
// second worker on the same engine, and a close would tear down state the
// worker still writes. While busy the window ignores its buttons, Esc, the
// close box and the end request; the end request is honoured once it is
// idle again (SuiteDialog posts the close then, never earlier, never lost).
//
// Two ways to be busy:
// - Run(work): a worker through RunWorkerAndPump, the guard up meanwhile;
// - BusyGuard::Hold: a busy phase without a worker of its own (a command
//   that opens a dialog or a selection, a slow start), for one scope.
//
// The form "close asks to cancel" (the progress and secure-deletion
// dialogs): while such a phase holds, the close box and the system menu's
// Close still reach the window, whose handler asks the user whether to
// cancel the run, instead of being dropped; buttons, Esc and a plain
// WM_CLOSE stay dropped. The end request still waits for the run: the
// window closes once the run has ended (cancelled or not) and the guard is
// idle again.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

#include "platform/WorkerThread.h"
#include "ui/DialogState.h"

class BusyGuard {
  public:
    enum class Close { Dropped, AsksCancel };

    BusyGuard() : flag_(own_) {}
    // A guard whose state others read: the main window's MainBusy, which a
    // second instance's hand-over and the tests look at.
    explicit BusyGuard(std::atomic<bool>& flag) : flag_(flag) {}
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // Busy while a phase holds it (or while another writer of an outside
    // flag set it).
    bool Busy() const { return depth_ > 0 || flag_.load(); }
    // The guard shows the wait cursor over its window while busy, unless
    // every phase that holds it asked for none.
    bool ShowsWait() const { return depth_ > quiet_; }

    // Runs work to its end with the guard up: Done, or WorkerFailed when the
    // worker did not start or threw. A nested call (a worker that would
    // start while one runs) is refused the same way: nothing runs.
    platform::Outcome Run(const std::function<void()>& work);
    // A pause that a person sees (a change on screen that stays a moment):
    // the window keeps painting, and the guard keeps its buttons and its
    // close box still meanwhile.
    void Pause(int ms);

    // A busy phase for one scope. Holds nest.
    class [[nodiscard]] Hold {
      public:
        explicit Hold(BusyGuard& guard, Close close = Close::Dropped, bool waitCursor = true);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        BusyGuard& guard_;
        Close close_;
        bool waitCursor_;
    };

    // Called whenever ShowsWait() changes, so that the window shows its new
    // cursor at once rather than at the next move of the mouse.
    void OnWaitChange(std::function<void()> changed) { waitChanged_ = std::move(changed); }
    // Called when the last phase lets go: a window greys its buttons while
    // busy, and the one that had the focus may have lost it meanwhile.
    void OnIdle(std::function<void()> idle) { idle_ = std::move(idle); }

    // True for a message the window must drop while busy: every WM_COMMAND
    // (buttons, menu items, accelerators, Enter and Esc) but a field's
    // change notice, WM_CLOSE and the close box (but for the "close asks to
    // cancel" form).
    bool Swallows(UINT msg, WPARAM wp) const;

    // The end request is to be honoured now: asked and the guard idle.
    bool EndDue(const DialogState& state) const { return !Busy() && state.EndRequested.load(); }

  private:
    void Raise(Close close, bool waitCursor);
    void Lower(Close close, bool waitCursor);

    std::atomic<bool> own_{false};
    std::atomic<bool>& flag_;
    int depth_ = 0;
    int quiet_ = 0;       // holds without the wait cursor
    int asksCancel_ = 0;  // holds whose close asks to cancel
    bool working_ = false;
    std::function<void()> waitChanged_;
    std::function<void()> idle_;
};
