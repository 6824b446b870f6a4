/*
 * Runs jobs one at a time on one helper thread that is created on the first Start. Start stores
 * the job under the mutex and wakes the loop. The loop runs the job unlocked, then clears job_ and
 * signals done_, and Wait blocks until job_ is empty.
 */
#include "engine/BlockWorker.h"

#include <system_error>

BlockWorker::~BlockWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool BlockWorker::Start(std::function<void()> job) {
    // Waits for any earlier job first, so a pending job is never overwritten.
    Wait();
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
    }
    started_ = true;
    wake_.notify_one();
    return true;
}

void BlockWorker::Wait() {
    if (!started_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits until the loop has cleared job_, which happens under the same mutex.
    done_.wait(lock, [this] { return !job_; });
    started_ = false;
}

void BlockWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || job_; });
        // A stop with no job pending ends the thread; a job that was handed over is run before the
        // stop is seen.
        if (!job_) return;  // stopped while idle
        lock.unlock();
        // The jobs report their own failures; nothing may end the thread.
        try {
            job_();
        } catch (...) {
        }
        lock.lock();
        // The job is cleared only after it has run, so Wait cannot return while the job is still
        // going.
        job_ = nullptr;
        done_.notify_one();
    }
}
