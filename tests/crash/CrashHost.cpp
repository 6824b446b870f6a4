// Runs one encrypt or decrypt loop over a folder, deleting every source, and
// ends itself hard at a stop point, as a crash or a killed process would:
//   runs_crash_host.exe FOLDER encrypt|decrypt PASSES STOP
// PASSES is the number of overwrite passes before a source is deleted. STOP:
//   none        run to the end;
//   before:K    at the K-th removal of a file, before the file is removed;
//   after:K     at the K-th removal, right after it;
//   part:K      at the K-th time the loop moves the file bar on: only a large
//               file moves it, first after the step that wrote its first
//               block, so part:1 leaves a target partly written;
//   flush:K     right after the K-th flush of a target handed to the flush
//               workers: a target complete and on the disk, not yet named;
//   time:T      T microseconds after the loop started.
// Exit codes in CrashRunTestUtil.h.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "CrashRunTestUtil.h"
#include "platform/File.h"

namespace {

// No clean-up of any kind: open files stay as they are, nothing is flushed
// or removed on the way out.
[[noreturn]] void Die() {
    TerminateProcess(GetCurrentProcess(), crashrun::kKilled);
    std::abort();
}

struct Stop {
    enum Kind { None, BeforeRemoval, AfterRemoval, PartWritten, Flushed, Time } kind = None;
    long long value = 0;
};

bool ParseStop(const std::wstring& text, Stop& stop) {
    if (text == L"none") return true;
    const auto colon = text.find(L':');
    if (colon == std::wstring::npos || colon + 1 == text.size()) return false;
    const std::wstring kind = text.substr(0, colon);
    wchar_t* end = nullptr;
    stop.value = std::wcstoll(text.c_str() + colon + 1, &end, 10);
    if (*end != 0 || stop.value < 0) return false;
    if (kind == L"before") stop.kind = Stop::BeforeRemoval;
    else if (kind == L"after") stop.kind = Stop::AfterRemoval;
    else if (kind == L"part") stop.kind = Stop::PartWritten;
    else if (kind == L"flush") stop.kind = Stop::Flushed;
    else if (kind == L"time") stop.kind = Stop::Time;
    else return false;
    return true;
}

class DyingView : public CryptView {
  public:
    explicit DyingView(long long at) : at_(at) {}
    void SetBar(int control, int percent) override {
        if (control == IDC_RUN_FILEBAR && percent > 0 && ++shown_ == at_) Die();
    }

  private:
    long long at_, shown_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    Stop stop;
    if (argc != 5 || !ParseStop(argv[4], stop)) return crashrun::kBadArguments;
    const std::wstring folder = argv[1], action = argv[2];
    if (action != L"encrypt" && action != L"decrypt") return crashrun::kBadArguments;
    const int passes = _wtoi(argv[3]);

    static C_MVT_SC_ENGINE engine;
    if (!crashrun::SetUpKey(engine)) return crashrun::kNoKey;
    crashrun::FolderRun run(engine, folder, action == L"encrypt" ? crashrun::kEncrypt : crashrun::kDecrypt,
                            passes);

    // Counted atomically: the loop may remove sources from another thread.
    std::atomic<long long> removals{0};
    run.run.removeFile = [&](const std::wstring& path) {
        const long long k = ++removals;
        if (stop.kind == Stop::BeforeRemoval && k == stop.value) Die();
        std::uint32_t err = 0;
        const bool removed = platform::RemoveFile(path, err);
        if (stop.kind == Stop::AfterRemoval && k == stop.value) Die();
        return removed;
    };
    DyingView view(stop.kind == Stop::PartWritten ? stop.value : 0);
    run.run.view = &view;
    std::atomic<long long> flushes{0};
    run.run.flushTarget = [&](const std::wstring& target) {
        const int r = engine.FlushCompletedTarget(target);
        if (stop.kind == Stop::Flushed && ++flushes == stop.value) Die();
        return r;
    };
    if (stop.kind == Stop::Time) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(stop.value);
        // Left running: a run that ends first ends the process with it.
        std::thread([due] {
            std::this_thread::sleep_until(due);
            Die();
        }).detach();
    }
    return run.Run() == 0 ? crashrun::kRanToEnd : crashrun::kFatalOutcome;
}
