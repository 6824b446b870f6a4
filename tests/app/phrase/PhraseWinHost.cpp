/*
 * Runs a dialog's show function on a thread of its own, so that the test thread can wait for the
 * dialog's end value, cancel any dialogs still open, find message boxes by caption, answer them
 * and take screenshots. EncryptsForPassphrase chains the phrase helpers: it encrypts with the
 * running program's engine, starts a second program on the same data folder, activates that
 * program by passphrase and decrypts there.
 */
#include "PhraseWinHost.h"

#include "engine/EngineTestUtil.h"

namespace phrasetest {

void DialogThread::Start(std::function<INT_PTR()> show) {
    // A previous dialog is cancelled and joined first, because assigning to a std::thread that is
    // still joinable calls std::terminate.
    Finish();
    // done_ is cleared before the new thread starts, so WaitResult never sees the previous
    // dialog's end.
    done_ = false;
    thread_ = std::thread([this, show = std::move(show)] {
        // result_ is stored before done_, so a waiter that sees done_ true reads this dialog's
        // value.
        result_ = show();
        done_ = true;
    });
}

std::optional<INT_PTR> DialogThread::WaitResult(ui::Millis timeout) {
    if (!ui::WaitUntil([&] { return done_.load(); }, timeout)) return std::nullopt;
    return result_.load();
}

void DialogThread::Finish() {
    if (!thread_.joinable()) return;
    // IDCANCEL goes to every dialog of the process on each poll until show returns, so nested
    // boxes are closed one after the other. After the 20 s deadline, join still blocks until the
    // thread ends.
    ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        return done_.load();
    }, ui::Millis{20000});
    thread_.join();
}

void Shot(HWND dialog, const wchar_t* name) {
    // With a null buffer of size 0, the call returns nonzero only when the variable exists, so
    // without it no window is brought to the front.
    if (!GetEnvironmentVariableW(L"MVT_SCREENSHOT_DIR", nullptr, 0)) return;
    SetForegroundWindow(dialog);
    ui::WaitUntil([&] { return GetForegroundWindow() == dialog; }, ui::Millis{1000});
    // The send returns only once the dialog's thread has come back to its message loop and
    // answered.
    ui::SendBounded(dialog, WM_NULL);
    ui::Screenshot(dialog, name);
}

HWND WaitForBox(const std::wstring& caption, HWND except) {
    HWND box = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindDialogs(GetCurrentProcessId()))
            if (w != except && ui::GetText(w) == caption) box = w;
        return box != nullptr;
    });
    return box;
}

std::wstring AnswerBox(const std::wstring& caption, int button, HWND except) {
    HWND box = WaitForBox(caption, except);
    // The text is read before the click, because the box is gone afterwards.
    const auto info = box ? ui::ReadMessageBox(box) : std::nullopt;
    if (box) ui::ClickById(box, button);
    if (box) ui::WaitForWindowGone(box);
    // When no box appears, the caption goes into the returned text, so a failed comparison shows
    // which box was missing.
    return info ? info->text : L"<no box " + caption + L">";
}

testing::AssertionResult EncryptsForPassphrase(MainProgram& program, const DataFolder& folder,
                                               const std::wstring& phrase) {
    // The counter gives each call a new file name and seed: the third call writes plain3.bin with
    // seed 3.
    static int n = 0;
    const std::wstring plain = folder.dir / (L"plain" + std::to_wstring(++n) + L".bin");
    const testutil::Bytes bytes = testutil::PatternBytes(70000, static_cast<std::uint32_t>(n));
    testutil::WriteBytes(plain, bytes);
    if (const int r = RunEncrypt(program.Objects.Engine, plain, plain + L".mvt"); r != 0)
        return testing::AssertionFailure() << "encrypt gave " << r;
    // The plain file is deleted, so the file FileHolds checks can only have been written by the
    // decrypt.
    DeleteFileW(plain.c_str());
    // The restarted program has no channel active, so only the passphrase's own key can decrypt
    // the file.
    auto restarted = StartProgram(folder);
    if (!ActivateDirect(*restarted, phrase)) return testing::AssertionFailure() << "no channel holds the passphrase";
    if (const int r = RunDecrypt(restarted->Objects.Engine, plain + L".mvt", plain); r != 0)
        return testing::AssertionFailure() << "decrypt after the restart gave " << r;
    return testutil::FileHolds(plain, bytes);
}

}  // namespace phrasetest
