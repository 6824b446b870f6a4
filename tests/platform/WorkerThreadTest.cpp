/*
 * Tests RunWorkerAndPump: the work runs on a thread other than the caller's, the call returns only
 * after the work has ended so its writes are visible, and an exception ends the work as Threw
 * instead of reaching the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/WorkerThread.h"

namespace {

TEST(WorkerThread, RunsTheWorkOnAnotherThreadAndReturnsAfterItsEnd) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    int result = 0;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        worker = std::this_thread::get_id();
        result = 42;
    });
    EXPECT_TRUE(out.Finished());
    EXPECT_NE(worker, caller);
    EXPECT_EQ(result, 42);
}

TEST(WorkerThread, AnExceptionStopsAtTheThreadEntry) {
    std::atomic<bool> after{false};
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        throw std::runtime_error("bug");
        // Never runs, so after stays false.
        after = true;
    });
    EXPECT_EQ(out.end, platform::WorkerEnd::Threw);
    EXPECT_FALSE(out.Finished());
    EXPECT_FALSE(after);
}

}  // namespace
