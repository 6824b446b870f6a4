// The way a window runs slow work off the GUI thread: start a worker, keep
// the caller's windows answering while it runs, then hand back how it ended.
// Every window's worker goes through RunWorkerAndPump; threads that no
// window waits for (the start's PAD read, the flush pipeline, the engine's
// block worker) are owned and joined by their objects.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/Outcome.h"

namespace platform {

enum class WorkerEnd {
    Finished,    // the work ran to its end
    Threw,       // the work threw; the exception stopped at the thread entry
    NotStarted,  // the thread could not be created (win32 holds the error)
};

struct [[nodiscard]] WorkerOutcome {
    WorkerEnd end = WorkerEnd::NotStarted;
    std::uint32_t win32 = 0;
    bool Finished() const { return end == WorkerEnd::Finished; }
};

// The worker's end as a step's outcome: a worker that did not start or threw
// is a failure of its own, never a cancel nor a success.
inline Outcome ToOutcome(const WorkerOutcome& out) {
    return out.Finished() ? Outcome::Done() : Outcome::WorkerFailed(SystemError(out.win32));
}

// Runs work on a new thread and returns once it has ended. Meanwhile the
// calling thread handles its window messages (on Windows it sleeps in
// MsgWaitForMultipleObjectsEx between them, so it never spins); a WM_QUIT
// that arrives meanwhile stays posted for the loop above, and only sent
// messages are handled after it. The worker
// has COM initialised for its lifetime. The results travel in whatever the
// work captures: the thread's end orders its writes before the return.
WorkerOutcome RunWorkerAndPump(const std::function<void()>& work);

}  // namespace platform
