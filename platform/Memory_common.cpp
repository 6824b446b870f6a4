#include "platform/Memory.h"

#include <cstring>

namespace platform {

void SecureWipe(void* p, std::size_t size) noexcept {
    if (!p || size == 0) return;
    std::memset(p, 0, size);
    // The barrier tells the compiler the zeros are read, so memset stays.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace platform
