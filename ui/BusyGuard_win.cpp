#include "ui/BusyGuardWin.h"

platform::WorkerOutcome BusyGuard::Run(const std::function<void()>& work) {
    if (busy_) return {platform::WorkerEnd::NotStarted, ERROR_BUSY};
    busy_ = true;
    struct Lower {
        bool& busy;
        ~Lower() { busy = false; }
    } lower{busy_};
    return platform::RunWorkerAndPump(work);
}

bool BusyGuard::Swallows(UINT msg, WPARAM wp) const {
    if (!busy_) return false;
    switch (msg) {
        case WM_COMMAND:
        case WM_CLOSE: return true;
        case WM_SYSCOMMAND: return (wp & 0xFFF0) == SC_CLOSE;
    }
    return false;
}
