/*
 * Backs the key-material allocators with the C heap and with anonymous mappings locked into
 * memory, and each free wipes the block first. Locked blocks are rounded up to whole pages both
 * when allocated and when freed, so the same size must be passed to both calls.
 */
#include "platform/Memory.h"

#include <cerrno>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void* AllocZeroed(std::size_t size, std::uint32_t& err) {
    void* p = std::calloc(1, size);
    // calloc gives no error code, so err is set to 1 to keep it nonzero.
    if (!p) err = 1;
    return p;
}

bool FreeZeroed(void* p, std::size_t size, std::uint32_t&) {
    if (!p) return true;
    SecureWipe(p, size);
    std::free(p);
    return true;
}

static std::size_t PageRound(std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // For example, a size of 5000 with 4096-byte pages rounds up to 8192.
    return (size + page - 1) / page * page;
}

void* AllocLocked(std::size_t size, std::uint32_t& err) {
    const std::size_t len = PageRound(size);
    void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) { err = errno ? errno : 1; return nullptr; }
    // If locking fails, the mapping is undone before returning, so nothing is left behind.
    if (mlock(p, len) != 0) {
        err = errno ? errno : 1;
        munmap(p, len);
        return nullptr;
    }
    return p;
}

bool FreeLocked(void* p, std::size_t size, std::uint32_t& err) {
    if (!p) return true;
    const std::size_t len = PageRound(size);
    SecureWipe(p, len);
    bool ok = true;
    if (munlock(p, len) != 0) { err = errno ? errno : 1; ok = false; }
    if (munmap(p, len) != 0) { err = errno ? errno : 1; ok = false; }
    return ok;
}

}  // namespace platform
