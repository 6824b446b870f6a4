// SHA-256 of a file as the archive check and setup hash it: 32 KiB reads
// through the list hasher. The file has MVT_BENCH_FILE_MIB mebibytes
// (default 256); scripts/bench hands in a file and hashes it with openssl
// beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FileSha256.h"
#include "platform/File.h"

namespace {

// The file scripts/bench names in MVT_BENCH_SHA_FILE (its reference hashes
// the same one), else one made here and removed at the end.
struct HashFile {
    std::wstring dir, path;
    std::uint64_t size = 0;
    HashFile() {
        std::uint32_t err = 0;
        if (const char* given = std::getenv("MVT_BENCH_SHA_FILE")) {
            path.assign(given, given + std::strlen(given));
            platform::FileSize(path, size, err);
            return;
        }
        dir = platform::MakeTempDirectory(L"mvt_bench_sha_");
        path = dir + L"/hashed.bin";
        const char* mib = std::getenv("MVT_BENCH_FILE_MIB");
        size = static_cast<std::uint64_t>(mib ? std::atoll(mib) : 256) << 20;
        std::vector<std::uint8_t> block(1 << 20);
        std::uint32_t x = 0x1234567u;
        for (auto& b : block) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; b = static_cast<std::uint8_t>(x); }
        platform::File f;
        if (!f.Open(path, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                    platform::kFlagNone, err))
            return;
        for (std::uint64_t at = 0; at < size; at += block.size()) {
            std::size_t written = 0;
            f.Write(block.data(), block.size(), written, err);
        }
    }
    ~HashFile() {
        if (!dir.empty()) platform::RemoveTree(dir);
    }
};

void BM_FileSha256(benchmark::State& state) {
    static HashFile file;
    C_FILE_SHA256_MAIN hasher;
    std::string hex;
    for (auto _ : state) {
        if (hasher.HashFile(file.path, hex) != 0) {
            state.SkipWithError("file could not be hashed");
            return;
        }
        benchmark::DoNotOptimize(hex);
    }
    state.SetLabel(hex.substr(0, 16));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_FileSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
