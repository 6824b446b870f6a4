/*
 * Checks the vector keystream code against a byte-at-a-time model. Fixture holds random tables of
 * kKeyTablesSize bytes, a 96-byte state and the renewal and output position arrays, and passes
 * them to keystream::paths::ApplyWith with the chosen path or one the test sets. The parameterized
 * tests run the SSE2, AVX2 and AVX-512 paths where the processor supports them and compare both
 * the output and the final state at many lengths and at the highest positions. The plain tests
 * cover keystream::Apply, clearing of positions after a call, self-inversion, and how splitting a
 * stream across calls changes it.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/Keystream.h"
#include "engine/KeystreamPaths.h"
#include "engine/ScEngine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte-at-a-time model of the keystream, written for clarity: the vector
// code must agree with it at every length and split.
void ReferenceApply(const Bytes& t, std::uint8_t* s, std::uint8_t* d, std::size_t n) {
    std::uint32_t r[32], o[8];
    // Starting at 3072 forces a renewal before the first byte, as at the start of every call.
    unsigned c = 3072;
    for (std::size_t i = 0; i < n; ++i) {
        if (++c > 3072) {
            c = 0;
            // Same position rule as the renewal in KeyBlockTest: table k at k * 68608 plus the
            // big-endian pair s[2k], s[2k+1].
            for (unsigned k = 0; k < 32; ++k) r[k] = k * 68608 + s[2 * k] * 256u + s[2 * k + 1];
            std::uint8_t f = s[31];
            for (unsigned j = 0; j < 80; ++j) {
                for (unsigned k = 0; k < 32; ++k) {
                    EXPECT_LT(r[k], (k + 1) * 68608u) << "renewal position left its table";
                    f ^= t[r[k]++];
                }
                s[j] = f;
            }
            // The eight output tables follow the 32 renewal tables at 2195456 and are 68608 apart.
            for (unsigned k = 0; k < 8; ++k) o[k] = 2195456 + k * 68608 + s[64 + 2 * k] * 256u + s[65 + 2 * k];
        }
        // Each byte is XOR-ed with one byte from each output table. Because XOR undoes itself,
        // applying the same stream twice restores the data.
        std::uint8_t x = d[i];
        for (unsigned k = 0; k < 8; ++k) {
            EXPECT_LT(o[k], 2195456 + (k + 1) * 68608u) << "output position left its table";
            x ^= t[o[k]++];
        }
        d[i] = x;
    }
}

Bytes RandomBytes(std::size_t n, std::uint64_t seed) {
    Bytes b(n);
    for (auto& v : b) {
        // Shift-and-XOR steps. A zero seed would stay zero and give zero bytes, which is why
        // callers pass n + 1 or other nonzero seeds.
        seed ^= seed << 13; seed ^= seed >> 7; seed ^= seed << 17;
        v = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

const Bytes& RandomTables() {
    // Built once and shared by every fixture, so all tests read the same tables.
    static const Bytes tables = RandomBytes(C_MVT_SC_ENGINE::kKeyTablesSize, 0x9E3779B97F4A7C15ull);
    return tables;
}

struct Fixture {
    const Bytes& tables = RandomTables();
    alignas(16) std::array<std::uint8_t, 96> state{};
    std::array<std::uint32_t, 32> renewal{};
    // Has 16 entries, but the tests below only check the first 8 after a call.
    std::array<std::uint32_t, 16> output{};

    keystream::paths::Path path = keystream::paths::Chosen();

    explicit Fixture(std::uint8_t stateFill = 0) { SetState(stateFill); }
    void SetState(std::uint8_t seed) {
        // Each byte is seed * 31 + i * 7 truncated to 8 bits, so different seeds give different
        // states.
        for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    }
    void Apply(std::uint8_t* d, std::size_t n) {
        // The braces group the state, renewal and output pointers into the work-area argument.
        keystream::paths::ApplyWith(path, tables.data(), {state.data(), renewal.data(), output.data()}, d, n);
    }
    // Applies the pieces one after another at rising offsets. The split must not add up to more
    // than the data size.
    Bytes Run(Bytes data, const std::vector<std::size_t>& split) {
        std::size_t at = 0;
        for (std::size_t n : split) { Apply(data.data() + at, n); at += n; }
        return data;
    }
};

}  // namespace

// Every vector path runs here, not only the one this processor picks.
class KeystreamPath : public testing::TestWithParam<keystream::paths::Path> {
  protected:
    void SetUp() override {
        if (!keystream::paths::Supported(GetParam()))
            GTEST_SKIP() << "this processor lacks the instructions of " << keystream::paths::Name(GetParam());
    }
};

TEST_P(KeystreamPath, AgreesWithTheByteModelAtEveryLength) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 130; ++n) lengths.push_back(n);
    // These lengths lie around the multiples of 3073 at which a new renewal starts within one
    // call.
    for (std::size_t n : {3071u, 3072u, 3073u, 3074u, 3075u, 6145u, 6146u, 6147u, 9219u, 20000u}) lengths.push_back(n);

    for (std::uint8_t seed : {0, 1, 0xFF}) {
        for (std::size_t n : lengths) {
            SCOPED_TRACE(testing::Message() << "seed " << int(seed) << " n " << n);
            Fixture f(seed);
            f.path = GetParam();
            auto model = f.state;
            // The buffer extends 64 bytes past the data and the data starts at offset 3, so
            // comparing whole vectors also proves that bytes outside the range are untouched.
            const Bytes plain = RandomBytes(n + 64, n + 1);
            Bytes got = plain, want = plain;
            f.Apply(got.data() + 3, n);  // unaligned on purpose
            ReferenceApply(f.tables, model.data(), want.data() + 3, n);
            ASSERT_EQ(got, want);
            // The state the call leaves behind must match the model's as well, since the next call
            // starts from it.
            ASSERT_EQ(f.state, model);
        }
    }
}

TEST_P(KeystreamPath, HighestPositionsStayInsideTheirTables) {
    Fixture f;
    f.path = GetParam();
    // A state of all 0xFF gives offset 65535 everywhere, the highest starting positions. Three
    // states' worth of bytes then push them to their furthest reach.
    f.state.fill(0xFF);
    auto model = f.state;
    Bytes got(3 * 3073, 0), want = got;
    f.Apply(got.data(), got.size());
    ReferenceApply(f.tables, model.data(), want.data(), want.size());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Paths, KeystreamPath,
                         testing::Values(keystream::paths::Path::Sse2, keystream::paths::Path::Avx2,
                                         keystream::paths::Path::Avx512),
                         [](const auto& info) { return std::string(keystream::paths::Name(info.param)); });

TEST(Keystream, ApplyTakesTheChosenPath) {
    Fixture f(4);
    auto model = f.state;
    Bytes got(5000, 0), want = got;
    keystream::Apply(f.tables.data(), {f.state.data(), f.renewal.data(), f.output.data()}, got.data(), got.size());
    ReferenceApply(f.tables, model.data(), want.data(), want.size());
    EXPECT_EQ(got, want);
}

TEST(Keystream, PositionsAreClearedAfterEachCall) {
    Fixture f;
    Bytes d(5000, 0);
    // Filling with a pattern first shows that the call itself clears the positions.
    f.renewal.fill(0xAAAAAAAA);
    f.output.fill(0xAAAAAAAA);
    f.Apply(d.data(), d.size());
    for (auto r : f.renewal) EXPECT_EQ(r, 0u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(f.output[k], 0u);
}

TEST(Keystream, ApplyingTwiceRestoresTheData) {
    const Bytes plain = RandomBytes(50000, 7);
    Fixture enc(3), dec(3);
    const Bytes cipher = enc.Run(plain, {20000, 20000, 10000});
    EXPECT_NE(cipher, plain);
    // Same seed and same split as the encryption, so the same stream is produced.
    EXPECT_EQ(dec.Run(cipher, {20000, 20000, 10000}), plain);
}

TEST(Keystream, SplitDecidesTheStream) {
    // Each call starts with a renewal and one state serves 3,073 bytes, so a
    // call split exactly on 3,073 is invisible and any other split is not.
    const Bytes zero(3 * 3073 + 10, 0);
    // Splits on multiples of 3073, or whose earlier pieces are multiples of 3073, match one long
    // call. Any other split renews at a different byte.
    const struct { std::size_t total; std::vector<std::size_t> split; bool same; } kCases[] = {
        {6146, {3073, 3073}, true},
        {9219, {3073, 3073, 3073}, true},
        {3074, {3073, 1}, true},
        {6144, {3072, 3072}, false},
        {2, {1, 1}, false},
        {4000, {2000, 2000}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.total);
        Fixture one(9), parts(9);
        const Bytes a = one.Run(zero, {c.total});
        const Bytes b = parts.Run(zero, c.split);
        EXPECT_EQ(a == b, c.same);
        if (c.same) {
            // When the streams match, the final states match too.
            EXPECT_EQ(one.state, parts.state);
        }
    }
}

TEST(Keystream, RenewsAgainAtByte3074) {
    // Within one call, bytes 3,073.. continue from a fresh renewal; a
    // renewal one byte earlier or later would change byte 3,074.
    Fixture whole(5), first(5);
    const Bytes zero(3074, 0);
    const Bytes a = whole.Run(zero, {3074});
    Bytes b = first.Run(zero, {3073});
    Bytes next(1, 0);
    first.Apply(next.data(), 1);
    // The byte after a 3073-byte call equals byte 3073 of the long call, because both begin from a
    // renewal.
    EXPECT_EQ(a[3073], next[0]);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 3073, a.begin()));
}
