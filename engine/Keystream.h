// The table-driven keystream: a small state picks positions in large random
// tables and the bytes found there are combined by XOR.
#pragma once
#include <cstddef>
#include <cstdint>

namespace keystream {

constexpr std::size_t kTableSize = 68608;           // 65,536 positions + 3,072 run-on bytes
constexpr std::size_t kTableCount = 48;
constexpr std::size_t kRenewalTables = 32;          // tables 0..31
constexpr std::size_t kOutputTables = 8;            // tables 32..39
constexpr std::size_t kOutputTablesOffset = 32 * kTableSize;  // 2,195,456
constexpr std::size_t kStateBytes = 80;             // bytes of the cipher state in use
constexpr std::size_t kPeriod = 3073;               // bytes served by one state

// Working memory of one call; the engine keeps these page-locked.
struct Registers {
    std::uint8_t* state;      // 96 bytes; 0..79 are the keystream state
    std::uint32_t* renewal;   // 32 positions
    std::uint32_t* output;    // 8 positions
};

// XORs data[0..n) with the keystream that continues from regs.state. Every
// call begins with a renewal, so the split of a file into calls matters.
// The positions are cleared before return.
void Apply(const std::uint8_t* tables, const Registers& regs, std::uint8_t* data, std::size_t n);

// Names the vector width in use ("avx512", "avx2" or "sse2"), for the benchmarks.
const char* ImplementationName();

}  // namespace keystream
