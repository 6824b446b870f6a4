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
#include "engine/EngineTestAccess.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngineConst.h"
#include "platform/SingleInstanceIds.h"
#include "platform/File.h"
#include "ui/UiDriver.h"
#include "util/TestFiles.h"

namespace mvttest {

inline constexpr wchar_t kPhraseA[] = L"correct horse";   // master channel A
inline constexpr wchar_t kPhraseC[] = L"battery staple";  // plain channel C

using testutil::Bytes;
using testutil::ReadBytes;
using testutil::WriteBytes;

// The default PAD's bytes and its check value, made once.
struct DefaultPad {
    Bytes bytes;
    std::uint8_t check[8]{};
};
inline const DefaultPad& TheDefaultPad() {
    static const DefaultPad pad = [] {
        DefaultPad p;
        C_MVT_SC_ENGINE e;
        e.AllocateKeyMemory();
        e.LoadPad(L"", p.check);
        const auto tables = EngineTestAccess::KeyTables(e);
        p.bytes.assign(tables.begin(), tables.begin() + C_MVT_SC_ENGINE_CONST::GetPadSize());
        return p;
    }();
    return pad;
}

inline void PhraseCheckOf(const std::wstring& phrase, std::uint8_t check[8]) {
    static C_MVT_SC_ENGINE e;
    static bool ready = false;
    if (!ready) {
        std::uint8_t pad[8];
        e.AllocateKeyMemory();
        e.LoadPad(L"", pad);
        ready = true;
    }
    SetEnginePassphrase(e, phrase);
    e.DerivePassphraseKey(check);
}

// A settings file: UTF-16LE with a mark, the section line, then the lines.
inline void WriteIni(const std::wstring& folder, const std::wstring& lines) {
    const std::wstring text = L"\xFEFF[Morvantide]\r\n" + lines;
    Bytes b;
    for (wchar_t ch : text) {
        b.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        b.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    ASSERT_TRUE(WriteBytes(folder + L"\\mvt.ini", b));
}

// PAD, mvt.phr with channel A (and C) and mvt.ini in folder.
inline void WriteDataFiles(const std::wstring& folder, const std::wstring& iniLines, bool channelC = true) {
    ASSERT_TRUE(WriteBytes(folder + L"\\PAD", TheDefaultPad().bytes));
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(folder + L"\\mvt.phr");
    std::uint8_t padCheck[8];
    std::memcpy(padCheck, TheDefaultPad().check, 8);
    ASSERT_EQ(phr.CreatePhraseFile(padCheck, C_MVT_PHRFILE::PHR_SLOT_A()), 0);
    phr.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());
    std::uint8_t check[8];
    PhraseCheckOf(kPhraseA, check);
    ASSERT_EQ(phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_A(), check), 1);
    if (channelC) {
        PhraseCheckOf(kPhraseC, check);
        ASSERT_EQ(phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_C(), check), 1);
    }
    WriteIni(folder, L"Language=1\r\nViewSplash=0\r\n" + iniLines);
}

// The main program bound to a data folder as start-up binds it, with the
// data files loaded and a channel activated as the activation would:
// the engine's key from the channel's passphrase.
struct BoundProgram {
    std::unique_ptr<MainProgram> program = std::make_unique<MainProgram>();
    MainApp app;

    void Bind(const std::wstring& folder, int channel) {
        MainState& s = program->State;
        MainObjects& o = program->Objects;
        app.Module = GetModuleHandleW(nullptr);
        FillMainPaths(s, nullptr);
        SetDataFolder(s.Paths, folder);
        BindMainProgram(*program);
        app.SettingsBound = true;
        o.Texts.SetResourceModule(app.Module);
        o.Texts.LoadResourceLanguages();
        o.Texts.FillMissingTexts();
        ASSERT_EQ(o.Engine.AllocateKeyMemory(), 1);
        ASSERT_EQ(o.IniFile.ReadIniFile(), 0);
        o.Texts.SetCurrentLanguage(o.Settings.I_LANGUAGE());
        BuildLinkPaths(s.Paths, o.Settings.I_LINKLABEL());
        o.PhraseFile.SetNoSlotText(o.Texts.GetText(124));
        o.PhraseFile.SetSlotLabel(o.Texts.GetText(125));
        s.StartVisible = o.Settings.I_STARTWINMODE() != 0;
        s.InTray = !s.StartVisible;
        ASSERT_EQ(o.Engine.LoadPad(s.Paths.PadPath, s.PadCheckValue.data()), 1);
        ASSERT_EQ(o.PhraseFile.LoadPhraseFile(s.PadCheckValue.data()), 0);
        if (channel) {
            SetEnginePassphrase(o.Engine, channel == C_MVT_PHRFILE::PHR_SLOT_A() ? kPhraseA : kPhraseC);
            std::uint8_t check[8];
            o.Engine.DerivePassphraseKey(check);
            o.PhraseFile.SetActiveSlot(channel);
        }
        CreateFixedFont(app.Resources);
        LoadMainIcons(app.Resources, app.Module);
    }
};

// The main window of a bound program on a GUI thread of its own.
class HostedWindow {
  public:
    explicit HostedWindow(BoundProgram& bound) : bound_(bound) {
        thread_ = std::thread([this] {
            ShowMainWindow(nullptr, *bound_.program, bound_.app);
            ended_ = true;
        });
    }
    // Ends the window as the end request does; a message box that a failed
    // test left open is answered, so that the thread always comes home.
    ~HostedWindow() {
        if (!thread_.joinable()) return;
        bound_.program->State.Dialogs.EndRequested = true;
        const HWND main = Window();
        ui::WaitUntil([&] {
            for (HWND d : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
                if (d != main) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            if (main && IsWindow(main)) PostMessageW(main, WM_NULL, 0, 0);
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
