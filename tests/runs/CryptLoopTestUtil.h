// A processing run without a dialog: engine with the default PAD and a
// passphrase, settings, texts and the scan records of real files in a
// temporary folder, for the work-loop tests natively and under Wine.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MainTexts.h"
#include "engine/ScEngine.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "runs/CryptLoops.h"
#include "runs/RunFigures.h"
#include "runs/RunSession.h"
#include "runs/ScanRecords.h"
#include "settings/IniData.h"
#include "settings/Language.h"
#include "util/TestFiles.h"

namespace looptest {

using testutil::Bytes;
using testutil::PatternBytes;
using testutil::ReadBytes;
using testutil::WriteBytes;
bool Exists(const std::wstring& path);

// One file of the selection as the object scan would list it.
struct Item {
    std::wstring path;
    std::uint32_t attributes = 0;
    std::int32_t code = 0;
    std::int32_t kind = 1;
};

// Records the progress the loop shows; may cancel at a chosen moment.
class RecordingView : public CryptView {
  public:
    void SetText(int control, const std::wstring& text) override;
    void SetBar(int control, int percent) override;
    std::vector<std::pair<int, std::wstring>> texts;
    std::vector<std::pair<int, int>> bars;
    std::atomic<std::int32_t>* cancel = nullptr;
    int cancelOnBar = 0, cancelAtPercent = 101;
    // When set, the bar cancels only once the loop has shown this text.
    std::wstring cancelAfterText;
    bool textShown = false;
};

class Harness {
  public:
    explicit Harness(const std::wstring& phrase = L"correct horse");

    void UsePhrase(const std::wstring& phrase);
    // The selection: one folder object on one drive with the given figures.
    void Select(const std::vector<Item>& items, std::int64_t freeBytes = INT64_C(1) << 40,
                std::uint32_t cluster = 4096, std::int32_t driveType = 3, std::int32_t wipeMark = 0,
                const std::wstring& root = L"C:");
    // 1 when a fatal outcome stopped the loop, else 0; ended says how it ended.
    int Run(int action);
    platform::Outcome ended = platform::Outcome::Done();
    // A dialog test's session works with these objects.
    void Bind(RunSession& s);

  private:
    // Declared first so that it goes last, when nothing below holds a file in it open.
    testutil::TempDir temp_{L"mvt_loop_"};

  public:
    std::wstring dir = temp_.path;
    C_MVT_SC_ENGINE engine;
    C_WIPE_ENGINE wipe;
    C_WIPE_FREESPACE freeSpace;
    C_MVT_INI_DATA ini;
    C_LANGUAGE texts{kMainLastTextId, MainProgramTexts()};
    cMvtScanObjectsData files;
    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    RunTotals totals;
    RunStatistics stats;
    std::atomic<std::int32_t> cancel{0};
    std::atomic<int> idle{0};
    CryptRun run;
};

// Everything a run leaves for the user and on the disk, with the harness
// folder written as "<dir>", so that runs in two folders compare.
struct RunTrace {
    int result = 0;
    std::vector<std::wstring> lines;  // statistics, entries, report rows, files
};
// Lists folder afterwards (the harness folder when empty).
RunTrace RunAndTrace(Harness& h, int action, const std::wstring& folder = L"");

}  // namespace looptest
