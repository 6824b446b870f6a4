/*
 * Sets up the key and a run over one folder, with no window, for the crash tests. SetUpKey
 * allocates key memory, loads the PAD and derives the key from the tests' passphrase. FolderRun's
 * constructor fills the settings and the object and drive records, scans the folder into files,
 * and points every CryptRun field at those members. Run therefore works only on a fully
 * constructed FolderRun.
 */
#include "CrashRunTestUtil.h"

#include "engine/KeyBlock.h"
#include "runs/ScanObjects.h"

namespace crashrun {

bool SetUpKey(C_MVT_SC_ENGINE& engine) {
    std::uint8_t padCheck[8], check[8];
    // Key memory must exist before LoadPad can fill it; either failure ends the setup with false.
    if (engine.AllocateKeyMemory() != 1 || engine.LoadPad(L"", padCheck) != 1) return false;
    SetEnginePassphrase(engine, L"nothing lost on a crash");
    engine.DerivePassphraseKey(check);
    return true;
}

FolderRun::FolderRun(C_MVT_SC_ENGINE& engine, const std::wstring& folder, int action, int passes)
    : action_(action) {
    ini.SetDefaults();
    ini.I_KILLAFTERENCRYPTFILE(1);
    ini.I_WIPEAFTERENCRYPTFILEPASS(passes);
    ini.I_KILLAFTERDECRYPTFILE(1);
    ini.I_WIPEAFTERDECRYPTFILEPASS(passes);

    objects.DIMOBJECTS(0, 0, 1);
    objects.SETOBJECT(0, folder, 2, 0, 0, 0);
    // One fixed drive with room enough and no free-space wipe: the tree
    // lies on the disk the tests run on.
    drives.DIMDRIVES(0, 0, 1);
    drives.SETDRIVE(0, L"C:", L"NTFS", 3, 4096, 0, 0);
    // 2^50 free bytes, so that no file in the tree is refused for lack of room.
    drives.SETFREEBYTES(0, INT64_C(1) << 50);

    cMvtScanObjects scan;
    scan.P_ODATA(&files);
    scan.ADDSCANOBJECTS(folder, 2, 0);
    // The scan runs on this thread, so files and both totals are filled before the constructor
    // returns.
    scan.ThreadBody();
    totals.files = files.P_COUNT();
    totals.totalBytes = files.P_TOTALBYTES();

    run.engine = &engine;
    run.wipe = &wipe;
    run.settings = &ini;
    run.files = &files;
    run.objects = &objects;
    run.drives = &drives;
    run.totals = &totals;
    run.stats = &stats;
    run.cancel = &cancel;
}

}  // namespace crashrun
