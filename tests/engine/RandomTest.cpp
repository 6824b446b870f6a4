/*
 * Tests RandomGenerator. Seeding stores the seed, rounded to single precision, as the raw 32-bit
 * state. Each draw first advances the state to state * 134775813 + 1 modulo 2^32, and a fraction
 * is state >> 1 divided by 2^31. A ranged draw must equal the floor of lo plus that fraction times
 * the width, computed in extended precision. The clock seed must lie within one day and be in
 * whole milliseconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Random.h"

TEST(RandomGenerator, SeedTakesTheSinglePrecisionPattern) {
    // The seed goes through float, so above 2^24 the representable values are 2 apart. 16777217
    // lies midway between 2^24 and 2^24 + 2 and rounds to the even 2^24. 16777219 lies midway
    // between 16777218 and 16777220 and rounds to 16777220, which is 0x4B800002.
    constexpr struct { double seed; std::uint32_t state; } kCases[] = {
        {0, 0x00000000u},
        {1, 1065353216u},            // 1.0f
        {16777216, 0x4B800000u},     // 2^24
        {16777217, 0x4B800000u},     // rounds to 2^24: low bit lost
        {16777219, 0x4B800002u},     // ties to even: 16777220
        {-1, 0xBF800000u},
        {0.5, 0x3F000000u},
        {86399.999, 0x47A8C000u},    // the last millisecond of a day rounds up to 86400
    };
    // One generator serves every case, so each SeedRandom must replace the whole state rather than
    // mix into it.
    RandomGenerator g;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.seed);
        g.SeedRandom(c.seed);
        EXPECT_EQ(g.State(), c.state);
    }
}

TEST(RandomGenerator, KnownDraws) {
    RandomGenerator g;
    g.SeedRandom(0);
    std::vector<std::int64_t> got;
    // From seed 0 the first advance gives state 1, whose top 31 bits are 0, so the first draw is
    // 0.
    for (int i = 0; i < 4; ++i) got.push_back(g.RandomInRange(0, 255));
    EXPECT_EQ(got, (std::vector<std::int64_t>{0, 8, 220, 51}));

    // The state after n draws follows state * 134775813 + 1 (mod 2^32).
    g.SeedRandom(1);
    EXPECT_EQ(g.State(), 1065353216u);
    g.RandomFraction();
    // Unsigned 32-bit multiplication wraps modulo 2^32, the same arithmetic the generator is
    // expected to use.
    EXPECT_EQ(g.State(), static_cast<std::uint32_t>(1065353216u * 134775813u + 1u));
    const std::uint32_t before = g.State();
    const double f = g.RandomFraction();
    const std::uint32_t after = before * 134775813u + 1u;
    // The fraction comes from the state after the advance, and the shift drops its lowest bit.
    EXPECT_EQ(f, static_cast<double>(after >> 1) / 2147483648.0);
}

TEST(RandomGenerator, RangeBoundsInEitherOrderGiveTheSameDraw) {
    // {5, 5} allows a single value, and {0, 4294967295} has a width of 2^32, which overflows a
    // 32-bit signed count.
    constexpr struct { std::int64_t a, b; } kRanges[] = {{0, 255}, {-7, 7}, {32, 126}, {5, 5}, {0, 4294967295LL}};
    for (const auto& r : kRanges) {
        for (double seed : {0.0, 1.0, 12345.0, 86399.5}) {
            RandomGenerator x, y;
            x.SeedRandom(seed);
            y.SeedRandom(seed);
            for (int i = 0; i < 200; ++i) {
                const std::int64_t v = x.RandomInRange(r.a, r.b);
                // The bounds are swapped only for y, so a draw must not depend on which argument
                // is larger.
                ASSERT_EQ(v, y.RandomInRange(r.b, r.a));
                ASSERT_GE(v, std::min(r.a, r.b));
                ASSERT_LE(v, std::max(r.a, r.b));
            }
        }
    }
}

TEST(RandomGenerator, DrawsEqualTheExtendedPrecisionFloorAcrossRanges) {
    // Stored formats hang on every draw: each must be the floor of
    // lo + state / 2^31 * (hi - lo + 1) in extended precision, whichever
    // way the generator computes it.
    constexpr std::int64_t k31 = INT64_C(1) << 31;
    // These ranges sit at and beyond the 32-bit signed limits, up to a width of 2^41 + 1, where a
    // double product could round across an integer.
    constexpr struct { std::int64_t lo, hi; } kRanges[] = {
        {0, 255}, {1, 255}, {32, 126}, {-7, 7}, {0, 0}, {-k31, k31 - 1}, {-k31, -k31 + 3},
        {k31 - 4, k31 - 1}, {0, 4294967295LL}, {-k31 - 1, 10}, {-5, k31}, {INT64_C(-1) << 40, INT64_C(1) << 40},
    };
    for (const auto& r : kRanges) {
        SCOPED_TRACE(r.lo);
        RandomGenerator g, shadow;
        g.SeedRandom(4711.25);
        shadow.SeedRandom(4711.25);
        for (int i = 0; i < 20000; ++i) {
            // The shadow replays the same states, and converting back to uint32 recovers the exact
            // 31-bit integer, so the long double quotient is exact.
            const long double fraction = static_cast<long double>(static_cast<std::uint32_t>(shadow.RandomFraction() * 2147483648.0)) / 2147483648.0L;
            const long double v = static_cast<long double>(r.lo) + fraction * static_cast<long double>(r.hi - r.lo + 1);
            ASSERT_EQ(g.RandomInRange(r.lo, r.hi), static_cast<std::int64_t>(std::floor(v))) << i;
        }
    }
}

TEST(RandomGenerator, FractionStaysBelowOne) {
    // The largest state gives (2^31 - 1) / 2^31, never 1.0.
    RandomGenerator g;
    g.SeedRandom(0);
    double highest = 0;
    // Over 100000 draws the largest fraction should come within 0.001 of 1 without reaching it.
    for (int i = 0; i < 100000; ++i) highest = std::max(highest, g.RandomFraction());
    EXPECT_LT(highest, 1.0);
    EXPECT_GT(highest, 0.999);
}

TEST(RandomGenerator, ClockSeedIsTheTimeOfDay) {
    const double s = RandomGenerator::SecondsSinceMidnight();
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 86400.0);
    // Milliseconds only: s * 1000 is a whole number (up to rounding).
    EXPECT_NEAR(s * 1000.0, std::round(s * 1000.0), 1e-6);
}
