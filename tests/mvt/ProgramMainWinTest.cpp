// ProgramMain in the test program, for a program file in a folder of the
// test's: every way out after the mutex is taken wipes the passphrase and
// frees the key memory, with or without a message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "MvtWinFixture.h"
#include "platform/SingleInstanceWin.h"

using namespace mvttest;

namespace {

TEST(ProgramMainWin, EveryWayOutWipesThePassphraseAndFreesTheKeyMemory) {
    const struct {
        const char* name;
        const wchar_t* file;  // broken by cutting one byte; null: all whole
        const wchar_t* message;
    } cases[] = {
        {"PAD short", L"PAD", L"The file doesn't exist or includes faulty entries."},
        {"passphrase file cut", L"mvt.phr", L"The file doesn't exist or includes faulty entries."},
        // Whole data files: the start ends when no channel gets active.
        {"no channel activated", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir{L"mvt_pm_"};
        WriteDataFiles(dir.path, L"");
        if (c.file) {
            Bytes b = ReadBytes(dir / c.file);
            b.pop_back();
            ASSERT_TRUE(WriteBytes(dir / c.file, b));
        }
        auto program = std::make_unique<MainProgram>();
        MainApp app;
        program->State.PassphraseString = L"secret words";
        std::atomic<bool> ended{false};
        std::thread start([&] {
            ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, {dir / L"mvt.exe"});
            ended = true;
        });
        if (c.message) {
            const HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
            ASSERT_NE(box, nullptr);
            const auto info = ui::ReadMessageBox(box);
            ASSERT_TRUE(info);
            EXPECT_NE(info->text.find(c.message), std::wstring::npos) << testing::PrintToString(info->text);
            ui::ClickById(box, IDOK);
        } else {
            // A start-up activation dialog, when one shows, is closed unused.
            ui::WaitUntil([&] {
                if (HWND d = ui::FindTopWindow({L"#32770", L"", GetCurrentProcessId()}))
                    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
                return ended.load();
            });
        }
        EXPECT_TRUE(ui::WaitUntil([&] { return ended.load(); }));
        start.join();
        // Overwritten in place (start-up empties it for its own check after the PAD).
        const std::wstring& phrase = program->State.PassphraseString;
        EXPECT_TRUE(phrase.empty() || phrase.size() == 12u);
        EXPECT_EQ(phrase.find(L"secret"), std::wstring::npos);
        EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(program->Objects.Engine));
        EXPECT_FALSE(instance::IsMutexTaken(instance::kMainMutexName));
    }
}

}  // namespace
