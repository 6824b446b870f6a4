#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include "platform/MessagePump.h"
#include "platform/WorkerThread.h"

namespace {

constexpr UINT kPing = WM_APP + 7;

LRESULT CALLBACK PingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPing) return static_cast<LRESULT>(wp) * 2;
    return DefWindowProcW(w, msg, wp, lp);
}

class CallerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MvtWorkerPing";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

// A worker that sends to a window of the caller's thread would wait forever
// if the caller blocked instead of pumping.
TEST_F(CallerWindow, TheCallerAnswersMessagesWhileTheWorkerRuns) {
    LRESULT answers = 0;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        for (WPARAM i = 1; i <= 50; ++i) answers += SendMessageW(window_, kPing, i, 0);
    });
    EXPECT_TRUE(out.Finished());
    EXPECT_EQ(answers, 2 * (50 * 51 / 2));
}

// A quit request that arrives meanwhile belongs to the loop above the
// caller: it is posted again once the worker has ended.
TEST_F(CallerWindow, AQuitArrivingMeanwhileIsKeptForTheOuterLoop) {
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        PostMessageW(window_, WM_NULL, 0, 0);
        PostThreadMessageW(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 17, 0);
        SendMessageW(window_, kPing, 1, 0);  // handled even after the quit
    });
    EXPECT_TRUE(out.Finished());
    EXPECT_FALSE(platform::PumpWaitingMessages()) << "the quit was not posted again";
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM{17});
}

TEST(WorkerThreadWin, TheWorkerHasComInitialised) {
    HRESULT again = E_FAIL;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(again)) CoUninitialize();
    });
    EXPECT_TRUE(out.Finished());
    EXPECT_EQ(again, S_FALSE);  // already initialised for this thread
}

}  // namespace
