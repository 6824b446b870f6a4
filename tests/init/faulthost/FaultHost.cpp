// Stands in for init.exe as it starts: init's own entry (its wWinMain, with
// its program shell and main routine, built from the same sources as
// init.exe) and a watcher beside it. Run as init.exe beside the stand-in
// mvt.exe, with no PAD and no mvt.phr. The watcher accepts the agreement
// and enters a first passphrase; when the run tells the progress bar its
// first step, the dialog's thread stops right there (the run waits for its
// answer, so nothing moves) and the watcher faults. Into fault.txt beside
// the program it writes what the armed state held before the fault and
// what it holds once the unexpected-error message shows:
//   "armed=1 scrambled=N key=N; passphrase=N scrambled=N key=N"
// 1 where it is there ("passphrase": a character that is not zero).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/EngineTestAccess.h"
#include "init/InitIds.h"
#include "init/InitWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/UiDriver.h"

namespace {

HANDLE gReached = CreateEventW(nullptr, TRUE, FALSE, nullptr);

LRESULT CALLBACK StopAtTheFirstStep(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == PBM_SETPOS && GetDlgCtrlID(m->hwnd) == IDP_INIT_PROGRESS) {
        SetEvent(gReached);
        for (;;) Sleep(INFINITE);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

struct Held {
    bool passphrase, scrambled, key;
};
Held HeldBy(InitState& s) {
    return {std::any_of(s.passphrase.begin(), s.passphrase.end(), [](wchar_t c) { return c != 0; }),
            s.encMem.IsScrambled(), EngineTestAccess::KeyStateAllocated(s.engine)};
}
std::string Flag(const char* name, bool on) { return std::string(name) + (on ? "=1" : "=0"); }

// The unexpected-error message: a dialog of this process on a thread that
// is neither the stopped dialog's nor the one that faulted. Found without
// a message to any window, since the dialog's thread answers none.
bool MessageShown(DWORD dialogThread, DWORD faulted) {
    struct Search {
        DWORD skip1, skip2;
        bool found = false;
    } search{dialogThread, faulted};
    EnumWindows(
        [](HWND w, LPARAM lp) {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            const DWORD tid = GetWindowThreadProcessId(w, &pid);
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (pid == GetCurrentProcessId() && tid != s->skip1 && tid != s->skip2 && IsWindowVisible(w) &&
                std::wstring(name) == L"#32770")
                s->found = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Write(const std::string& text) {
    if (FILE* f = _wfopen((FolderOf(RunningProgramPath()) + L"fault.txt").c_str(), L"w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

void Watch() {
    HWND dialog = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId())) {
            const HWND accept = ui::FindControl(w, IDB_INIT_ACCEPT);
            if (accept && IsWindowEnabled(accept)) dialog = w;
        }
        return dialog != nullptr;
    }, ui::Millis(60000));
    if (!dialog) return Write("no dialog");
    const DWORD dialogThread = GetWindowThreadProcessId(dialog, nullptr);
    if (!SetWindowsHookExW(WH_CALLWNDPROC, StopAtTheFirstStep, nullptr, dialogThread)) return Write("no hook");
    ui::ClickById(dialog, IDB_INIT_ACCEPT);
    HWND entry = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId()))
            if (ui::FindControl(w, IDE_PHRASE_NEW)) entry = w;
        return entry != nullptr;
    }, ui::Millis(60000));
    if (!entry) return Write("no entry");
    ui::SetText(ui::FindControl(entry, IDE_PHRASE_NEW), L"first secret 1");
    ui::SetText(ui::FindControl(entry, IDE_PHRASE_CONFIRM), L"first secret 1");
    ui::ClickById(entry, IDOK);
    if (WaitForSingleObject(gReached, 120000) != WAIT_OBJECT_0) return Write("no run");

    InitState* s = FaultWipeState();
    if (!s) return Write("armed=0");
    const Held before = HeldBy(*s);
    const std::string said = "armed=1 " + Flag("scrambled", before.passphrase && before.scrambled) + " " +
                             Flag("key", before.key);
    if (!before.passphrase || !before.scrambled || !before.key) return Write(said + "; no fault");
    const DWORD self = GetCurrentThreadId();
    std::thread([=] {
        if (!ui::WaitUntil([&] { return MessageShown(dialogThread, self); }, ui::Millis(60000)))
            return Write(said + "; no message");
        const Held after = HeldBy(*s);
        Write(said + "; " + Flag("passphrase", after.passphrase) + " " + Flag("scrambled", after.scrambled) + " " +
              Flag("key", after.key));
    }).detach();
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

// Before init's entry runs: the watcher waits for its dialog.
static const bool gWatching = [] {
    std::thread(Watch).detach();
    return true;
}();
