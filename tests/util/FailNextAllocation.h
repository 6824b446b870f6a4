// For the programs' fault hosts: the next allocation on one thread fails,
// as a system out of memory would, so that a window meets a fault in its
// own handler. Linked into a host, it replaces operator new for the whole
// program; the library's delete frees with free().
#pragma once
#include <windows.h>

#include <atomic>

// The thread whose next allocation fails; 0: none. Cleared when it fails.
extern std::atomic<DWORD> g_failOnThread;
