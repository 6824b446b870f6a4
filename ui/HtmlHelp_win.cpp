/*
 * Each cHtmlHelp member looks up HtmlHelpW in the help control and returns nullptr when the export
 * is missing. ShowTextPopup and ShowHelp load the control through Control(); CloseAllHelp reads
 * control_ directly, so closing never loads it.
 */
#include "ui/HtmlHelp.h"

#include <htmlhelp.h>

namespace {

using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

}  // namespace

HWND cHtmlHelp::ShowTextPopup(const std::wstring& text, int x, int y) const {
    auto help = Control().Find<HtmlHelpFn>("HtmlHelpW");
    if (!help) return nullptr;
    POINT anchor{x, y};
    if (x == -1 && y == -1) GetCursorPos(&anchor);
    HWND under = WindowFromPoint(anchor);
    HH_POPUP popup = {};
    popup.cbStruct = sizeof(popup);
    // The popup borrows the module instance of the window under the anchor; idString 0 makes
    // pszText the popup's text.
    popup.hinst = under ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(under, GWLP_HINSTANCE)) : nullptr;
    popup.idString = 0;
    popup.pszText = text.c_str();
    // Example: a cursor at (100, 200) puts the popup at (125, 225).
    popup.pt = {anchor.x + 25, anchor.y + 25};
    popup.clrForeground = RGB(0, 0, 0);
    popup.clrBackground = RGB(255, 255, 224);
    popup.rcMargins = {23, 9, 9, 9};
    popup.pszFont = nullptr;
    return help(under, nullptr, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

HWND cHtmlHelp::ShowHelp(HWND owner, const std::wstring& path, int, int) const {
    auto help = Control().Find<HtmlHelpFn>("HtmlHelpW");
    if (!help) return nullptr;
    return help(owner, path.c_str(), HH_DISPLAY_TOPIC, 0);
}

HWND cHtmlHelp::CloseAllHelp(HWND owner) const {
    if (!control_) return nullptr;  // nothing was ever shown
    auto help = control_->Find<HtmlHelpFn>("HtmlHelpW");
    if (!help) return nullptr;
    return help(owner, nullptr, HH_CLOSE_ALL, 0);
}
