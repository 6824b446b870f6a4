/*
 * Checks the CRC-32 code against a bit-at-a-time model. It covers fixed registers for known texts,
 * every processor-specific path at every length up to 1,100 bytes and 16 start offsets, the path
 * picked at run time, and continuation across any split. The register is carried without the final
 * complement, so one call's result can be passed straight in as the next call's start register.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestUtil.h"
#include "engine/Crc32.h"
#include "engine/Crc32Paths.h"

namespace {

// Reflected CRC-32 with the polynomial 0xEDB88320, one bit per inner step; there is no complement
// on entry or exit, so the model can continue from any register.
std::uint32_t BitwiseModel(const std::uint8_t* p, std::size_t n, std::uint32_t reg) {
    for (std::size_t i = 0; i < n; ++i) {
        reg ^= p[i];
        for (int b = 0; b < 8; ++b) reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
    }
    return reg;
}

}  // namespace

TEST(Crc32, KnownRegisters) {
    // The stored register is the complement of the published CRC-32.
    constexpr struct { const char* text; std::uint32_t reg; } kCases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0xCADBBE3Du},          // published 0x352441C2
        {"123456789", 0x340BC6D9u},    // published 0xCBF43926
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
    };
    // The dispatching Crc32Update and the table-based UpdateTables must both give the listed
    // register.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.text);
        EXPECT_EQ(Crc32Update(p, std::strlen(c.text), kCrc32Start), c.reg);
        EXPECT_EQ(crc32::UpdateTables(p, std::strlen(c.text), kCrc32Start), c.reg);
    }
}

// Every path runs here, not only the one this processor picks.
class Crc32Path : public testing::TestWithParam<crc32::paths::Path> {
  protected:
    void SetUp() override {
        // A path that needs instructions this processor lacks is skipped, not failed.
        if (!crc32::paths::Supported(GetParam()))
            GTEST_SKIP() << "this processor lacks the instructions of " << crc32::paths::Name(GetParam());
    }
};

TEST_P(Crc32Path, AgreesWithTheModelAtEveryLengthAndAlignment) {
    const auto path = GetParam();
    const Bytes data = PatternBytes(4096 + 64, 11);
    // Past 1,024 bytes every path has run each of its loops more than once.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        // n starts at 0, so the empty input and every short remainder are covered; the 16 offsets
        // vary the alignment of the start pointer.
        for (std::size_t n = 0; n <= 1100; ++n) {
            const std::uint8_t* p = data.data() + offset;
            // The start register 0x12345678 is not the usual one, so a path that ignored its
            // register argument would disagree with the model.
            ASSERT_EQ(crc32::paths::UpdateWith(path, p, n, 0x12345678u), BitwiseModel(p, n, 0x12345678u))
                << offset << " " << n;
        }
    }
    // Lengths on each side of 1 KiB and 4 KiB from the usual start value, read at offset 0.
    for (std::size_t n : {1023u, 1024u, 4095u, 4096u})
        EXPECT_EQ(crc32::paths::UpdateWith(path, data.data(), n, kCrc32Start),
                  BitwiseModel(data.data(), n, kCrc32Start));
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Path,
                         testing::Values(crc32::paths::Path::Slice16, crc32::paths::Path::Pclmul,
                                         crc32::paths::Path::Vpclmul),
                         [](const auto& info) { return std::string(crc32::paths::Name(info.param)); });

TEST(Crc32, ChosenPathAgreesWithTheModel) {
    const Bytes data = PatternBytes(4096, 5);
    EXPECT_TRUE(crc32::paths::Supported(crc32::paths::Chosen()));
    EXPECT_EQ(Crc32Update(data.data(), data.size(), kCrc32Start), BitwiseModel(data.data(), data.size(), kCrc32Start));
}

TEST(Crc32, ContinuesAcrossEverySplit) {
    const Bytes data = PatternBytes(700, 3);
    const std::uint32_t whole = Crc32Update(data.data(), data.size(), kCrc32Start);
    // cut also takes the values 0 and 700, so an empty first or second part must leave the
    // register unchanged.
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        const std::uint32_t first = Crc32Update(data.data(), cut, kCrc32Start);
        ASSERT_EQ(Crc32Update(data.data() + cut, data.size() - cut, first), whole) << cut;
    }
}
