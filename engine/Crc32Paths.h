// The paths of the CRC-32, one by one. Crc32Update takes the widest one the
// processor has; the tests hold every path the processor can run to the
// bitwise model, whatever this machine would choose.
#pragma once
#include <cstddef>
#include <cstdint>

namespace crc32::paths {

// Slice16: tables only. Pclmul: 128-bit carry-less folding over the whole
// 16-byte blocks of 64 bytes or more. Vpclmul: the same with 512-bit folding
// from 256 bytes on. Every path finishes the tail with the tables.
enum class Path { Slice16, Pclmul, Vpclmul };

const char* Name(Path p);
bool Supported(Path p);
Path Chosen();  // the path Crc32Update takes

// Crc32Update through path p; p must be supported.
std::uint32_t UpdateWith(Path p, const std::uint8_t* buf, std::size_t n, std::uint32_t reg);

}  // namespace crc32::paths
