// The whole road with the real mvt.exe, as a person walks it: start,
// activate, hand a folder over from a second start, encrypt, decrypt back;
// quit, start again and decrypt what the first run encrypted. And a
// command line with a path: the run without a main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MvtWinFixture.h"
#include "app/ActivationIds.h"
#include "app/MainWindowIds.h"
#include "runs/ProgressDialogIds.h"

using namespace mvttest;

namespace {

constexpr ui::Millis kRunTimeout{30000};

class EndToEndWin : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW(L"" MVT_EXE, Mvt().c_str(), FALSE)) << GetLastError();
        WriteDataFiles(program_.path, L"ViewMsgReady=0\r\nViewStatusMB=0\r\nSaveDelAfterEncrypt=1\r\n"
                                      L"SaveDelAfterEncryptRound=1\r\nSaveDelAfterDecrypt=1\r\n"
                                      L"SaveDelAfterDecryptRound=0\r\n");
    }
    void TearDown() override {
        second_.Kill();
        first_.Kill();
    }
    std::wstring Mvt() { return program_ / L"mvt.exe"; }

    // Starts mvt.exe and enters the passphrase into its start-up activation.
    void StartAndActivate(const std::vector<std::wstring>& args, const std::wstring& phrase) {
        ASSERT_EQ(first_.Start(Mvt(), args, program_.path), 0u);
        HWND field = nullptr;
        HWND d = nullptr;
        ASSERT_TRUE(ui::WaitUntil([&] {
            d = ui::FindTopWindow({L"#32770", L"Morvantide", first_.Id()});
            field = d ? ui::FindControl(d, IDE_ACT_PHRASE) : nullptr;
            return field != nullptr;
        }, ui::Millis(15000)));
        ASSERT_TRUE(ui::SetText(field, phrase));
        ASSERT_TRUE(ui::ClickById(d, IDB_ACT_OK));
    }
    HWND WaitMain() {
        HWND main = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", first_.Id()}))
                if (ui::GetCheck(ui::FindControl(w, CTL_READY)) == BST_CHECKED) main = w;
            return main != nullptr;
        }, ui::Millis(15000));
        return main;
    }
    // A run dialog of the first instance waiting for the button: enabled
    // once the dialog has looked at the selection.
    HWND WaitRun(int button) {
        HWND run = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", first_.Id()}))
                if (ui::FindControl(w, IDB_RUN_ENCRYPT)) run = w;
            return run && IsWindowEnabled(ui::FindControl(run, button));
        }, ui::Millis(15000));
        return run;
    }
    // A second start hands the path over; the run opens in the first and is
    // driven with the button; back to idle afterwards.
    void HandOverAndPress(HWND main, const std::wstring& path, int button) {
        ASSERT_EQ(second_.Start(Mvt(), {path}, program_.path), 0u);
        EXPECT_EQ(second_.WaitExit(), std::optional<DWORD>(0));
        HWND run = WaitRun(button);
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(ui::ClickById(run, button));
        ASSERT_TRUE(ui::WaitForWindowGone(run, kRunTimeout));
        ASSERT_TRUE(ui::WaitUntil([&] { return ui::GetCheck(ui::FindControl(main, CTL_HANDOVER_BUSY)) == BST_UNCHECKED; }));
    }

    testutil::TempDir program_{L"mvt_e2e_"};
    testutil::TempDir files_{L"mvt_e2e_files_"};
    ui::ChildProcess first_, second_;
};

TEST_F(EndToEndWin, EncryptDecryptBackAndDecryptAfterARestart) {
    CreateDirectoryW((files_ / L"sub").c_str(), nullptr);
    const std::vector<std::pair<std::wstring, Bytes>> sample = {
        {L"a.txt", Bytes(1000, 0x41)}, {L"sub\\b c.bin", Bytes(70000, 0x7E)}, {L"empty.dat", Bytes()}};
    for (const auto& [name, bytes] : sample) ASSERT_TRUE(WriteBytes(files_ / name, bytes));

    StartAndActivate({}, kPhraseA);
    HWND main = WaitMain();
    ASSERT_NE(main, nullptr);
    HandOverAndPress(main, files_.path, IDB_RUN_ENCRYPT);
    for (const auto& [name, bytes] : sample) {
        EXPECT_TRUE(platform::FileExists(files_ / (name + L".mvt")));
        EXPECT_FALSE(platform::FileExists(files_ / name));
    }
    HandOverAndPress(main, files_.path, IDB_RUN_DECRYPT);
    for (const auto& [name, bytes] : sample) EXPECT_EQ(ReadBytes(files_ / name), bytes);
    HandOverAndPress(main, files_ / L"a.txt", IDB_RUN_ENCRYPT);
    ASSERT_TRUE(platform::FileExists(files_ / L"a.txt.mvt"));

    PostMessageW(main, WM_COMMAND, 40009, 0);  // Exit
    EXPECT_EQ(first_.WaitExit(), std::optional<DWORD>(0));

    StartAndActivate({}, kPhraseA);
    main = WaitMain();
    ASSERT_NE(main, nullptr);
    HandOverAndPress(main, files_ / L"a.txt.mvt", IDB_RUN_DECRYPT);
    EXPECT_EQ(ReadBytes(files_ / L"a.txt"), sample[0].second);
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(first_.WaitExit(), std::optional<DWORD>(0));
}

// A path on the command line: after the activation the run goes on by
// itself ("/V" asks for it), no main window shows, and the program ends.
TEST_F(EndToEndWin, ACommandLinePathRunsWithoutTheMainWindow) {
    ASSERT_TRUE(WriteBytes(files_ / L"x.txt", Bytes(300, 1)));
    StartAndActivate({L"/V", files_ / L"x.txt"}, kPhraseA);
    EXPECT_EQ(first_.WaitExit(kRunTimeout), std::optional<DWORD>(0));
    EXPECT_TRUE(platform::FileExists(files_ / L"x.txt.mvt"));
    EXPECT_FALSE(platform::FileExists(files_ / L"x.txt"));
}

}  // namespace
