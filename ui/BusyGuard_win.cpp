#include "ui/BusyGuardWin.h"

void BusyGuard::Raise(Close close, bool waitCursor) {
    const bool waited = ShowsWait();
    ++depth_;
    if (!waitCursor) ++quiet_;
    if (close == Close::AsksCancel) ++asksCancel_;
    flag_ = true;
    if (waitChanged_ && ShowsWait() != waited) waitChanged_();
}

void BusyGuard::Lower(Close close, bool waitCursor) {
    const bool waited = ShowsWait();
    --depth_;
    if (!waitCursor) --quiet_;
    if (close == Close::AsksCancel) --asksCancel_;
    flag_ = depth_ > 0;
    if (waitChanged_ && ShowsWait() != waited) waitChanged_();
    if (idle_ && depth_ == 0) idle_();
}

BusyGuard::Hold::Hold(BusyGuard& guard, Close close, bool waitCursor)
    : guard_(guard), close_(close), waitCursor_(waitCursor) {
    guard_.Raise(close_, waitCursor_);
}

BusyGuard::Hold::~Hold() { guard_.Lower(close_, waitCursor_); }

platform::Outcome BusyGuard::Run(const std::function<void()>& work) {
    if (working_) return platform::Outcome::WorkerFailed(platform::SystemError(ERROR_BUSY));
    working_ = true;
    struct Done {
        bool& working;
        ~Done() { working = false; }
    } done{working_};
    const Hold hold(*this);
    return platform::ToOutcome(platform::RunWorkerAndPump(work));
}

void BusyGuard::Pause(int ms) {
    // A pause that cannot run only shortens what the person sees.
    if (ms > 0) platform::Ignore(Run([ms] { Sleep(static_cast<DWORD>(ms)); }));
}

bool BusyGuard::Swallows(UINT msg, WPARAM wp) const {
    if (!Busy()) return false;
    switch (msg) {
        // A field's change notice is no command: the window's own wipe of a
        // field raises it while busy, and the window must learn that the
        // field is empty (its OK follows the field).
        case WM_COMMAND: return HIWORD(wp) != EN_CHANGE;
        case WM_CLOSE: return true;
        case WM_SYSCOMMAND: return (wp & 0xFFF0) == SC_CLOSE && asksCancel_ == 0;
    }
    return false;
}
