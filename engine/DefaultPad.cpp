/*
 * Builds the default PAD deterministically: a fill pass from the generator reseeded with
 * BuiltInSeed, then one in-place mixing pass, both reported through tell.
 */
#include "engine/DefaultPad.h"

#include "engine/Random.h"
#include "engine/ScEngine.h"

std::uint32_t GenerateDefaultPad(std::span<std::uint8_t> pad, RandomGenerator& random,
                                 const DefaultPadProgress& progress) {
    const std::uint32_t n = static_cast<std::uint32_t>(pad.size());
    // Also keeps n - 1 below from wrapping round.
    if (n == 0) return 0;
    std::uint8_t* t = pad.data();
    const auto tell = [&](int pass, std::uint32_t done) {
        if (progress && (done % kDefaultPadProgressStep == 0 || done == n)) progress(pass, done);
    };
    random.SeedRandom(BuiltInSeed);
    for (std::uint32_t i = 0; i < n;) {
        t[i] = static_cast<std::uint8_t>(random.RandomInRange(0, 255));
        tell(1, ++i);
    }

    // Mixing pass. Positions past the end restart at 0 rather than wrap.
    std::uint32_t c = 0, p = 90, q = 13;
    for (std::uint32_t i = 0; i < n;) {
        if (++p > n - 1) p = 0;
        if (++q > n - 1) q = 0;
        t[i] = static_cast<std::uint8_t>(t[p] * t[i] + t[q]);
        // Every 734 bytes p skips one more and q five more; an overshooting q is reset by the next
        // step's check.
        if (++c > 733) { c = 0; ++p; q += 5; }
        tell(2, ++i);
    }
    return n;
}
