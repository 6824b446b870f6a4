// Hosting a passphrase dialog on a GUI thread of the test program and
// driving it from the test's thread, as a person would.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "PhraseTestUtil.h"
#include "ui/UiDriver.h"

namespace phrasetest {

// One dialog on its own thread; whatever a failed test leaves open is
// cancelled and waited for when it goes.
class DialogThread {
  public:
    DialogThread() = default;
    ~DialogThread() { Finish(); }
    void Start(std::function<INT_PTR()> show);
    bool Done() const { return done_.load(); }
    // The dialog's end value once it has ended; nullopt at the deadline.
    std::optional<INT_PTR> WaitResult(ui::Millis timeout = ui::kWaitTimeout);
    void Finish();

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<INT_PTR> result_{0};
};

// ui::Screenshot once the dialog is in front and has handled what its
// activation brought (a button drawn as default, the focus).
void Shot(HWND dialog, const wchar_t* name);

// A message box of this caption other than `except` (a dialog may carry the
// same caption as its boxes); null at the deadline.
HWND WaitForBox(const std::wstring& caption, HWND except = nullptr);
// The text of such a box, closed with the button.
std::wstring AnswerBox(const std::wstring& caption, int button = IDOK, HWND except = nullptr);

// Encrypts a new file with the program's engine, restarts the program and
// decrypts it there with the passphrase: the file comes back only when the
// key in use was the one of that passphrase.
testing::AssertionResult EncryptsForPassphrase(MainProgram& program, const DataFolder& folder,
                                               const std::wstring& phrase);

}  // namespace phrasetest
