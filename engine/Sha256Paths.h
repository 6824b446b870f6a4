// The compression paths of SHA-256, one by one. The hasher takes the SHA
// extensions when the processor has them; the tests hold every path the
// processor can run to the portable one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sha256::paths {

enum class Path { Portable, ShaExtensions };

const char* Name(Path p);
bool Supported(Path p);
Path Chosen();

// Compresses blocks whole 64-byte blocks into state through path p, which
// must be supported.
void CompressWith(Path p, std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

}  // namespace sha256::paths
