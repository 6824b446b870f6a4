/*
 * Implements the key-material allocators on Win32. Zero-filled blocks come from GlobalAlloc and
 * stay locked while in use. Locked blocks come from VirtualAlloc and are pinned with VirtualLock.
 * Freeing wipes the caller's size first, then unlocks and releases, and a null pointer does
 * nothing.
 */
#include "platform/Memory.h"

#include <windows.h>

namespace platform {

// Movable global memory, locked for the life of the block: the handle is
// found again from the address when the block is freed.
void* AllocZeroed(std::size_t size, std::uint32_t& err) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) { err = 1; return nullptr; }
    void* p = GlobalLock(h);
    if (!p) { GlobalFree(h); err = 1; return nullptr; }
    return p;
}

bool FreeZeroed(void* p, std::size_t size, std::uint32_t& err) {
    if (!p) return true;
    SecureWipe(p, size);
    HGLOBAL h = GlobalHandle(p);
    if (!h) { err = 1; return false; }
    GlobalUnlock(h);
    // GlobalFree returns null on success, so any handle coming back means the free failed.
    if (GlobalFree(h) != nullptr) { err = 1; return false; }
    return true;
}

void* AllocLocked(std::size_t size, std::uint32_t& err) {
    void* p = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    // A zero error code is turned into 1, so a failure never leaves err at 0.
    if (!p) { err = GetLastError(); if (!err) err = 1; return nullptr; }
    if (!VirtualLock(p, size)) {
        err = GetLastError(); if (!err) err = 1;
        VirtualFree(p, 0, MEM_RELEASE);
        return nullptr;
    }
    return p;
}

bool FreeLocked(void* p, std::size_t size, std::uint32_t& err) {
    if (!p) return true;
    SecureWipe(p, size);
    bool ok = true;
    if (!VirtualUnlock(p, size)) { err = GetLastError(); ok = false; }
    // With MEM_RELEASE the size must be 0, and the whole region that VirtualAlloc made is freed.
    if (!VirtualFree(p, 0, MEM_RELEASE)) { err = GetLastError(); ok = false; }
    if (!ok && !err) err = 1;
    return ok;
}

}  // namespace platform
