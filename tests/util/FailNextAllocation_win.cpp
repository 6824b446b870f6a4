/*
 * Replaces global operator new: the marked thread gets one bad_alloc and clears the mark; every
 * other allocation uses malloc.
 */
#include "util/FailNextAllocation.h"

#include <cstdlib>
#include <new>

std::atomic<DWORD> g_failOnThread{0};

void* operator new(std::size_t size) {
    DWORD self = GetCurrentThreadId();
    if (g_failOnThread.load() == self && g_failOnThread.compare_exchange_strong(self, 0)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
