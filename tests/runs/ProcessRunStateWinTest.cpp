// The progress dialog in this process, for what another process cannot
// reach: the program's pictures it shows, and the end request of the
// program (idle timer, removed drive) while the buttons wait for the user.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <thread>

#include "CryptLoopTestUtil.h"
#include "app/HandOverWin.h"
#include "runs/ProgressDialogIds.h"
#include "ui/UiDriver.h"

using namespace looptest;

namespace {

TEST(ProcessRunState, AWaitingDialogClosesWhenTheProgramMustEnd) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    Harness h;
    const std::wstring file = h.dir + L"\\wait.txt";
    WriteBytes(file, PatternBytes(100, 1));
    h.ini.I_VIEWSTATUSMB(0);
    MainState state;
    h.Bind(state.Run);
    state.Run.SetParameterText(L"\"" + file + L"\"", RunOrigin::Direct);

    std::thread gui([&] { ProcessHandedInPath(state, nullptr); });
    HWND d = nullptr;
    const bool waiting = ui::WaitUntil([&] {
        d = ui::FindTopWindow({L"#32770", L"Morvantide", GetCurrentProcessId()});
        return d && ui::FindControl(d, IDB_RUN_ENCRYPT) && IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT));
    });
    EXPECT_TRUE(waiting);
    // The program's own pictures of the run and of its status, not the
    // system's application and information icons.
    const HMODULE self = GetModuleHandleW(nullptr);
    const auto shown = [&](int id) {
        return reinterpret_cast<HICON>(SendMessageW(ui::FindControl(d, id), STM_GETICON, 0, 0));
    };
    const HICON run = static_cast<HICON>(
        LoadImageW(self, MAKEINTRESOURCEW(905), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    const HICON status = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(906), IMAGE_ICON, 16, 16, LR_SHARED));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(shown(IDI_RUN_ICON), run);
    EXPECT_EQ(shown(IDI_RUN_STATUS), status);
    state.Dialogs.EndRequested = true;
    const bool gone = d && ui::WaitForWindowGone(d);
    if (!gone && d) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    gui.join();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(state.Run.parameterText.empty());
}

}  // namespace
