// SHA-256 (FIPS 180-4): how the suite names PAD files and checks its own
// programs. A streaming hasher over whole 64-byte blocks; the compression
// takes the processor's SHA extensions where it has them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sha256 {

using Digest = std::array<std::uint8_t, 32>;

class Hasher {
  public:
    Hasher() { Reset(); }
    ~Hasher();
    Hasher(const Hasher&) = default;
    Hasher& operator=(const Hasher&) = default;
    // Starts afresh; no byte hashed so far stays in the hasher.
    void Reset();
    void Update(const void* data, std::size_t size);
    // The digest of everything since Reset; the hasher is then reset.
    Digest Finish();

  private:
    std::uint32_t state_[8];
    std::uint64_t total_ = 0;
    std::size_t pending_ = 0;
    alignas(16) std::uint8_t block_[64];
};

Digest Of(const void* data, std::size_t size);

// 64 lower-case hexadecimal digits, most significant byte first.
std::string ToHex(const std::uint8_t* digest32);
inline std::string ToHex(const Digest& d) { return ToHex(d.data()); }

}  // namespace sha256
