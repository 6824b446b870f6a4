// Two real processes: the instance probe runs as the first instance with
// the main window's hidden controls, a second start of it hands its command
// line over. The probe lives beside this test program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/MainStateWin.h"
#include "platform/SingleInstanceWin.h"
#include "probe/InstanceProbeIds.h"
#include "ui/UiDriver.h"

namespace {

using namespace instance;

std::wstring ProbePath() { return ui::ProgramFolder() + L"instance_probe.exe"; }

// Each test gets a mutex name of its own: no clash with a real main program
// or with an earlier test whose probe is still going away.
std::wstring FreshMutexName() {
    static int n = 0;
    return L"mtxMvtProbe_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++n);
}

void SetBox(HWND window, int id, bool checked) {
    ASSERT_TRUE(ui::SendBounded(GetDlgItem(window, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED));
}

class HandOver : public ::testing::Test {
  protected:
    void SetUp() override {
        mutexName_ = FreshMutexName();
        SetEnvironmentVariableW(L"MVT_PROBE_MUTEX", mutexName_.c_str());
        ASSERT_EQ(first_.Start(ProbePath(), {}), 0u);
        window_ = ui::WaitForTopWindow({L"#32770", L"Instance probe", first_.Id()});
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { SetEnvironmentVariableW(L"MVT_PROBE_MUTEX", nullptr); }

    // Starts a second instance and waits for its end; its exit code.
    DWORD RunSecond(const std::vector<std::wstring>& args) {
        ui::ChildProcess second;
        EXPECT_EQ(second.Start(ProbePath(), args), 0u);
        return second.WaitExit().value_or(0xFFFFFFFF);
    }
    std::wstring Text(int id) { return ui::GetText(GetDlgItem(window_, id)).value_or(L"<gone>"); }

    std::wstring mutexName_;
    ui::ChildProcess first_;
    HWND window_ = nullptr;
};

TEST_F(HandOver, SecondStartHandsItsPathOverAndEnds) {
    EXPECT_EQ(RunSecond({L"C:\\some dir\\a.txt", L"/V"}), DWORD{PROBE_EXIT_HANDED});
    const std::wstring text = L"\"C:\\some dir\\a.txt\" \"/V\"";
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), text);
    // The receiver marks the text as handed over: its run waits for the user.
    EXPECT_TRUE(ui::WaitForText(GetDlgItem(window_, IDT_PROBE_RECEIVED), L"handed over: " + text));
    EXPECT_TRUE(first_.Running());
}

TEST_F(HandOver, ExitEndsTheFirstInstanceInAnyCase) {
    EXPECT_EQ(RunSecond({L"/eXit"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(first_.WaitExit(), std::optional<DWORD>(PROBE_EXIT_FIRST));
}

TEST_F(HandOver, ExitFollowedByAPathIsAPath) {
    EXPECT_EQ(RunSecond({L"/EXIT", L"C:\\x"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"\"/EXIT\" \"C:\\x\"");
    EXPECT_TRUE(first_.Running());
}

TEST_F(HandOver, NothingReachesAFirstInstanceThatIsProcessingARun) {
    SetBox(window_, CTL_HANDOVER_BUSY, true);
    EXPECT_EQ(RunSecond({L"C:\\a.txt"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(RunSecond({L"/EXIT"}), DWORD{PROBE_EXIT_HANDED});
    // The sends are synchronous: had anything been handed over, it would
    // show by now.
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"");
    EXPECT_EQ(Text(IDT_PROBE_RECEIVED), L"");
    EXPECT_TRUE(first_.Running());

    SetBox(window_, CTL_HANDOVER_BUSY, false);
    EXPECT_EQ(RunSecond({L"C:\\a.txt"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"\"C:\\a.txt\"");
}

TEST_F(HandOver, APathBeforeTheStartHasFinishedIsDroppedButExitIsHonoured) {
    SetBox(window_, CTL_READY, false);
    EXPECT_EQ(RunSecond({L"C:\\a.txt"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"");
    EXPECT_EQ(RunSecond({L"/exit"}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_EQ(first_.WaitExit(), std::optional<DWORD>(PROBE_EXIT_FIRST));
}

TEST_F(HandOver, AnEmptyStartRestoresAMinimisedWindow) {
    ShowWindow(window_, SW_MINIMIZE);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsIconic(window_) != FALSE; }));
    EXPECT_EQ(RunSecond({}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_TRUE(ui::WaitUntil([&] { return !IsIconic(window_) && IsWindowVisible(window_); }));
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"");
}

TEST_F(HandOver, AnEmptyStartShowsAWindowFromTheTray) {
    ShowWindow(window_, SW_HIDE);
    SetBox(window_, CTL_WINDOW_SHOWN, false);
    ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindowVisible(window_); }));
    EXPECT_EQ(RunSecond({}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
}

TEST_F(HandOver, AnEmptyStartLeavesATrayWindowWithoutChannelLineHidden) {
    ShowWindow(window_, SW_HIDE);
    SetBox(window_, CTL_WINDOW_SHOWN, false);
    ASSERT_TRUE(ui::SetText(GetDlgItem(window_, CTL_CHANNEL_LINE), L""));
    EXPECT_EQ(RunSecond({}), DWORD{PROBE_EXIT_HANDED});
    EXPECT_FALSE(IsWindowVisible(window_));
}

// A window of another program whose label 1000 holds the same name but
// whose user data differs is never taken for the running instance, even
// when it lies above it.
TEST_F(HandOver, AWindowWithTheNameButAnotherMarkerIsNotTheInstance) {
    const HWND decoy = CreateWindowExW(0, L"STATIC", L"decoy", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
    ASSERT_NE(decoy, nullptr);
    const HWND label = CreateWindowExW(0, L"STATIC", mutexName_.c_str(), WS_CHILD, 0, 0, 5, 5, decoy,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_INSTANCE_NAME)), nullptr,
                                       nullptr);
    ASSERT_NE(label, nullptr);
    SetWindowLongPtrW(decoy, GWLP_USERDATA, static_cast<LONG_PTR>(kMainInstanceMarker + 1));
    SetWindowPos(decoy, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    InstanceLookup found = FindRunningInstance(mutexName_, kMainInstanceMarker, CTL_INSTANCE_NAME);
    EXPECT_EQ(found.state, InstanceState::Another);
    EXPECT_FALSE(found.mutex);
    EXPECT_EQ(found.running, window_);

    // With the marker the decoy would match first: the marker is what tells.
    SetWindowLongPtrW(decoy, GWLP_USERDATA, static_cast<LONG_PTR>(kMainInstanceMarker));
    InstanceLookup misled = FindRunningInstance(mutexName_, kMainInstanceMarker, CTL_INSTANCE_NAME);
    EXPECT_EQ(misled.running, decoy);
    DestroyWindow(decoy);
}

// A marked window whose label, when read, drops its window to the bottom of
// the Z order: windows of other programs move and close at any moment, and
// the search must still reach the instance below them.
WNDPROC g_staticProc = nullptr;
LRESULT CALLBACK SinkingLabelProc(HWND label, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETTEXT)
        SetWindowPos(GetParent(label), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return CallWindowProcW(g_staticProc, label, msg, wp, lp);
}

TEST_F(HandOver, TheInstanceIsFoundWhileAnotherWindowMovesDuringTheSearch) {
    const HWND mover = CreateWindowExW(0, L"STATIC", L"mover", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
    ASSERT_NE(mover, nullptr);
    const HWND label = CreateWindowExW(0, L"STATIC", L"another name", WS_CHILD, 0, 0, 5, 5, mover,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_INSTANCE_NAME)), nullptr,
                                       nullptr);
    ASSERT_NE(label, nullptr);
    g_staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SinkingLabelProc)));
    SetWindowLongPtrW(mover, GWLP_USERDATA, static_cast<LONG_PTR>(kMainInstanceMarker));
    SetWindowPos(mover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    InstanceLookup found = FindRunningInstance(mutexName_, kMainInstanceMarker, CTL_INSTANCE_NAME);
    EXPECT_EQ(found.running, window_);
    DestroyWindow(mover);
}

//// Without a first instance ////

TEST(SingleInstance, TheFirstInstanceHoldsTheMutexUntilItLetsGo) {
    const std::wstring name = FreshMutexName();
    {
        InstanceLookup first = FindRunningInstance(name, kMainInstanceMarker, CTL_INSTANCE_NAME);
        ASSERT_EQ(first.state, InstanceState::First);
        EXPECT_TRUE(first.mutex);
        EXPECT_TRUE(IsMutexTaken(name));
        InstanceLookup second = FindRunningInstance(name, kMainInstanceMarker, CTL_INSTANCE_NAME);
        EXPECT_EQ(second.state, InstanceState::Another);
        EXPECT_EQ(second.running, nullptr);  // no marked window yet
    }
    EXPECT_FALSE(IsMutexTaken(name));
}

// Another kind of object under the mutex's name makes the creation fail:
// that is reported, not taken for a running instance.
TEST(SingleInstance, AMutexThatCannotBeCreatedIsReportedWithAMessage) {
    const std::wstring name = FreshMutexName();
    const platform::UniqueHandle squatter(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
    ASSERT_TRUE(squatter);

    InstanceLookup lookup = FindRunningInstance(name, kMainInstanceMarker, CTL_INSTANCE_NAME);
    EXPECT_EQ(lookup.state, InstanceState::Failed);
    EXPECT_EQ(lookup.error, DWORD{ERROR_INVALID_HANDLE});
    EXPECT_FALSE(lookup.mutex);

    SetEnvironmentVariableW(L"MVT_PROBE_MUTEX", name.c_str());
    ui::ChildProcess probe;
    ASSERT_EQ(probe.Start(ProbePath(), {}), 0u);
    SetEnvironmentVariableW(L"MVT_PROBE_MUTEX", nullptr);
    const HWND box = ui::WaitForMessageBox(probe.Id(), L"Morvantide");
    ASSERT_NE(box, nullptr);
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, InstanceFailureMessage(ERROR_INVALID_HANDLE));
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    EXPECT_EQ(probe.WaitExit(), std::optional<DWORD>(PROBE_EXIT_FAILED));
}

// The other programs' form brings their running dialog back to the front.
TEST(SingleInstance, EnsureSingleInstanceRestoresTheRunningDialog) {
    const std::wstring name = FreshMutexName();
    InstanceLookup first = EnsureSingleInstance(name, kSetupInstanceMarker, CTL_INSTANCE_NAME);
    ASSERT_EQ(first.state, InstanceState::First);
    const HWND dialog = CreateWindowExW(0, L"STATIC", L"running", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    CreateWindowExW(0, L"STATIC", L"MUTEX", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_INSTANCE_NAME)), nullptr, nullptr);
    MarkInstanceWindow(dialog, kSetupInstanceMarker, name, CTL_INSTANCE_NAME);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, CTL_INSTANCE_NAME)));
    ShowWindow(dialog, SW_MINIMIZE);

    InstanceLookup second = EnsureSingleInstance(name, kSetupInstanceMarker, CTL_INSTANCE_NAME);
    EXPECT_EQ(second.state, InstanceState::Another);
    EXPECT_EQ(second.running, dialog);
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    // Another program's marker does not find it.
    EXPECT_EQ(FindRunningInstance(name, kStarterInstanceMarker, CTL_INSTANCE_NAME).running, nullptr);
    DestroyWindow(dialog);
}

TEST(SingleInstance, StatusBoxesOfANullOrForeignWindowReadFalse) {
    EXPECT_FALSE(AcceptsHandedInPath(nullptr));
    EXPECT_FALSE(IsProcessingRun(nullptr));
    EXPECT_FALSE(IsMainWindowReady(nullptr));
    const HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(AcceptsHandedInPath(plain));
    DestroyWindow(plain);
    HandOverToRunningInstance(nullptr, L"\"C:\\a\"");  // nothing to hand to: no effect, no crash
}

}  // namespace
