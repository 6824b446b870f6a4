// One processing run over a folder without any window, as both the crash
// test and the host it kills need it: the engine with the default PAD and
// the tests' passphrase, settings that delete every source, the real scan
// of the folder, then the work loop.
#pragma once
#include <string>

#include "engine/ScEngine.h"
#include "engine/WipeEngine.h"
#include "runs/CryptLoops.h"
#include "runs/RunFigures.h"
#include "runs/ScanRecords.h"
#include "settings/IniData.h"

namespace crashrun {

// Exit codes of runs_crash_host.
constexpr int kRanToEnd = 0;       // the loop ended without a fatal outcome
constexpr int kFatalOutcome = 1;   // the loop ended, stopped by a fatal outcome
constexpr int kBadArguments = 2;
constexpr int kNoKey = 3;          // key memory or PAD could not be set up
constexpr int kKilled = 75;        // ended itself at its stop point

constexpr int kEncrypt = 1, kDecrypt = 2;

// The default PAD and the tests' passphrase: the host and the test that
// checks its files use the same key. False when the key memory fails.
bool SetUpKey(C_MVT_SC_ENGINE& engine);

// A run over every file below folder that deletes each source after
// passes overwrite passes (0: deleted only).
class FolderRun {
  public:
    FolderRun(C_MVT_SC_ENGINE& engine, const std::wstring& folder, int action, int passes);
    FolderRun(const FolderRun&) = delete;
    FolderRun& operator=(const FolderRun&) = delete;
    // 1 when a fatal outcome stopped the loop, else 0.
    int Run() { return RunCryptLoop(run, action_).Is() == platform::Ending::Failed ? 1 : 0; }

    C_WIPE_ENGINE wipe;
    C_MVT_INI_DATA ini;
    cMvtScanObjectsData files;
    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    RunTotals totals;
    RunStatistics stats;
    CancelWord cancel{0};
    CryptRun run;

  private:
    int action_;
};

}  // namespace crashrun
