// The HTML Help control, loaded at run time so that the program also runs
// where it is missing: callers ask IsHelpAvailable and fall back themselves.
// It loads at the first help shown, not before: the control brings OLE
// along, which a start without help has no need to wait for.
// Win32 only.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "settings/WindowsInfo.h"

class cHtmlHelp {
  public:
    virtual ~cHtmlHelp() = default;
    bool IsHelpAvailable() const { return Control().IsLoaded(); }
    // A help-tip popup 25 pixels right of and below (x, y), or of the cursor
    // when both are -1. The popup's window, or nullptr. Virtual: the tests
    // see which tips reach the program's help.
    virtual HWND ShowTextPopup(const std::wstring& text, int x, int y) const;
    // Opens the file's default topic owned by the window; x and y are not used.
    HWND ShowHelp(HWND owner, const std::wstring& path, int x, int y) const;
    // Closes every help window this process opened.
    HWND CloseAllHelp(HWND owner) const;

  private:
    const SystemLibrary& Control() const {
        if (!control_) control_.emplace(L"hhctrl.ocx");
        return *control_;
    }
    mutable std::optional<SystemLibrary> control_;
};
