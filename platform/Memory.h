// Memory for key material: zero-filled blocks and page-locked blocks, both
// wiped before they are released. No <windows.h> here: the portable core
// includes this header.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Zero-filled block; on failure returns nullptr and sets err (never 0).
void* AllocZeroed(std::size_t size, std::uint32_t& err);
// Wipes the whole block, then frees it. False (with err) when the system
// refuses to free it; the block is wiped in any case.
bool FreeZeroed(void* p, std::size_t size, std::uint32_t& err);

// Committed, read-write, page-locked block that never reaches the page file.
void* AllocLocked(std::size_t size, std::uint32_t& err);
bool FreeLocked(void* p, std::size_t size, std::uint32_t& err);

// Overwrites with zeros; the compiler may not drop it as a dead store.
void SecureWipe(void* p, std::size_t size) noexcept;

// Wipes a block on every way out of the scope that holds it.
class WipeOnExit {
  public:
    WipeOnExit(void* p, std::size_t size) noexcept : p_(p), size_(size) {}
    ~WipeOnExit() { SecureWipe(p_, size_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    void* p_;
    std::size_t size_;
};

}  // namespace platform
