// A main program as start-up binds it, in a temporary data folder with its
// own PAD and an active passphrase, for the tests that show its dialogs on
// a GUI thread of their own; and the restart that proves which key a file
// was written with.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/MainProgram.h"
#include "app/MainStateWin.h"
#include "engine/PhraseThreads.h"
#include "engine/ScEngineConst.h"
#include "platform/File.h"
#include "ui/UiDriver.h"
#include "util/BoundProgram.h"
#include "util/EngineRuns.h"
#include "util/TestFiles.h"

namespace dlgtest {

inline const std::wstring kUserPhrase = L"the user's own passphrase";

// The user's PAD: seeded bytes, unlike the default PAD.
inline testutil::Bytes OwnPad(std::uint32_t seed) { return testutil::PatternBytes(C_MVT_SC_ENGINE_CONST::GetPadSize(), seed); }

// Start-up's steps for the engine: key memory, the PAD of the data folder,
// the passphrase's key state.
inline void LoadKeys(MainProgram& p) {
    ASSERT_EQ(p.Objects.Engine.AllocateKeyMemory(), 1);
    ASSERT_EQ(p.Objects.Engine.LoadPad(p.State.Paths.PadPath, p.State.PadCheckValue.data()), 1);
    p.State.PassphraseString = kUserPhrase;
    std::uint8_t check[8];
    ASSERT_EQ(RunPhraseInit(p.Objects.Engine, p.State.PassphraseString, nullptr, 0, check), 1);
}

inline std::unique_ptr<MainProgram> MakeProgram(const std::wstring& dataFolder) {
    return testutil::BindProgram(dataFolder, dataFolder + L"\\mvt.exe", [&](MainState& s) {
        s.Paths.ProgramPath = dataFolder + L"\\mvt.exe";
        s.Paths.PadProgramPath = dataFolder + L"\\Tessivo.exe";
    });
}

using testutil::RunDecrypt;
using testutil::RunEncrypt;

// A file encrypted by the program now decrypts after a restart: a fresh
// program with the same PAD file and passphrase gets the same bytes back.
inline void ExpectRestartDecrypts(MainProgram& p, const std::wstring& folder) {
    const testutil::Bytes plain = testutil::PatternBytes(70000, 77);
    const std::wstring source = folder + L"\\plain.bin", encrypted = folder + L"\\plain.bin.mvt",
                       back = folder + L"\\back.bin";
    ASSERT_TRUE(testutil::WriteBytes(source, plain));
    ASSERT_EQ(RunEncrypt(p.Objects.Engine, source, encrypted), 0);
    auto restarted = MakeProgram(folder);
    LoadKeys(*restarted);
    EXPECT_EQ(RunDecrypt(restarted->Objects.Engine, encrypted, back), 0);
    EXPECT_TRUE(testutil::FileHolds(back, plain));
    DeleteFileW(source.c_str());
    DeleteFileW(encrypted.c_str());
    DeleteFileW(back.c_str());
}

// Types as the keyboard would, so that the edit tells its dialog.
inline void Type(HWND edit, const std::wstring& text) {
    for (wchar_t c : text) ui::SendBounded(edit, WM_CHAR, c);
}

// One modal dialog of the program on a thread of its own; whatever is
// left open at the end is cancelled until the thread is done.
class GuiThread {
  public:
    ~GuiThread() { Finish(); }
    // A thread of an earlier dialog is finished first.
    void Start(std::function<INT_PTR()> show) {
        Finish();
        done_ = false;
        result_ = -2;
        thread_ = std::thread([this, show] {
            result_ = show();
            done_ = true;
        });
    }
    bool Done() const { return done_; }
    bool WaitDone() { return ui::WaitUntil([&] { return done_.load(); }); }
    INT_PTR Result() const { return result_; }

  private:
    void Finish() {
        if (!thread_.joinable()) return;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            return done_.load();
        });
        thread_.join();
    }

    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<INT_PTR> result_{-2};
};

}  // namespace dlgtest
