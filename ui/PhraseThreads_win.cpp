#include "ui/PhraseThreadsWin.h"

#include "platform/WorkerThread.h"

namespace {

// A worker that did not start or did not end normally counts as a failure.
template <class Run>
int OnWorker(Run&& run) {
    int result = 0;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] { result = run(); });
    return out.Finished() ? result : 0;
}

}  // namespace

int PhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND dialog, int view,
                std::uint8_t hash[8], int overwrite) {
    return OnWorker([&] { return RunPhraseCheck(engine, passphraseString, dialog, view, hash, overwrite); });
}

int PhraseInit(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND dialog, int view,
               std::uint8_t hash[8]) {
    return OnWorker([&] { return RunPhraseInit(engine, passphraseString, dialog, view, hash); });
}
