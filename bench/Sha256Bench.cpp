// SHA-256 throughput of each compression path the processor runs, over the
// 32 KiB chunks the file hashing reads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Sha256.h"
#include "engine/Sha256Paths.h"

namespace {

void BM_Sha256Path(benchmark::State& state) {
    // range(0) is 0 or 1, the two values registered below, cast to a path.
    const auto path = static_cast<sha256::paths::Path>(state.range(0));
    if (!sha256::paths::Supported(path)) {
        state.SkipWithError("path not supported on this processor");
        return;
    }
    std::vector<std::uint8_t> data(32768, 0x5A);
    // h starts at zeros rather than the SHA-256 initial values: only the speed of compression is
    // measured here.
    std::uint32_t h[8] = {};
    for (auto _ : state) {
        // 32768 / 64 = 512 whole blocks for each call, with h chained across the iterations.
        sha256::paths::CompressWith(path, h, data.data(), data.size() / 64);
        benchmark::DoNotOptimize(h);
    }
    state.SetLabel(sha256::paths::Name(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Sha256Path)->Arg(0)->Arg(1);

void BM_Sha256Hasher(benchmark::State& state) {
    std::vector<std::uint8_t> data(1 << 20, 0xA5);
    // Hashes the whole 1 MiB through the public hasher, padding and finish included.
    for (auto _ : state) benchmark::DoNotOptimize(sha256::Of(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Sha256Hasher);

}  // namespace
