// A stand-in for the main program's single-instance behaviour, started by
// the tests as a real second process. As the first instance it shows a
// window with the main window's hidden controls and takes hand-overs the
// way the main window does; as a second instance it hands its command line
// over and ends.
//
// Environment: MVT_PROBE_MUTEX names the mutex (so that tests never meet a
// real main program); MVT_PROBE_PATHS_OUT makes it write the paths start-up
// would compute for it into that file and end.
#include <windows.h>

#include <string>

#include "InstanceProbeIds.h"
#include "app/HandOverWin.h"
#include "app/MainProgram.h"
#include "app/MainStateWin.h"
#include "platform/File.h"
#include "platform/SingleInstanceWin.h"

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t buf[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, buf, 1024);
    return n > 0 && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

std::wstring g_mutexName;
MainProgram* g_program = nullptr;

INT_PTR CALLBACK ProbeProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    MainState& state = g_program->State;
    switch (msg) {
        case WM_INITDIALOG:
            instance::MarkInstanceWindow(dlg, instance::kMainInstanceMarker, g_mutexName,
                                         CTL_INSTANCE_NAME);
            state.Dialogs.MainWindow = dlg;
            SetDlgItemTextW(dlg, CTL_CHANNEL_LINE, L"128 Bit Stream cipher");
            CheckDlgButton(dlg, CTL_WINDOW_SHOWN, BST_CHECKED);
            CheckDlgButton(dlg, CTL_READY, BST_CHECKED);
            return TRUE;
        case MSG_EXIT_REQUEST:
            if (instance::IsExitRequestValid(wp, static_cast<std::uint64_t>(lp))) EndDialog(dlg, PROBE_EXIT_FIRST);
            return TRUE;
        case MSG_SHOW_FROM_TRAY:
            PostMessageW(dlg, WM_COMMAND, IDM_PROBE_SHOW, 0);
            return TRUE;
        case MSG_HANDOVER:
            PostMessageW(dlg, MSG_RUN_HANDOVER, 0, 0);
            return TRUE;
        case MSG_RUN_HANDOVER: {
            TakeHandedOverText(state, dlg);
            const std::wstring shown =
                (state.Run.MayStartByItself() ? L"direct: " : L"handed over: ") + state.Run.parameterText;
            SetDlgItemTextW(dlg, IDT_PROBE_RECEIVED, shown.c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDM_PROBE_SHOW) {
                ShowWindow(dlg, SW_SHOW);
                CheckDlgButton(dlg, CTL_WINDOW_SHOWN, BST_CHECKED);
            } else if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dlg, PROBE_EXIT_FIRST);
            }
            return TRUE;
    }
    return FALSE;
}

int WritePaths(const std::wstring& out) {
    const MainPaths& p = g_program->State.Paths;
    std::wstring text;
    for (const std::wstring* v : {&p.ProgramFolder, &p.ProgramPath, &p.ProgramFolderName, &p.DataFolder,
                                  &p.ProgramFilesFolder, &p.ProgramDriveRoot, &p.PadPath})
        text += *v + L"\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::uint32_t err = 0;
    platform::WriteFileAtomic(out, {bytes, text.size() * sizeof(wchar_t)}, err);
    return PROBE_EXIT_PATHS;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, LPWSTR commandText, int) {
    // Start-up as the main program does it: paths, then the binding.
    static MainProgram program;
    g_program = &program;
    FillMainPaths(program.State, nullptr);
    BindMainProgram(program);

    const std::wstring pathsOut = Env(L"MVT_PROBE_PATHS_OUT");
    if (!pathsOut.empty()) return WritePaths(pathsOut);

    g_mutexName = Env(L"MVT_PROBE_MUTEX");
    if (g_mutexName.empty()) g_mutexName = L"mtxMorvantideInstanceProbe";
    instance::InstanceLookup lookup =
        instance::FindRunningInstance(g_mutexName, instance::kMainInstanceMarker, CTL_INSTANCE_NAME);
    switch (lookup.state) {
        case instance::InstanceState::Failed:
            ReportInstanceFailure(lookup.error);
            return PROBE_EXIT_FAILED;
        case instance::InstanceState::Another:
            instance::HandOverToRunningInstance(lookup.running, instance::BuildHandOverText(commandText));
            return PROBE_EXIT_HANDED;
        case instance::InstanceState::First:
            break;
    }
    return static_cast<int>(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_INSTANCE_PROBE), nullptr, ProbeProc, 0));
}
