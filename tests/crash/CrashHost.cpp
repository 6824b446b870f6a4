// Runs one encrypt or decrypt loop over a folder, deleting every source, and
// ends itself hard at a stop point, as a crash or a killed process would:
//   runs_crash_host.exe FOLDER encrypt|decrypt PASSES STOP
// PASSES is the number of overwrite passes before a source is deleted. STOP:
//   none        run to the end;
//   before:K    at the K-th removal of a file, before the file is removed;
//   after:K     at the K-th removal, right after it;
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
    enum Kind { None, BeforeRemoval, AfterRemoval, Time } kind = None;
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
    else if (kind == L"time") stop.kind = Stop::Time;
    else return false;
    return true;
}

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
