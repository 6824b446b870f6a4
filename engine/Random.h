// The system's own pseudo-random generator. Stored formats depend on its
// exact sequence (built-in key tables, passphrase file, PAD generator), so
// every step below is bit-exact and must never change. Each thread that
// draws holds a generator of its own and seeds it before drawing: the state
// is never shared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class RandomGenerator {
  public:
    // The seed passes through IEEE single precision (nearest, ties to even):
    // integers above 2^24 lose their low bits before they become the state.
    void SeedRandom(double x);
    double RandomFraction();                                    // [0, 1)
    std::int64_t RandomInRange(std::int64_t a, std::int64_t b);  // inclusive, either order
    void SeedRandomFromClock();
    static double SecondsSinceMidnight();

    std::uint32_t State() const { return state_; }

  private:
    std::uint32_t Advance() { return state_ = state_ * 134775813u + 1u; }
    std::uint32_t state_ = 0;
};

// n random printable characters (codes 32..126) from a generator seeded from
// the clock: what overwrites an entry field or the clipboard.
std::wstring RandomPrintableText(std::size_t n);
