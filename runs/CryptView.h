// Where the progress of a run shows. The Windows dialogs write their
// controls; the default shows nothing, so tests drive the runs without one.
#pragma once
#include <string>

class CryptView {
  public:
    virtual ~CryptView() = default;
    virtual void SetText(int /*control*/, const std::wstring& /*text*/) {}
    virtual void SetBar(int /*control*/, int /*percent*/) {}
    // The shell icon of a drive root in an icon control.
    virtual void SetDriveIcon(int /*control*/, const std::wstring& /*root*/) {}
    // The Close item of the dialog's system menu.
    virtual void EnableClose(bool /*enable*/) {}
};
