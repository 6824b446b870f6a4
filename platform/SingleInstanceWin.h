// The single-instance scheme on Win32: finding a running instance, marking
// a program's main dialog so that it can be found, and the main program's
// hand-over from a second start. Rules and names: SingleInstance.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/SingleInstance.h"
#include "platform/UniqueHandleWin.h"

namespace instance {

enum class InstanceState {
    First,    // this process now holds the mutex
    Another,  // another instance holds it (its window may not be found)
    Failed,   // the mutex could not be created at all; error says why
};

struct [[nodiscard]] InstanceLookup {
    InstanceState state = InstanceState::Failed;
    platform::UniqueHandle mutex;  // held until the process ends, when First
    HWND running = nullptr;        // the other instance's marked window, when found
    DWORD error = 0;
};

// Creates the named mutex. When it already exists, looks for the top-level
// window whose user data holds the marker and whose control controlId reads
// exactly the mutex name, and lets the new handle go again. A creation
// failure is Failed, never taken for another instance, so the caller can
// say so instead of ending silently.
InstanceLookup FindRunningInstance(const std::wstring& mutexName, std::uint32_t marker, int controlId);

// The other programs' form: as FindRunningInstance, and a running instance's
// window is restored, shown and brought to the front.
InstanceLookup EnsureSingleInstance(const std::wstring& mutexName, std::uint32_t marker, int controlId);

// True when a mutex of that name exists (the handle got is closed at once).
bool IsMutexTaken(const std::wstring& mutexName);

// Marks a program's main dialog as its instance: the marker in the user
// data, the mutex name in the (hidden) label controlId.
void MarkInstanceWindow(HWND dialog, std::uint32_t marker, const std::wstring& mutexName, int controlId);

// Check box CTL_READY, CTL_HANDOVER_BUSY or CTL_WINDOW_SHOWN of the window
// reads exactly BST_CHECKED.
// A null window, a window without the box or one that does not answer: false.
bool AcceptsHandedInPath(HWND window);
bool IsProcessingRun(HWND window);
bool IsMainWindowReady(HWND window);

// The second start's side: sends the hand-over text (or "/EXIT", or a show
// request when the text is empty) to the running main window. Nothing is
// handed over while that window is processing a run, nor a path before it
// has finished its start. The second instance then ends.
void HandOverToRunningInstance(HWND window, const std::wstring& handOverText);

// The receiving side: the text that a second instance placed in CTL_HANDOVER_TEXT.
std::wstring ReadHandOverText(HWND mainWindow);

}  // namespace instance
