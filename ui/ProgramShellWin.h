// The start every program's wWinMain goes through, and the barrier at its
// top. Win32 only.
//
//   int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
//       return RunProgram(instance, {.caption = kCaption}, [&] { return XxxMain(instance); });
//   }
//
// Before main runs: libraries load from the system folder only, DEP is on,
// the common controls the program names are registered. A C++ exception
// that leaves main, one that ends a thread, a structured exception (an
// access violation) on any thread, and a fault that a window's barrier
// noted each end the program with the program's one unexpected-error
// message, after the program's wipe has run.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/ProgramShell.h"

struct ProgramShell {
    const wchar_t* caption = L"Morvantide";
    const wchar_t* unexpectedText = kUnexpectedErrorText;
    // What must not outlive a fault (the passphrase, the key memory). It
    // runs before the message, on the thread that faulted, while the others
    // may still run: it only overwrites and frees.
    std::function<void()> wipe;
    // The owner of the message after a C++ exception (the splash while it
    // is shown); none after a structured exception, which may come from
    // any thread.
    std::function<HWND()> owner;
    DWORD commonControls = 0;  // ICC_ classes registered before main; 0: none
    bool silent = false;  // no message: the exit code is the whole answer
    int faultExitCode = 0;  // main's result after a fault
};

// Runs main behind the shell: main's result, or faultExitCode after a
// fault. A structured exception never comes back: the process ends after
// the message.
int RunProgram(HINSTANCE instance, const ProgramShell& shell, const std::function<int()>& main);

// "Initialization error or program is corrupt." with the running program's
// caption (what RunProgram was given, "Morvantide" outside it).
void ShowCorruptProgramMessage(HWND owner = nullptr);

// A window's barrier caught what no handler expected and ends its window:
// the program ends, and the message shows once main has returned.
void NoteUnexpectedError() noexcept;
// Whether one was noted: the message is due once main returns.
bool UnexpectedErrorNoted() noexcept;
