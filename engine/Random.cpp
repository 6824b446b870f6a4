#include "engine/Random.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/Clock.h"

void RandomGenerator::SeedRandom(double x) {
    // The conversion rounds to nearest even, as the default FP mode does.
    const float f = static_cast<float>(x);
    state_ = std::bit_cast<std::uint32_t>(f);
}

double RandomGenerator::RandomFraction() {
    return static_cast<double>(Advance() >> 1) / 2147483648.0;
}

std::int64_t RandomGenerator::RandomInRange(std::int64_t a, std::int64_t b) {
    const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
    const std::uint32_t x = Advance() >> 1;
    // Within 32-bit bounds lo + x / 2^31 * span is exact in extended
    // precision, so its floor is this integer sum, without the slow x87
    // rounding-mode switches of floor (the default PAD draws millions).
    constexpr std::int64_t kBound = INT64_C(1) << 31;
    if (lo >= -kBound && hi < kBound)
        return lo + static_cast<std::int64_t>((static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(hi - lo + 1)) >> 31);
    // Extended precision keeps lo + fraction * span exact for any 32-bit span.
    const long double fraction = static_cast<long double>(x) / 2147483648.0L;
    const long double v = static_cast<long double>(lo) + fraction * static_cast<long double>(hi - lo + 1);
    return static_cast<std::int64_t>(std::floor(v));
}

double RandomGenerator::SecondsSinceMidnight() {
    const platform::TimeOfDay t = platform::LocalTimeOfDay();
    const double ms = t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond;
    return ms / 1000.0;
}

void RandomGenerator::SeedRandomFromClock() { SeedRandom(SecondsSinceMidnight()); }

std::wstring RandomPrintableText(std::size_t n) {
    RandomGenerator random;
    random.SeedRandomFromClock();
    std::wstring text(n, L' ');
    for (wchar_t& c : text) c = static_cast<wchar_t>(random.RandomInRange(32, 126));
    return text;
}
