#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "engine/Random.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "EngineTestAccess.h"

namespace {

// FNV-1a, enough to tell two 3 MiB tables apart in a golden value.
std::uint64_t Fnv1a(std::span<const std::uint8_t> b) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::uint8_t v : b) h = (h ^ v) * 0x100000001B3ull;
    return h;
}

using A = EngineTestAccess;

}  // namespace

TEST(ScEngine, AllocatesZeroedBuffersAndFreesThem) {
    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    EXPECT_EQ(e.GetLastWinError(), 0u);
    auto tables = A::KeyTables(e);
    auto data = A::DataBuffer(e);
    auto staging = A::Staging(e);
    EXPECT_TRUE(std::all_of(tables.begin(), tables.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(staging.begin(), staging.end(), [](auto b) { return b == 0xCC; }));
    EXPECT_TRUE(A::KeyStateAllocated(e));
    EXPECT_EQ(e.FreeKeyMemory(), 1);
    EXPECT_TRUE(A::KeyTables(e).data() == nullptr);
    EXPECT_EQ(e.FreeKeyMemory(), 1);  // a second release is harmless
}

TEST(ScEngine, ClearBuffersZeroesDataAndCipherState) {
    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    std::ranges::fill(A::DataBuffer(e), 0x5A);
    std::ranges::fill(A::CipherState(e), 0x5A);
    std::ranges::fill(A::RenewalPointers(e), 7u);
    std::ranges::fill(A::OutputPointers(e), 7u);
    e.ClearBuffers();
    for (auto s : {A::DataBuffer(e), A::CipherState(e)})
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](auto b) { return b == 0; }));
    for (auto s : {A::RenewalPointers(e), A::OutputPointers(e)})
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](auto v) { return v == 0; }));
}

// The built-in tables are the default PAD: files depend on every byte.
// These values were frozen when the seed was chosen; they must never change,
// and they are the same natively and under Wine.
TEST(ScEngine, BuiltInTablesAreFrozen) {
    EXPECT_EQ(BuiltInSeed, 9437207u);
    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    EXPECT_EQ(A::GeneratePad(e), 3293184u);
    auto t = A::KeyTables(e);
    const std::vector<std::uint8_t> head(t.begin(), t.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0xF6, 0x67, 0xD7, 0x89, 0xB6, 0x22, 0xD3, 0xBF}));
    EXPECT_EQ(Fnv1a(t.first(3293184)), 14112594360698077912ull);
    // The bytes beyond the PAD stay zero.
    EXPECT_TRUE(std::all_of(t.begin() + 3293184, t.end(), [](auto b) { return b == 0; }));
    // Same tables a second time, whatever the generator held before.
    A::Random(e).SeedRandom(42);
    A::GeneratePad(e);
    EXPECT_EQ(Fnv1a(t.first(3293184)), 14112594360698077912ull);
}

TEST(ScEngine, EnginesOnTwoThreadsDrawFromTheirOwnGenerators) {
    // A generator shared between the threads would interleave the draws and
    // spoil both tables.
    C_MVT_SC_ENGINE a, b;
    ASSERT_EQ(a.AllocateKeyMemory(), 1);
    ASSERT_EQ(b.AllocateKeyMemory(), 1);
    std::thread other([&b] { A::GeneratePad(b); });
    A::GeneratePad(a);
    other.join();
    EXPECT_EQ(Fnv1a(A::KeyTables(a).first(3293184)), 14112594360698077912ull);
    EXPECT_EQ(Fnv1a(A::KeyTables(b).first(3293184)), 14112594360698077912ull);
}

TEST(ScEngine, KeystreamOverBuiltInTablesIsFrozen) {
    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    A::GeneratePad(e);
    auto s = A::CipherState(e);
    std::iota(s.begin(), s.end(), std::uint8_t{0});
    A::ApplyKeystream(e, 2097152);
    A::ApplyKeystream(e, 10000);  // runs on from the first block's state
    auto d = A::DataBuffer(e);
    EXPECT_EQ(Fnv1a(d.first(2097152)), 16301991635135781509ull);
}

TEST(ScEngineConst, FixedValues) {
    using K = C_MVT_SC_ENGINE_CONST;
    EXPECT_EQ(K::GetEngineVersion(), "02060128");
    EXPECT_EQ(K::GetEncryptedExt(), ".mvt");
    EXPECT_EQ(K::GetEncryptedExt2(), ".mv2");
    EXPECT_EQ(K::GetFileMagic(), (K::Magic{0x79, 0xFC, 0x2E, 0x31, 0x32, 0x25, 0x39, 0x69, 0x64, 0x66, 0x37, 0x20}));
    EXPECT_EQ(K::GetHeaderSize(), 68u);
    EXPECT_EQ(K::GetKeyLenCodeMin(), 8u);
    EXPECT_EQ(K::GetKeyLenCodeMax(), 8u);
    EXPECT_EQ(K::GetPaddingUnit(), 65536u);
    EXPECT_EQ(K::GetPadSize(), 3293184u);
    // The PAD fills 48 tables of 68,608 bytes; the output tables start at 32.
    EXPECT_EQ(K::GetPadSize(), 48u * 68608u);
    EXPECT_EQ(K::GetOutputTablesOffset(), 32u * 68608u);
    EXPECT_EQ(K::GetOutputTablesOffset(), keystream::kOutputTablesOffset);
    // The working set covers the three large buffers.
    EXPECT_GE(K::GetWorkingSetSize(), C_MVT_SC_ENGINE::kKeyTablesSize + C_MVT_SC_ENGINE::kDataBufferSize +
                                          C_MVT_SC_ENGINE::kStagingBufferSize);
}

TEST(ScEngineError, CodesInSlotOrder) {
    using E = C_MVT_SC_ENGINE_ERROR;
    const int codes[] = {E::SCERR_OK(), E::SCERR_GENERAL(), E::SCERR_DISK_FULL(), E::SCERR_SETUP(),
                         E::SCERR_READ(), E::SCERR_WRITE(), E::SCERR_VERIFY(), E::SCERR_SOURCE_PATH_LONG(),
                         E::SCERR_TARGET_PATH_LONG(), E::SCERR_SOURCE_NOT_FOUND(), E::SCERR_TARGET_EXISTS(),
                         E::SCERR_SOURCE_ACCESS(), E::SCERR_TARGET_ACCESS(), E::SCERR_CRC(), E::SCERR_HEADER(),
                         E::SCERR_WRONG_PAD(), E::SCERR_WRONG_PHRASE(), E::SCERR_TOO_SHORT(),
                         E::SCERR_NOT_ENCRYPTED(), E::SCERR_ALREADY_ENCRYPTED(), E::SCERR_NON_ANSI_NAME(),
                         E::SCERR_DAMAGED()};
    const int want[] = {0, -1, -2, -3, -4, -5, -20, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19,
                        -21};
    EXPECT_TRUE(std::equal(std::begin(codes), std::end(codes), std::begin(want), std::end(want)));
}
