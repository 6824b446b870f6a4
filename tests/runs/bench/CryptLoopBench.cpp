// Times the work loops over a folder tree: encrypt every file (sources
// deleted without overwriting), then decrypt every .mvt back, each with its
// check run, as a processing run does after the button. Prints the file
// count, the bytes and both times in milliseconds.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app/MainTexts.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngine.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "runs/CryptLoops.h"
#include "runs/ScanObjects.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {

// Converts two performance-counter readings to milliseconds by dividing the tick difference by the
// counter frequency. For example, 30000 ticks at a frequency of 10000000 per second gives 3.0 ms.
// The frequency is queried again on every call.
double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: runs_crypt_bench FOLDER [FLUSH_WORKERS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    // Without a second argument the worker count is the default of a freshly constructed CryptRun.
    // A non-numeric argument reads as 0 through _wtoi.
    const int workers = argc > 2 ? _wtoi(argv[2]) : CryptRun().flushWorkers;

    C_MVT_SC_ENGINE engine;
    std::uint8_t check[8];
    // Returns exit code 3 when the key memory or the PAD with an empty name cannot be set up.
    // LoadPad fills check, which DerivePassphraseKey receives afterwards.
    if (engine.AllocateKeyMemory() != 1 || engine.LoadPad(L"", check) != 1) return 3;
    SetEnginePassphrase(engine, L"benchmark passphrase");
    engine.DerivePassphraseKey(check);
    C_WIPE_ENGINE wipe;
    C_WIPE_FREESPACE freeSpace;
    C_MVT_INI_DATA ini;
    ini.SetDefaults();
    // Both directions delete their source files with zero wipe passes, so the timed loops include
    // deletion but no overwriting.
    ini.I_KILLAFTERENCRYPTFILE(1);
    ini.I_WIPEAFTERENCRYPTFILEPASS(0);
    ini.I_KILLAFTERDECRYPTFILE(1);
    ini.I_WIPEAFTERDECRYPTFILEPASS(0);
    C_LANGUAGE texts(kMainLastTextId, MainProgramTexts());
    texts.InitLanguages();
    texts.LoadBuiltinTexts();

    cMvtScanObjectData objects;
    objects.DIMOBJECTS(0, 0, 1);
    objects.SETOBJECT(0, folder, 2, 0, 0, 0);
    cMvtScanDriveData drives;
    drives.DIMDRIVES(0, 0, 1);
    drives.SETDRIVE(0, L"Z:", L"NTFS", 3, 4096, 0, 0);
    // The single drive entry is given 2^50 free bytes.
    drives.SETFREEBYTES(0, INT64_C(1) << 50);

    double times[2] = {};
    std::int32_t done[2] = {};
    std::int64_t bytes = 0;
    // Action 1 encrypts and action 2 decrypts. Each pass rescans the folder, so the decrypt pass
    // finds the .mvt files that the encrypt pass wrote.
    for (int action : {1, 2}) {
        cMvtScanObjectsData files;
        cMvtScanObjects scan;
        scan.P_ODATA(&files);
        scan.ADDSCANOBJECTS(folder, 2, 0);
        scan.ThreadBody();
        RunTotals totals;
        totals.files = files.P_COUNT();
        totals.totalBytes = files.P_TOTALBYTES();
        // Only the last pass's scan total remains, so the printed bytes are those the decrypt pass
        // found.
        bytes = totals.totalBytes;
        RunStatistics stats;
        std::atomic<std::int32_t> cancel{0};
        CryptRun run;
        run.engine = &engine;
        run.wipe = &wipe;
        run.freeSpace = &freeSpace;
        run.settings = &ini;
        run.texts = &texts;
        run.files = &files;
        run.objects = &objects;
        run.drives = &drives;
        run.totals = &totals;
        run.stats = &stats;
        run.cancel = &cancel;
        run.flushWorkers = workers;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        // Only the loop call lies between the two counter readings. The scan and the run set-up
        // above it are not timed.
        const bool fatal = RunCryptLoop(run, action).Is() == platform::Ending::Failed;
        QueryPerformanceCounter(&b);
        times[action - 1] = Ms(a, b);
        done[action - 1] = stats.done;
        // A failed ending, or any scanned file left undone, exits with code 4 before printing. The
        // result line therefore appears only when both passes finished every file.
        if (fatal || stats.done != totals.files) {
            std::fwprintf(stderr, L"action %d: %d of %d files done\n", action, stats.done, totals.files);
            return 4;
        }
    }
    std::wprintf(L"files=%d bytes=%lld encrypt_ms=%.1f decrypt_ms=%.1f\n", done[0], static_cast<long long>(bytes),
                 times[0], times[1]);
    return 0;
}
