#include <exception>
#include <system_error>
#include <thread>

#include "platform/WorkerThread.h"

namespace platform {

// No message queue here: the caller simply waits for the worker.
WorkerOutcome RunWorkerAndPump(const std::function<void()>& work) {
    WorkerOutcome out;
    try {
        std::thread t([&work, &out] {
            try {
                work();
                out.end = WorkerEnd::Finished;
            } catch (...) {
                out.end = WorkerEnd::Threw;
            }
        });
        t.join();
    } catch (const std::system_error& e) {
        out.end = WorkerEnd::NotStarted;
        out.win32 = static_cast<std::uint32_t>(e.code().value());
    }
    return out;
}

}  // namespace platform
