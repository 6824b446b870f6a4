#include "ui/ProgramShellWin.h"

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/UniqueHandleWin.h"

namespace {

// The shell of the running program: set once before main, read by the
// barriers on whatever thread faults.
ProgramShell g_shell;
std::atomic<bool> g_noted{false};
std::atomic<DWORD> g_reporter{0};

// Libraries loaded after this come from the system folder only; the
// program's own folder (a downloads folder, a temporary folder) and the
// current one are never searched. What the program imports is loaded
// before this line can run, which is why no program imports a library
// that is not a known system one (comctl32 among them is delay-loaded).
void LimitLibrarySearch() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");  // the current folder leaves the plain search too
    // Wine resolves a system library's delay-loaded imports by the plain
    // search order, the program's folder first, whatever the limit says:
    // uxtheme, which the common controls load, takes msimg32 so. Loaded
    // now from the system folder, that name is taken when it is asked for.
    LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// A 64-bit process has DEP for good and the call fails harmlessly.
void EnableDep() { SetProcessDEPPolicy(PROCESS_DEP_ENABLE); }

// Windows 7 x64 swallows a fault inside a window procedure that the kernel
// called back; this makes it reach the filter like any other.
void StopSwallowingCallbackFaults() {
    using GetPolicy = BOOL(WINAPI*)(LPDWORD);
    using SetPolicy = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    const auto get = reinterpret_cast<GetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcessUserModeExceptionPolicy")));
    const auto set = reinterpret_cast<SetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessUserModeExceptionPolicy")));
    constexpr DWORD kCallbackFilterEnabled = 1;
    DWORD flags = 0;
    if (get && set && get(&flags)) set(flags & ~kCallbackFilterEnabled);
}

void ShowUnexpected(HWND owner) {
    const UINT flags = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | (owner ? 0u : static_cast<UINT>(MB_SYSTEMMODAL));
    MessageBoxW(owner, g_shell.unexpectedText, g_shell.caption, flags);
}

DWORD WINAPI ShowUnexpectedThread(void*) {
    ShowUnexpected(nullptr);
    return 0;
}

// The wipe, then the message; false when another thread reports already.
bool Report(HWND owner, bool messageOnOwnThread) noexcept {
    const DWORD self = GetCurrentThreadId();
    DWORD none = 0;
    if (!g_reporter.compare_exchange_strong(none, self)) {
        if (none == self) return false;  // a fault inside the report itself: end at once
        // Another thread reports and then ends the program.
        for (;;) Sleep(INFINITE);
    }
    if (g_shell.wipe) {
        try {
            g_shell.wipe();
        } catch (...) {
            // What it could not wipe goes with the process.
        }
    }
    if (g_shell.silent) return true;
    // A thread that faulted must not pump its windows' messages: their
    // handlers would run on freed key memory. Its windows stand still while
    // a thread of its own shows the message.
    if (!messageOnOwnThread) {
        if (const platform::UniqueHandle t(CreateThread(nullptr, 0, ShowUnexpectedThread, nullptr, 0, nullptr)); t) {
            WaitForSingleObject(t.get(), INFINITE);
            return true;
        }
    }
    ShowUnexpected(owner);
    return true;
}

// A structured exception that nothing handled, on any thread: the wipe and
// the message, then the process ends.
LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS*) {
    Report(nullptr, false);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A C++ exception that left a thread, or a noexcept function.
void OnTerminate() {
    Report(nullptr, false);
    TerminateProcess(GetCurrentProcess(), 3);  // as abort() ends
    std::abort();
}

}  // namespace

void NoteUnexpectedError() noexcept { g_noted = true; }
bool UnexpectedErrorNoted() noexcept { return g_noted; }

void ShowCorruptProgramMessage(HWND owner) {
    MessageBoxW(owner, kCorruptProgramText, g_shell.caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

int RunProgram(HINSTANCE, const ProgramShell& shell, const std::function<int()>& main) {
    LimitLibrarySearch();
    EnableDep();
    g_shell = shell;
    StopSwallowingCallbackFaults();
    SetUnhandledExceptionFilter(OnUnhandledFault);
    std::set_terminate(OnTerminate);
    if (shell.commonControls != 0) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), shell.commonControls};
        InitCommonControlsEx(&icc);
    }
    int result = shell.faultExitCode;
    try {
        result = main();
    } catch (...) {
        Report(shell.owner ? shell.owner() : nullptr, true);
        return shell.faultExitCode;
    }
    if (g_noted) {
        Report(shell.owner ? shell.owner() : nullptr, true);
        return shell.faultExitCode;
    }
    return result;
}
