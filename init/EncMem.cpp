#include "init/EncMem.h"

#include "engine/Random.h"

std::size_t C_ENC_MEM::SCRAMBLE(void* address, std::size_t count, std::size_t elementSize) {
    scrambled_ = true;
    seed_ = static_cast<float>(RandomGenerator::SecondsSinceMidnight());
    address_ = static_cast<unsigned char*>(address);
    // A product that overflows would scramble past the block.
    size_ = elementSize != 0 && count > static_cast<std::size_t>(-1) / elementSize ? 0 : count * elementSize;
    if (!address_) size_ = 0;
    return XorPass();
}

std::size_t C_ENC_MEM::UNSCRAMBLE() {
    scrambled_ = false;
    return XorPass();
}

void C_ENC_MEM::Clear() {
    seed_ = 0.0f;
    address_ = nullptr;
    size_ = 0;
    scrambled_ = false;
}

// The same seed gives the same stream, so a second pass undoes the first.
std::size_t C_ENC_MEM::XorPass() {
    if (size_ < 1) return 0;
    RandomGenerator g;
    g.SeedRandom(seed_);
    for (std::size_t i = 0; i < size_; ++i) address_[i] ^= static_cast<unsigned char>(g.RandomInRange(0, 255));
    return size_;
}
