// The progress of a run in the controls of the dialog that shows it (the
// progress dialog, the secure-deletion dialog). Written from the worker
// while the GUI thread pumps: only message-based calls, never a window
// created or destroyed. A null dialog shows nothing.
#pragma once
#include <windows.h>

#include <string>

#include "platform/UniqueHandleWin.h"
#include "runs/CryptView.h"

class DialogProgressView final : public CryptView {
  public:
    explicit DialogProgressView(HWND dialog) : dialog_(dialog) {}
    void SetText(int control, const std::wstring& text) override;
    void SetBar(int control, int percent) override;
    void SetDriveIcon(int control, const std::wstring& root) override;
    void EnableClose(bool enable) override;

  private:
    HWND dialog_;
    platform::UniqueIcon driveIcon_;  // shown in the dialog until the view goes
};
