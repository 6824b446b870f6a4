// One timed encrypt or decrypt run over a file, the way scripts/bench
// interleaves it with a copy of the same file: the key is set up before the
// clock starts, the target is created by the run and removed afterwards.
// Prints the seconds of the run alone.
// Usage: mvt_file_run encrypt|decrypt SOURCE TARGET [keep]
//   keep: leave the target (to make the encrypted file the decrypt rounds read)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KeyBlock.h"
#include "engine/ScEngine.h"
#include "platform/File.h"

namespace {

std::wstring Wide(const char* s) { return std::wstring(s, s + std::strlen(s)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "encrypt") != 0 && std::strcmp(argv[1], "decrypt") != 0)) {
        std::fprintf(stderr, "usage: mvt_file_run encrypt|decrypt SOURCE TARGET [keep]\n");
        return 2;
    }
    const bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
    const std::wstring source = Wide(argv[2]), target = Wide(argv[3]);
    const bool keep = argc > 4 && std::strcmp(argv[4], "keep") == 0;

    C_MVT_SC_ENGINE engine;
    std::uint8_t check[8];
    if (engine.AllocateKeyMemory() != 1 || engine.LoadPad(L"", check) != 1) return 3;
    SetEnginePassphrase(engine, L"benchmark passphrase");
    engine.DerivePassphraseKey(check);
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    if (!platform::FileSize(source, size, err)) return 3;

    // The source is kept: no flush, as a run that keeps its sources does.
    engine.SetFlushOnFinish(false);
    const auto start = std::chrono::steady_clock::now();
    int r = 0, f = 0;
    if (encrypt) {
        engine.InitHeader(8, 1);
        r = engine.EncryptOpen(source, target, size, 4096);
        while (r == 0 && !engine.IsCryptFinished()) r = engine.EncryptStep();
        f = engine.EncryptFinish(1);
    } else {
        r = engine.DecryptOpen(source, target, size);
        while (r == 0 && !engine.IsCryptFinished()) r = engine.DecryptStep();
        f = engine.DecryptFinish(1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r != 0 || f != 0) {
        std::fprintf(stderr, "mvt_file_run: %s failed with %d\n", argv[1], r ? r : f);
        return 4;
    }
    if (!keep) platform::RemoveFile(target, err);
    std::printf("%.4f\n", seconds);
    return 0;
}
