// CRC-32 throughput and whole encrypt and decrypt file runs, beside a plain
// copy of the same file in 2 MiB blocks (page cache warm). The file size is
// MVT_BENCH_FILE_MIB mebibytes (default 256).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Crc32.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngine.h"
#include "platform/File.h"

namespace {

// Measures the dispatched CRC-32 over range(0) bytes of pseudo-random data, chaining the register
// from one iteration into the next.
void BM_Crc32(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    // A xorshift32 generator fills the buffer; its seed must be nonzero, because a zero state
    // stays zero.
    std::uint32_t x = 2463534242u;
    for (auto& b : data) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; b = static_cast<std::uint8_t>(x); }
    std::uint32_t reg = kCrc32Start;
    for (auto _ : state) {
        // DoNotOptimize keeps the chained result alive, so the update cannot be dropped as unused.
        reg = Crc32Update(data.data(), data.size(), reg);
        benchmark::DoNotOptimize(reg);
    }
    // Bytes per run times iterations, e.g. 1000 iterations over 2 MiB give 2,097,152,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    // The label names the implementation the runtime dispatch chose, so the figures can be told
    // apart between machines.
    state.SetLabel(crc32::ImplementationName());
}

void BM_Crc32Tables(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
    std::uint32_t reg = kCrc32Start;
    for (auto _ : state) {
        // The table version is measured on its own, to compare against the dispatched one above.
        reg = crc32::UpdateTables(data.data(), data.size(), reg);
        benchmark::DoNotOptimize(reg);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// One source file and one prepared engine for the file benchmarks.
struct FileBench {
    // Members initialise in declaration order: dir comes first, because plain and encrypted append
    // their names to it.
    std::wstring dir = platform::MakeTempDirectory(L"mvt_bench_");
    std::wstring plain = dir + L"\\data.bin";
    std::wstring encrypted = dir + L"\\data.bin.mvt";
    std::uint64_t size;
    C_MVT_SC_ENGINE engine;

    FileBench() {
        const char* mib = std::getenv("MVT_BENCH_FILE_MIB");
        // The value is parsed by atoll and shifted into bytes: the default 256 gives 268,435,456
        // bytes, and text that is not a number gives 0.
        size = static_cast<std::uint64_t>(mib ? std::atoll(mib) : 256) << 20;
        std::vector<std::uint8_t> block(2 << 20);
        std::uint32_t x = 88172645u;
        for (auto& b : block) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; b = static_cast<std::uint8_t>(x); }
        platform::File f;
        std::uint32_t err = 0;
        std::size_t written = 0;
        f.Open(plain, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone, 0, err);
        // The last write is clipped: a 3 MiB file takes one 2 MiB block and then 1 MiB.
        for (std::uint64_t done = 0; done < size; done += block.size())
            f.Write(block.data(), std::min<std::uint64_t>(block.size(), size - done), written, err);
        // Clean in the cache: dirty sources would throttle the timed runs' writes.
        f.Flush(err);
        f.Close();
        std::uint8_t check[8];
        // The key is set up once, before any timed run: key memory, the pad from an empty path,
        // the passphrase, then the key derived with the pad's check value.
        engine.AllocateKeyMemory();
        engine.LoadPad(L"", check);
        SetEnginePassphrase(engine, L"benchmark passphrase");
        engine.DerivePassphraseKey(check);
        // Encrypts once with a flush to make the file that every Decrypt run reads.
        Encrypt(encrypted);
    }
    // Removing the whole directory also takes away any run output still in it.
    ~FileBench() { platform::RemoveTree(dir); }

    // flush: the target goes to the disk at the end, as when the source is removed afterwards.
    int Encrypt(const std::wstring& target, bool flush = true) {
        // The header is set up again on each run because the one engine is reused between runs.
        engine.InitHeader(8, 1);
        engine.SetFlushOnFinish(flush);
        int r = engine.EncryptOpen(plain, target, size, 4096);
        while (r == 0 && !engine.IsCryptFinished()) r = engine.EncryptStep();
        const int f = engine.EncryptFinish(1);
        return r ? r : f;
    }
    int Decrypt(const std::wstring& target, bool flush) {
        engine.SetFlushOnFinish(flush);
        int r = engine.DecryptOpen(encrypted, target, size + 71);
        while (r == 0 && !engine.IsCryptFinished()) r = engine.DecryptStep();
        const int f = engine.DecryptFinish(1);
        return r ? r : f;
    }
    // A copy in the same blocks through the same seam, flushed at the end as the runs are.
    void Copy(const std::wstring& target) {
        platform::File in, out;
        std::uint32_t err = 0;
        std::size_t got = 0, written = 0;
        // One static 2 MiB buffer is shared by all copies, so only the first copy pays for
        // allocating it.
        std::vector<std::uint8_t>& buf = CopyBuffer();
        in.Open(plain, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareNone,
                platform::kFlagSequentialScan, err);
        // CreateNew fails if the target exists, which is why each benchmark removes its target
        // after every iteration.
        out.Open(target, platform::Access::Write, platform::Disposition::CreateNew, platform::kShareNone,
                 platform::kFlagNone, err);
        while (in.Read(buf.data(), buf.size(), got, err) && got > 0) out.Write(buf.data(), got, written, err);
        out.Flush(err);
    }
    static std::vector<std::uint8_t>& CopyBuffer() {
        static std::vector<std::uint8_t> buf(2 << 20);
        return buf;
    }
    void Remove(const std::wstring& path) {
        std::uint32_t err = 0;
        platform::RemoveFile(path, err);
    }
};

// Built on the first call, inside the first file benchmark before its timed loop, and destroyed
// when the program exits.
FileBench& Files() {
    static FileBench bench;
    return bench;
}

void BM_EncryptFile(benchmark::State& state) {
    FileBench& b = Files();
    const std::wstring target = b.dir + L"\\out.mvt";
    for (auto _ : state) {
        // range(0) chooses whether the target is flushed at the end, as the registrations below
        // select.
        if (b.Encrypt(target, state.range(0) != 0) != 0) state.SkipWithError("encrypt run failed");
        // Removal is kept out of the timing, so every timed run writes a new target.
        state.PauseTiming();
        b.Remove(target);
        state.ResumeTiming();
    }
    // Counts the plain size once per run, e.g. 3 runs over 256 MiB give 768 MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size));
}

void BM_DecryptFile(benchmark::State& state) {
    FileBench& b = Files();
    const std::wstring target = b.dir + L"\\out.bin";
    for (auto _ : state) {
        if (b.Decrypt(target, state.range(0) != 0) != 0) state.SkipWithError("decrypt run failed");
        state.PauseTiming();
        b.Remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size));
}

void BM_CopyFile(benchmark::State& state) {
    FileBench& b = Files();
    const std::wstring target = b.dir + L"\\copy.bin";
    for (auto _ : state) {
        b.Copy(target);
        state.PauseTiming();
        b.Remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size));
}

}  // namespace

BENCHMARK(BM_Crc32)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32Tables)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);
// Real time is used because the file runs mostly wait on I/O, which CPU time would not count.
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 0: the source is kept (no flush); 1: it is removed afterwards (flushed).
BENCHMARK(BM_EncryptFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecryptFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
