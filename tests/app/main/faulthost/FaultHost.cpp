// Stands in for mvt.exe with a fault planted in its main window: the main
// program bound to a data folder with channel A active, behind mvt's own
// program shell, and the selection of the "encrypt files" command faulting.
//   mvt_fault_host.exe DATAFOLDER throw|fault|worker REPORTFILE
// "throw" throws a C++ exception in the main window's handler, "fault"
// writes through a null pointer there, "worker" on a thread it starts. When the unexpected-error message
// shows, a watcher writes what the wipe left into REPORTFILE:
// "passphrase=N key=N", 1 where it is still there.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "MvtWinFixture.h"
#include "app/MainRules.h"
#include "ui/ProgramShellWin.h"

using namespace mvttest;
using mainrules::kUnexpectedBugMessage;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 2;
    const std::wstring folder = argv[1], mode = argv[2], report = argv[3];
    LocalFree(argv);

    static BoundProgram bound;
    bound.Bind(folder, C_MVT_PHRFILE::PHR_SLOT_A());
    MainProgram& program = *bound.program;
    if (!EngineTestAccess::KeyStateAllocated(program.Objects.Engine)) return 3;
    program.State.PassphraseString = kPhraseA;

    const SelectionSeam seam{[mode](HWND, const std::wstring&, bool) -> std::optional<std::wstring> {
        const auto fault = [] {
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        };
        if (mode == L"fault") fault();
        if (mode == L"worker") std::thread(fault).join();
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

    return RunProgram(instance, MainProgramShell(program, bound.app), [&] {
        ShowMainWindow(nullptr, program, bound.app);
        ShutdownCleanup(program, bound.app);
        return 0;
    });
}
