// Keystream throughput over whole 2 MiB blocks, the size a file run uses.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "engine/Keystream.h"
#include "engine/KeystreamPaths.h"
#include "engine/ScEngine.h"

namespace {

// Shared body: random key tables, a constant data block and a counting cipher state, with the
// chosen path applied in place on each iteration.
template <class ApplyFn>
void RunBlocks(benchmark::State& state, ApplyFn apply) {
    const std::size_t block = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> tables(C_MVT_SC_ENGINE::kKeyTablesSize);
    std::uint32_t x = 2463534242u;
    // A nonzero-seeded xorshift32 fills the tables, so no table entry is uniformly zero.
    for (auto& b : tables) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; b = static_cast<std::uint8_t>(x); }
    std::vector<std::uint8_t> data(block, 0x5A);
    // The state is 16-byte aligned, as the 128-bit vector paths read it.
    alignas(16) std::uint8_t cipherState[96];
    std::iota(cipherState, cipherState + 96, std::uint8_t{1});
    // renewal and output are only scratch areas for the registers and are left unset.
    std::uint32_t renewal[32], output[16];
    const keystream::Registers regs{cipherState, renewal, output};
    for (auto _ : state) {
        // Works in place, so each iteration turns the previous output over again.
        apply(tables.data(), regs, data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
        // ClobberMemory makes the in-place writes count as observed, so they cannot be elided.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block));
}

void BM_ApplyKeystream(benchmark::State& state) {
    RunBlocks(state, keystream::Apply);
    state.SetLabel(keystream::ImplementationName());
}

// Every path this processor can run, so that the automatic choice can be
// checked against the others in the same run.
void BM_KeystreamPath(benchmark::State& state) {
    const auto path = static_cast<keystream::paths::Path>(state.range(1));
    // An unsupported path is reported as skipped instead of running instructions the processor
    // lacks.
    if (!keystream::paths::Supported(path)) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    RunBlocks(state, [path](const std::uint8_t* t, const keystream::Registers& r, std::uint8_t* d, std::size_t n) {
        keystream::paths::ApplyWith(path, t, r, d, n);
    });
    state.SetLabel(keystream::paths::Name(path));
}

}  // namespace

BENCHMARK(BM_ApplyKeystream)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);
// ArgsProduct crosses the one 2 MiB size with the three paths, giving three runs.
BENCHMARK(BM_KeystreamPath)
    ->ArgsProduct({{2 << 20},
                   {static_cast<long>(keystream::paths::Path::Sse2), static_cast<long>(keystream::paths::Path::Avx2),
                    static_cast<long>(keystream::paths::Path::Avx512)}})
    ->Unit(benchmark::kMicrosecond);
