// The one busy guard of every window that runs a worker through
// RunWorkerAndPump. The pump keeps the window answering while the worker
// runs, so without a guard a second OK would start a second worker on the
// same engine, and a close would tear down state the worker still writes.
// While busy the window ignores its buttons, Esc, the close box and the end
// request; the end request is honoured once the worker is done.
//
// Use: the first line of the window's message handler is
//     if (guard_.Swallows(msg, wp)) return TRUE;
// the worker runs through guard_.Run(...), and every place that honours the
// end request asks guard_.EndDue(state) instead of reading the flag itself.
#pragma once
#include <windows.h>

#include <functional>

#include "platform/WorkerThread.h"
#include "ui/DialogState.h"

class BusyGuard {
  public:
    BusyGuard() = default;
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    bool Busy() const { return busy_; }

    // Runs work to its end with the guard up. A nested call (a worker that
    // would start while one runs) is refused: NotStarted, nothing runs.
    platform::WorkerOutcome Run(const std::function<void()>& work);

    // True for a message the window must drop while busy: every WM_COMMAND
    // (buttons, menu items, accelerators, Enter and Esc), WM_CLOSE and the
    // close box.
    bool Swallows(UINT msg, WPARAM wp) const;

    // The end request is to be honoured now: asked and no worker running.
    bool EndDue(const DialogState& state) const { return !busy_ && state.EndRequested.load(); }

  private:
    bool busy_ = false;
};
