// Keeps one memory block unreadable while it waits: scrambled in place with
// a byte stream from a clock-seeded generator, restored with the same
// stream. init holds the first passphrase this way between its entry and
// the computing of its check value.
#pragma once
#include <cstddef>

class C_ENC_MEM {
  public:
    C_ENC_MEM() = default;
    ~C_ENC_MEM() { Clear(); }
    C_ENC_MEM(const C_ENC_MEM&) = delete;
    C_ENC_MEM& operator=(const C_ENC_MEM&) = delete;

    // Returns the number of bytes changed; count or size 0 changes nothing.
    std::size_t SCRAMBLE(void* address, std::size_t count, std::size_t elementSize);
    // Restores the block of the last SCRAMBLE (0 when there is none).
    std::size_t UNSCRAMBLE();
    bool IsScrambled() const { return scrambled_; }
    // Forgets the block, its seed and state; the block itself is not touched.
    void Clear();

  private:
    std::size_t XorPass();

    float seed_ = 0.0f;
    unsigned char* address_ = nullptr;
    std::size_t size_ = 0;
    bool scrambled_ = false;
};
