// One thread beside the thread that drives the engine, for the reading or
// the cipher work of a large file while the driver writes. Started on first
// use and kept for the engine's life, so that runs over many small files
// never pay for a thread; idle between jobs and joined by the destructor.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BlockWorker {
  public:
    BlockWorker() = default;
    ~BlockWorker();
    BlockWorker(const BlockWorker&) = delete;
    BlockWorker& operator=(const BlockWorker&) = delete;

    // Hands job to the helper; false when no thread could be started, and
    // the caller then does the work itself. One job at a time: Wait first.
    bool Start(std::function<void()> job);
    // Returns once the job started last has ended (at once when none runs).
    void Wait();

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::function<void()> job_;
    bool stop_ = false;
    bool started_ = false;  // the driver's own view: a job was handed over and not yet waited for
    std::thread thread_;
};
