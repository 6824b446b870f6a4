// The default PAD: the key tables the engine builds when no PAD file is
// given, and the PAD file the initialisation program writes. Both come from
// this one routine, so the written file is byte for byte the built-in one.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

class RandomGenerator;

// Told after every kDefaultPadProgressStep bytes of a pass and at its end:
// the pass (1 filling, 2 mixing) and the bytes of that pass done.
using DefaultPadProgress = std::function<void(int pass, std::uint32_t done)>;
inline constexpr std::uint32_t kDefaultPadProgressStep = 4096;

// Fills pad from the generator seeded with BuiltInSeed, then mixes it in
// place. Returns the number of bytes made.
std::uint32_t GenerateDefaultPad(std::span<std::uint8_t> pad, RandomGenerator& random,
                                 const DefaultPadProgress& progress = {});
