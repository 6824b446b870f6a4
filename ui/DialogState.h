// The state through which a program's windows coordinate: which window is
// on top, the idle count of the program timer, and the requests to end or
// to cancel that every dialog honours. One instance per program, owned by
// that program's state and handed to its dialogs by reference. Portable.
//
// The GUI thread writes it; a worker only polls CancelRequested and keeps
// IdleSeconds at 0 while it works, so the fields a worker touches are
// atomics and no lock guards them.
#pragma once
#include <atomic>

#include "platform/CancelWord.h"

struct HWND__;  // the type windows.h names HWND, so this header stays portable

struct DialogState {
    std::atomic<HWND__*> MainWindow{nullptr};
    // The dialog on top: every dialog stores itself here when it is created
    // and puts MainWindow back when it is destroyed (SuiteDialog does both).
    std::atomic<HWND__*> CurrentDialog{nullptr};
    // The program must end: every dialog then closes itself.
    std::atomic<bool> EndRequested{false};
    // A processing or deletion run is active. Raised only by a RunHold.
    std::atomic<bool> RunInProgress{false};
    CancelWord CancelRequested{0};
    // A progress dialog asks the user to confirm a cancel.
    std::atomic<bool> CancelConfirmPending{false};
    std::atomic<int> IdleSeconds{0};
    std::atomic<bool> ProgramTimerExpired{false};

    // A user action: the idle count starts again, unless the program timer
    // has already expired.
    void ResetIdle() {
        if (!ProgramTimerExpired.load()) IdleSeconds.store(0);
    }
    // A fault ended the dialog of a run: nothing of that run may go on.
    // The window has ended its hold.
    void StopRun() { CancelRequested = 1; }
    void EnterDialog(HWND__* dialog) { CurrentDialog.store(dialog); }
    void LeaveDialog() { CurrentDialog.store(MainWindow.load()); }

    // RunInProgress for as long as a hold is up, so that no path (an early
    // return, a fault) leaves it set: the one owner of the flag. A run that
    // spans several messages keeps one hold in its window, lowers it while
    // it asks the user (End) and raises it again (Raise), and lends it to
    // the run, which ends it before it tells the user anything. Ending a
    // hold that is down leaves the flag alone.
    class [[nodiscard]] RunHold {
      public:
        RunHold() = default;  // down
        explicit RunHold(DialogState& state) { Raise(state); }
        ~RunHold() { End(); }
        RunHold(const RunHold&) = delete;
        RunHold& operator=(const RunHold&) = delete;

        void Raise(DialogState& state) {
            End();
            state_ = &state;
            state.RunInProgress = true;
        }
        void End() {
            if (state_) state_->RunInProgress = false;
            state_ = nullptr;
        }

      private:
        DialogState* state_ = nullptr;
    };
};
