// CRC-32 of the encrypted file format: the reflected IEEE polynomial, the
// register started at 0xFFFFFFFF and returned without the final inversion
// (the bitwise complement of the published CRC-32).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// Continues the register over buf[0..n).
std::uint32_t Crc32Update(const std::uint8_t* buf, std::size_t n, std::uint32_t reg);

namespace crc32 {
// The table-only path, kept callable so the tests can hold the fast path to it.
std::uint32_t UpdateTables(const std::uint8_t* buf, std::size_t n, std::uint32_t reg);
// Names the path in use ("vpclmul", "pclmul" or "slice16"), for the benchmarks.
const char* ImplementationName();
}  // namespace crc32
