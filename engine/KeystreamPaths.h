// The vector paths of the keystream, one by one. The engine takes the widest
// one the processor has; the tests hold every path the processor can run to
// the byte model, whatever this machine would choose.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Keystream.h"

namespace keystream::paths {

enum class Path { Sse2, Avx2, Avx512 };

const char* Name(Path p);
bool Supported(Path p);
Path Chosen();  // the path Apply takes

// Apply through path p; p must be supported.
void ApplyWith(Path p, const std::uint8_t* tables, const Registers& regs, std::uint8_t* data, std::size_t n);

}  // namespace keystream::paths
