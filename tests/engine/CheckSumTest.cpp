/*
 * Tests CheckSumFile, which turns a file's bytes into an 8-byte value under the engine's active
 * key, using a work buffer the caller supplies. It also tests the PAD fingerprint helpers. The
 * fixture prepares an engine with the built-in PAD and one passphrase, plus a work buffer of
 * exactly one checksum block, and writes its files in a temporary folder. The codes seen are 1 for
 * a value, 0 for an empty file, and -1 for a missing file or a too-small buffer; a failure leaves
 * the output unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "EngineTestUtil.h"
#include "engine/CheckSum.h"

namespace {

class CheckSum : public ::testing::Test {
  protected:
    void SetUp() override {
        PrepareEngine(engine_, L"", L"first passphrase");
        // One checksum block of scratch space, which Sum passes to CheckSumFile for every file.
        work_.assign(kCheckSumBlockSize, 0);
    }
    int Sum(const std::wstring& path, std::uint8_t out[8]) { return CheckSumFile(engine_, work_, path, out); }

    C_MVT_SC_ENGINE engine_;
    std::vector<std::uint8_t> work_;
    TempDir dir_;
};

// Below one block the value is the data check value of the file's bytes;
// from one block on (where the value used to be refused) every size gets one.
TEST_F(CheckSum, FilesOfEverySizeGetAValue) {
    constexpr std::size_t kSizes[] = {1, kCheckSumBlockSize - 1, kCheckSumBlockSize, 5 * kCheckSumBlockSize};
    std::vector<std::array<std::uint8_t, 8>> values;
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const Bytes data = PatternBytes(size, static_cast<std::uint32_t>(size));
        const std::wstring path = dir_ / (L"f" + std::to_wstring(size));
        WriteBytes(path, data);
        std::array<std::uint8_t, 8> value{};
        ASSERT_EQ(Sum(path, value.data()), 1);
        values.push_back(value);
        // Only below one block is the value tied to ComputeDataCheckValue over the raw bytes;
        // larger sizes are only required to give distinct values.
        if (size < kCheckSumBlockSize) {
            std::uint8_t direct[8];
            engine_.ComputeDataCheckValue(data.data(), data.size(), direct);
            EXPECT_EQ(0, std::memcmp(direct, value.data(), 8));
        }
    }
    // All four values must differ pairwise, including the two sizes just below and exactly at the
    // block boundary.
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = i + 1; j < values.size(); ++j) EXPECT_NE(values[i], values[j]);
}

TEST_F(CheckSum, LargeFilesDependOnEveryBlock) {
    Bytes data = PatternBytes(2 * kCheckSumBlockSize + 5, 7);
    WriteBytes(dir_ / L"big", data);
    std::array<std::uint8_t, 8> before{}, after{};
    ASSERT_EQ(Sum(dir_ / L"big", before.data()), 1);
    // The flipped byte lies in the second of three blocks, so this shows the value depends on more
    // than the first and last blocks.
    data[kCheckSumBlockSize + 3] ^= 1;  // a byte of the middle block
    WriteBytes(dir_ / L"big", data);
    ASSERT_EQ(Sum(dir_ / L"big", after.data()), 1);
    EXPECT_NE(before, after);
}

TEST_F(CheckSum, EmptyMissingAndTooSmallBuffer) {
    WriteBytes(dir_ / L"empty", {});
    std::array<std::uint8_t, 8> out{1, 2, 3, 4, 5, 6, 7, 8};
    // Kept so the two failure cases below can be shown to leave out unchanged.
    const auto untouched = out;
    EXPECT_EQ(Sum(dir_ / L"empty", out.data()), 0);
    EXPECT_EQ(Sum(dir_ / L"missing", out.data()), -1);
    EXPECT_FALSE(Exists(dir_ / L"missing"));  // asking never creates the file
    WriteBytes(dir_ / L"one", {0x41});
    std::vector<std::uint8_t> small(100);
    // A 100-byte work buffer is refused with -1 even for a one-byte file, and out is not written.
    EXPECT_EQ(CheckSumFile(engine_, small, dir_ / L"one", out.data()), -1);
    EXPECT_EQ(out, untouched);
}

TEST_F(CheckSum, TheValueDependsOnThePassphrase) {
    WriteBytes(dir_ / L"f", PatternBytes(1000, 3));
    std::array<std::uint8_t, 8> a{}, b{};
    ASSERT_EQ(Sum(dir_ / L"f", a.data()), 1);
    // Same file, another passphrase: the value depends on the key as well as the bytes.
    ActivatePhrase(engine_, L"second passphrase");
    ASSERT_EQ(Sum(dir_ / L"f", b.data()), 1);
    EXPECT_NE(a, b);
}

TEST(PadFingerprint, TheBuiltInTablesAreTheDefaultPad) {
    C_MVT_SC_ENGINE engine;
    ASSERT_EQ(engine.AllocateKeyMemory(), 1);
    std::uint8_t pad[8];
    ASSERT_EQ(engine.LoadPad(L"", pad), 1);
    // Recorded once from BuiltInSeed: a change here breaks every installation.
    EXPECT_EQ(PadFingerprintText(pad), kDefaultPadFingerprint);
    EXPECT_EQ(IsDefaultPad(pad), 1);
    // A single flipped bit in the check value is enough for IsDefaultPad to answer 0.
    pad[7] ^= 0x80;
    EXPECT_EQ(IsDefaultPad(pad), 0);
}

TEST(PadFingerprint, UpperCaseHexWithLeadingZeros) {
    const std::uint8_t check[8] = {0x0A, 0xFF, 0x00, 0x1b, 0xC3, 0x05, 0x70, 0xe9};
    // The lower-case input bytes 0x1b and 0xe9 print in upper case, and 0x0A, 0x00 and 0x05 keep
    // their leading zero: four bytes, then a hyphen, then four more.
    EXPECT_EQ(PadFingerprintText(check), L"0AFF001B-C30570E9");
}

}  // namespace
