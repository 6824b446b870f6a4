// The splash window of start-up: the picture mvt.bmp of the data folder in
// a topmost frame. It owns the start-up message boxes while it exists;
// closing it (Alt+F4) or removing the program's drive asks the program to
// end.
#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "app/Splash.h"
#include "platform/UniqueHandleWin.h"
#include "ui/ModalDialogWin.h"

// What start-up decides the splash on.
struct SplashChoice {
    int viewSplash = 0;       // the setting
    bool pathGiven = false;   // a path came on the command line
    std::wstring bitmapPath;  // the picture
};

// The rule of Splash.h, with the picture looked for on disk.
bool SplashWanted(const SplashChoice& choice);

class SplashWindow final : public SuiteDialog {
  public:
    explicit SplashWindow(DialogState& dialogs) : SuiteDialog(dialogs, Options{.modeless = true}), dialogs_(dialogs) {}
    ~SplashWindow() { End(); }
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Creates and shows the window with the picture (an empty frame when
    // the picture does not load); false when no window was made.
    bool Show(const std::wstring& bitmapPath);
    // The owner for start-up message boxes: the splash while it exists,
    // else null. A closed splash is never handed out, or the boxes would
    // have a dead owner and the system would not show them modal.
    HWND Owner() const;
    // Time left of the minimum time since the window was prepared.
    std::chrono::milliseconds TimeLeft() const;
    // Handles messages until the minimum time has passed or the window is
    // gone.
    void WaitMinimum();
    void End();

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    // Only the close box (Alt+F4, the end's close) closes it, and that
    // asks the program to end.
    void OnClose(HWND dialog, CloseBy how) override;
    void Prepare(HWND dialog);

    DialogState& dialogs_;
    std::wstring bitmapPath_;
    HWND window_ = nullptr;
    platform::UniqueGdiObject<HBITMAP> bitmap_;
    std::chrono::steady_clock::time_point start_{};
};
