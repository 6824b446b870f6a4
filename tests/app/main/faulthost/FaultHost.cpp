// Stands in for mvt.exe with a fault planted in its main window: the main
// program bound to a data folder with channel A active, behind mvt's own
// program shell, and the selection of the "encrypt files" command faulting.
//   mvt_fault_host.exe DATAFOLDER throw|fault|worker|escape|activate|activation REPORTFILE
// "throw" throws a C++ exception in the main window's handler, "fault"
// writes through a null pointer there, "worker" on a thread it starts,
// "escape" throws one that leaves a thread it starts.
// "activate" and "activation" run out of memory inside the activation
// dialog, opened by the main window's command or, for "activation", by
// the start itself (the whole start-up, with DATAFOLDER as the program's
// folder). "padread" runs out of memory on the start's thread while the
// PAD's worker holds its read until the key memory goes (or 3 s have
// passed), and writes into REPORTFILE.pad whether it stood meanwhile:
// "held" or "freed". "check", "derive" and "checksum" end the activation
// of the start on its own faults, each after its own box: the check thread
// fails, the key's derivation fails, the program file (missing in
// DATAFOLDER) cannot be read; with "-menu" the same in the activation of
// the main window's command ("checksum-menu" names a missing program
// file). When the unexpected-error message shows, a watcher writes what
// the wipe left into REPORTFILE: "passphrase=N key=N", 1 where it is still
// there.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "util/FailNextAllocation.h"
#include "MvtWinFixture.h"
#include "app/ActivationIds.h"
#include "app/MainRules.h"
#include "app/PhraseDialogs.h"
#include "ui/ProgramShellWin.h"

using namespace mvttest;
using mainrules::kUnexpectedBugMessage;

namespace {

// This process's activation dialog once it shows; null if it never does.
HWND WaitForTheActivation() {
    HWND dialog = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (ui::FindControl(w, IDE_ACT_PHRASE)) dialog = w;
        return dialog != nullptr;
    }, ui::Millis(60000));
    return dialog;
}

// Once the activation dialog shows, its thread runs out of memory in the
// dialog's handler of OK, as it reads the field.
void FailInsideTheActivation() {
    std::thread([] {
        HWND dialog = WaitForTheActivation();
        if (!dialog) return;
        SendMessageW(ui::FindControl(dialog, IDE_ACT_PHRASE), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(L"a passphrase longer than any inline buffer"));
        g_failOnThread = GetWindowThreadProcessId(dialog, nullptr);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }).detach();
}

// Once the activation dialog shows, the right passphrase is entered.
void EnterInTheActivation() {
    std::thread([] {
        HWND dialog = WaitForTheActivation();
        if (!dialog) return;
        SendMessageW(ui::FindControl(dialog, IDE_ACT_PHRASE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPhraseA));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDB_ACT_OK, BN_CLICKED), 0);
    }).detach();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 2;
    const std::wstring folder = argv[1], mode = argv[2], report = argv[3];
    LocalFree(argv);

    static BoundProgram bound;
    static MainProgram started;
    static MainApp startedApp;
    const bool ownEnd = mode.starts_with(L"check") || mode.starts_with(L"derive");
    const bool atStart = mode == L"activation" || mode == L"padread" || (ownEnd && !mode.ends_with(L"-menu"));
    if (!atStart) bound.Bind(folder, C_MVT_PHRFILE::PHR_SLOT_A());
    MainProgram& program = atStart ? started : *bound.program;
    MainApp& app = atStart ? startedApp : bound.app;
    if (!atStart && !EngineTestAccess::KeyStateAllocated(program.Objects.Engine)) return 3;
    program.State.PassphraseString = kPhraseA;
    PhraseWaits waits;
    if (ownEnd) {
        const int failing = mode.starts_with(L"checksum") ? 0 : mode.starts_with(L"check") ? 1 : 2;
        waits.beforePhraseStep = [failing](int step) {
            if (step == failing) throw std::runtime_error("planted");
        };
        app.ActivationWaits = &waits;
        if (mode == L"checksum-menu") program.State.Paths.ProgramPath = folder + L"\\missing.exe";
        EnterInTheActivation();
    } else if (atStart || mode == L"activate") {
        FailInsideTheActivation();
    }

    const SelectionSeam seam{[mode](HWND, const std::wstring&, bool) -> std::optional<std::wstring> {
        const auto fault = [] {
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        };
        if (mode == L"fault") fault();
        if (mode == L"worker") std::thread(fault).join();
        if (mode == L"escape") std::thread([] { throw std::runtime_error("left its thread"); }).join();
        throw std::runtime_error("planted");
    }};
    bound.app.Selection = &seam;

    std::thread([&program, report] {
        const bool shown = ui::WaitUntil([] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Morvantide", GetCurrentProcessId()}))
                if (!ui::FindControl(w, CTL_READY))  // not the main window, which may stand still
                    if (const auto box = ui::ReadMessageBox(w); box && box->text == kUnexpectedBugMessage) return true;
            return false;
        }, ui::Millis(60000));
        if (!shown) return;
        const bool phrase = program.State.PassphraseString.find(kPhraseA) != std::wstring::npos;
        const bool key = EngineTestAccess::KeyStateAllocated(program.Objects.Engine);
        if (FILE* f = _wfopen(report.c_str(), L"w")) {
            std::fprintf(f, "passphrase=%d key=%d", phrase ? 1 : 0, key ? 1 : 0);
            std::fclose(f);
        }
    }).detach();

    StartupOptions options;
    options.programFile = folder + L"\\mvt.exe";
    if (mode == L"padread") {
        options.beforePadRead = [&program, report, start = GetCurrentThreadId()] {
            g_failOnThread = start;
            ui::WaitUntil([&] { return !EngineTestAccess::KeyStateAllocated(program.Objects.Engine); },
                          ui::Millis(3000));
            const bool held = EngineTestAccess::KeyStateAllocated(program.Objects.Engine);
            if (FILE* f = _wfopen((report + L".pad").c_str(), L"w")) {
                std::fputs(held ? "held" : "freed", f);
                std::fclose(f);
            }
        };
    }
    return RunProgram(instance, MainProgramShell(program, app), [&] {
        if (atStart) return ProgramMain(instance, L"", program, app, options);
        platform::Ignore(ShowMainWindow(nullptr, program, app));  // said in its box
        ShutdownCleanup(program, app);
        return 0;
    });
}
