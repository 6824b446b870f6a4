// One wipe pass over a file beside a plain sequential write of the same size
// with the same block size and one flush at the end: the wipe's cost over
// the disk's own speed.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/WipeCore.h"
#include "engine/WipeEngine.h"
#include "platform/File.h"

namespace {

struct BenchFile {
    // dir is declared first, so it exists by the time path is built from it.
    std::wstring dir = platform::MakeTempDirectory(L"mvt_wipe_bench_");
    std::wstring path = dir + L"/wipe.bin";
    ~BenchFile() { platform::RemoveTree(dir); }
};

// Writes size bytes in whole blocks, then flushes once.
bool PlainWrite(const std::wstring& path, std::uint64_t size, const std::vector<std::uint8_t>& block) {
    platform::File f;
    std::uint32_t err = 0;
    // OpenAlways keeps an existing file, and the blocks overwrite it from the start, so repeated
    // runs reuse the same size.
    if (!f.Open(path, platform::Access::Write, platform::Disposition::OpenAlways, platform::kShareNone, 0, err))
        return false;
    for (std::uint64_t left = size; left > 0;) {
        // The last block is clipped to what remains.
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        std::size_t w = 0;
        if (!f.Write(block.data(), n, w, err)) return false;
        // Subtracts the bytes actually written, so a short write is followed by another write for
        // the rest.
        left -= w;
    }
    return f.Flush(err);
}

void BM_SequentialWrite(benchmark::State& state) {
    const auto size = static_cast<std::uint64_t>(state.range(0));
    // Each benchmark makes its own directory, which is removed when the function returns.
    BenchFile file;
    const std::vector<std::uint8_t> block(wipe::kBufferSize, 0x5A);
    for (auto _ : state)
        if (!PlainWrite(file.path, size, block)) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_WipePass(benchmark::State& state) {
    const auto size = static_cast<std::uint64_t>(state.range(0));
    BenchFile file;
    const std::vector<std::uint8_t> block(wipe::kBufferSize, 0x5A);
    // The file is written before the timing, so the pass has size bytes to overwrite.
    if (!PlainWrite(file.path, size, block)) state.SkipWithError("setup failed");
    C_WIPE_ENGINE engine;
    for (auto _ : state) {
        // Every iteration resets, opens, runs one pass and closes, so the runs do not depend on
        // each other.
        engine.ResetWipe();
        engine.SetExtendToUnit(0);
        int rc = engine.OpenWipeFile(file.path, 1, 0);
        if (rc == 0) rc = engine.BeginWipePass(1);
        while (rc == 0 && !engine.IsWipePassDone()) rc = engine.WipeStep();
        engine.CloseWipe();
        if (rc != 0) state.SkipWithError("wipe failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

// 1 << 30 is 1 GiB, and the count of three iterations is fixed for both benchmarks.
BENCHMARK(BM_SequentialWrite)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WipePass)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
