// What the main program's tests under Wine share: data folders with a real
// PAD, passphrase file and settings file, and the main program bound to
// such a folder in the test process, its main window on a GUI thread of
// its own, driven from the test's thread.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainAppWin.h"
#include "app/MainCallsWin.h"
#include "engine/EngineTestAccess.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngineConst.h"
#include "platform/SingleInstanceIds.h"
#include "platform/File.h"
#include "MvtDataFiles.h"
#include "ui/UiDriver.h"
#include "util/BoundProgram.h"
#include "util/TestFiles.h"

namespace mvttest {

// PAD, mvt.phr with channel A (and C) and mvt.ini in folder.
inline void WriteDataFiles(const std::wstring& folder, const std::wstring& iniLines, bool channelC = true) {
    ASSERT_TRUE(WriteMvtDataFiles(folder, iniLines, channelC));
}

// The main program bound to a data folder as start-up binds it, with the
// data files loaded and a channel activated as the activation would:
// the engine's key from the channel's passphrase.
struct BoundProgram {
    std::unique_ptr<MainProgram> program = std::make_unique<MainProgram>();
    MainApp app;

    void Bind(const std::wstring& folder, int channel) {
        testutil::Activation activation;
        activation.padFromFile = true;
        if (channel) activation.passphrase = channel == C_MVT_PHRFILE::PHR_SLOT_A() ? kPhraseA : kPhraseC;
        activation.channel = channel;
        program = testutil::BindProgram(folder, {}, {}, activation);
        if (::testing::Test::HasFatalFailure()) return;
        MainState& s = program->State;
        MainObjects& o = program->Objects;
        app.Module = GetModuleHandleW(nullptr);
        s.AllocateWorkBuffer();
        app.SettingsBound = true;
        o.Texts.SetResourceModule(app.Module);
        o.Texts.LoadResourceLanguages();
        o.Texts.FillMissingTexts();
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(o.IniFile.ReadIniFile()));
        o.Texts.SetCurrentLanguage(o.Settings.I_LANGUAGE());
        BuildLinkPaths(s.Paths, o.Settings.I_LINKLABEL());
        o.PhraseFile.SetNoSlotText(o.Texts.GetText(124));
        o.PhraseFile.SetSlotLabel(o.Texts.GetText(125));
        s.StartVisible = o.Settings.I_STARTWINMODE() != 0;
        s.InTray = !s.StartVisible;
        ASSERT_TRUE(CreateFixedFont(app.Resources).Ok());
        LoadMainIcons(app.Resources, app.Module);
        maincalls::BuildMenus(*program, app);
    }
};

// The main window of a bound program on a GUI thread of its own; with
// cleanUp, followed by the program's clean-up as start-up does.
class HostedWindow {
  public:
    explicit HostedWindow(BoundProgram& bound, bool cleanUp = false) : bound_(bound) {
        thread_ = std::thread([this, cleanUp] {
            platform::Ignore(ShowMainWindow(nullptr, *bound_.program, bound_.app));  // said in its box
            if (cleanUp) ShutdownCleanup(*bound_.program, bound_.app);
            ended_ = true;
        });
    }
    // Ends the window as the end request does; a message box that a failed
    // test left open is answered, so that the thread always comes home.
    ~HostedWindow() {
        if (!thread_.joinable()) return;
        bound_.program->State.Dialogs.EndRequested = true;
        const HWND main = Window();
        const DWORD thread = main ? GetWindowThreadProcessId(main, nullptr) : 0;
        ui::WaitUntil([&] {
            for (HWND d : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
                if (d != main) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            // A menu left open (keys another window took) would hold the end.
            if (main && IsWindow(main)) PostMessageW(main, WM_CANCELMODE, 0, 0);
            // Wine's menu loop outlives its window and waits for a message
            // before it sees that the window has gone: wake it.
            if (thread) PostThreadMessageW(thread, WM_NULL, 0, 0);
            return ended_.load();
        }, ui::Millis(15000));
        thread_.join();
    }
    HostedWindow(const HostedWindow&) = delete;
    HostedWindow& operator=(const HostedWindow&) = delete;

    HWND Window() const { return bound_.program->State.Dialogs.MainWindow.load(); }
    // The window once its start has finished (CTL_READY checked).
    HWND WaitReady() {
        HWND w = nullptr;
        ui::WaitUntil([&] {
            w = Window();
            return w && ui::GetCheck(ui::FindControl(w, CTL_READY)) == BST_CHECKED;
        });
        return w;
    }
    bool WaitEnded(ui::Millis timeout = ui::kWaitTimeout) {
        if (!ui::WaitUntil([&] { return ended_.load(); }, timeout)) return false;
        thread_.join();
        return true;
    }

  private:
    BoundProgram& bound_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace mvttest
