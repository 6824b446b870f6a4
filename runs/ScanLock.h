// A process-wide lock byte: taken by an atomic exchange, retried after
// yielding while another scan holds it, released on every path.
#pragma once
#include <atomic>
#include <thread>

class ScanLockGuard {
  public:
    explicit ScanLockGuard(std::atomic<bool>& flag) : flag_(flag) {
        while (flag_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ScanLockGuard() { flag_.store(false, std::memory_order_release); }
    ScanLockGuard(const ScanLockGuard&) = delete;
    ScanLockGuard& operator=(const ScanLockGuard&) = delete;

  private:
    std::atomic<bool>& flag_;
};
