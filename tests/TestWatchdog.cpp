// Linked into every test program: a test that hangs, or a program that does
// not end after its last test, is named and the program ends at once with a
// failure, instead of a silent timeout of the whole program that shows no
// name at all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Far above what any test takes on a busy machine; well below the timeout
// that CTest gives a whole program.
constexpr auto kTestLimit = std::chrono::seconds(480);
constexpr auto kEndLimit = std::chrono::seconds(60);

[[noreturn]] void EndNow(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
    std::_Exit(code);
}

// What the watching thread reads: never freed, so that the thread may go
// on waiting while the program's own end tears down the listeners.
struct Watch {
    std::mutex mutex;
    std::condition_variable wake;
    std::string name;
    Clock::time_point deadline{};
    bool armed = false;
    bool passed = false;

    void Arm(std::string test, Clock::duration limit) {
        const std::lock_guard<std::mutex> lock(mutex);
        name = std::move(test);
        deadline = Clock::now() + limit;
        armed = true;
        wake.notify_all();
    }

    [[noreturn]] void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (!armed) {
                wake.wait(lock);
                continue;
            }
            const auto due = deadline;
            if (wake.wait_until(lock, due) != std::cv_status::timeout || !armed || deadline != due) continue;
            if (!name.empty()) {
                std::fprintf(stderr, "\n[  HUNG    ] %s: still running after %lld s; the tests stop here\n",
                             name.c_str(), static_cast<long long>(kTestLimit.count()));
                EndNow(3);
            }
            // Every verdict is in; only the program's own end hangs.
            std::fprintf(stderr, "\n[  HUNG    ] the program did not end %lld s after its last test\n",
                         static_cast<long long>(kEndLimit.count()));
            EndNow(passed ? 4 : 1);
        }
    }
};

class Watchdog : public testing::EmptyTestEventListener {
  public:
    Watchdog() : watch_(*new Watch) {
        std::thread([w = &watch_] { w->Run(); }).detach();
    }

  private:
    void OnTestStart(const testing::TestInfo& info) override {
        watch_.Arm(std::string(info.test_suite_name()) + "." + info.name(), kTestLimit);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        const std::lock_guard<std::mutex> lock(watch_.mutex);
        watch_.armed = false;
    }
    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        {
            const std::lock_guard<std::mutex> lock(watch_.mutex);
            watch_.passed = unit.Passed();
        }
        watch_.Arm({}, kEndLimit);
    }

    Watch& watch_;
};

const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
