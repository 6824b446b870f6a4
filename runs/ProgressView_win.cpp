#include "runs/ProgressViewWin.h"

#include <commctrl.h>
#include <shellapi.h>

#include "ui/ModalDialogWin.h"

void DialogProgressView::SetText(int control, const std::wstring& text) {
    if (dialog_) SetDlgItemTextW(dialog_, control, text.c_str());
}

void DialogProgressView::SetBar(int control, int percent) {
    if (dialog_) SendDlgItemMessageW(dialog_, control, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void DialogProgressView::SetDriveIcon(int control, const std::wstring& root) {
    if (!dialog_) return;
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(root.c_str(), 0, &info, sizeof(info), SHGFI_ICON) || !info.hIcon) return;
    platform::UniqueIcon icon(info.hIcon);
    SendDlgItemMessageW(dialog_, control, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    driveIcon_ = std::move(icon);  // the one shown before is no longer in use
}

void DialogProgressView::EnableClose(bool enable) {
    if (dialog_) EnableCloseItem(dialog_, enable);
}
