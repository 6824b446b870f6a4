// The uninstaller's dialog: the checks on a worker (at least 1.5 seconds,
// so the question can be read), then Yes only with "ok" typed.
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/UninstallTexts.h"
#include "uninstall/UninstallWin.h"

namespace {

using ctl::Show;
using ctl::Enable;
using ctl::SetText;

// The dialog's state: the conventions come from SuiteDialog; the checks
// run once the dialog is on screen.
class UninstallDialog final : public SuiteDialog {
  public:
    explicit UninstallDialog(UninstallState& state) : SuiteDialog(state.dialogs, Options{.faultTold = true}), s(state) {}

  private:
    INT_PTR Message(HWND d, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND d) override;
    void Ready(HWND d) override;
    // Only Yes and No end it: no system menu, so no close box, and Esc
    // does nothing.
    void OnClose(HWND, CloseBy) override {}
    // The end takes No's way out.
    void EndForProgram(HWND d) override { EndWindow(d, IDCANCEL); }
    void Init(HWND d);
    void Yes(HWND d);

    platform::Outcome prepared_ = platform::Outcome::Done();

    UninstallState& s;
    platform::UniqueGdiObject<HFONT> big, small;
};

HFONT Arial(HWND d, int points) {
    const int height = -MulDiv(points, GetDeviceCaps(platform::ScopedWindowDC(d).get(), LOGPIXELSY), 72);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

void UninstallDialog::Init(HWND d) {
    instance::MarkInstanceWindow(d, instance::kUninstallInstanceMarker, instance::kUninstallMutexName,
                                 IDC_UNINSTALL_INSTANCE);
    Show(d, IDC_UNINSTALL_INSTANCE, false);
    big.reset(Arial(d, 10));
    small.reset(Arial(d, 8));
    for (int id : {IDC_UNINSTALL_QUESTION, IDC_UNINSTALL_YES, IDC_UNINSTALL_NO})
        SendDlgItemMessageW(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), FALSE);
    for (int id : {IDC_UNINSTALL_NOTICE, IDC_UNINSTALL_CONFIRM})
        SendDlgItemMessageW(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(small.get()), FALSE);
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_UNINSTALL),
                                               IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    SendMessageW(d, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendDlgItemMessageW(d, IDC_UNINSTALL_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetWindowTextW(d, s.T(utxt::kCaption).c_str());
    SetText(d, IDC_UNINSTALL_QUESTION, s.T(utxt::kReallyRemove));
    SetText(d, IDC_UNINSTALL_NOTICE, s.dataInProfile ? s.T(utxt::kPadNotice) + s.T(utxt::kPadKeptInProfile) + s.folderName
                                                 : s.T(utxt::kPadNotice) + s.T(utxt::kPadKeptPortable));
    SetText(d, IDC_UNINSTALL_YES, s.T(utxt::kYes));
    SetText(d, IDC_UNINSTALL_NO, s.T(utxt::kNo));
    // Greyed and without the field until the checks have spoken.
    for (int id : {IDC_UNINSTALL_YES, IDC_UNINSTALL_NO, IDC_UNINSTALL_QUESTION, IDC_UNINSTALL_NOTICE})
        Enable(d, id, false);
    Show(d, IDC_UNINSTALL_ICON, false);
    Show(d, IDC_UNINSTALL_CONFIRM, false);
    StartAfterShow(d);
}

void UninstallDialog::Started(HWND d) {
    // The question is seen while the checks run: a modal dialog shows
    // itself only once its loop is idle, which is after them.
    ShowWindow(d, SW_SHOW);
    prepared_ = RunUninstallPreparing(s, Guard(), d, 1.5);
}

void UninstallDialog::Ready(HWND d) {
    Show(d, IDC_UNINSTALL_ICON, true);
    Enable(d, IDC_UNINSTALL_QUESTION, true);
    Enable(d, IDC_UNINSTALL_NOTICE, true);
    if (!prepared_.Ok()) {
        SetText(d, IDC_UNINSTALL_QUESTION, s.T(utxt::kNotPossible));
        SetText(d, IDC_UNINSTALL_NOTICE, UninstallMessage(s, prepared_));
        SetText(d, IDC_UNINSTALL_NO, s.T(utxt::kCancel));
        Show(d, IDC_UNINSTALL_YES, false);
        Enable(d, IDC_UNINSTALL_NO, true);
    } else {
        Show(d, IDC_UNINSTALL_CONFIRM, true);
        Enable(d, IDC_UNINSTALL_YES, true);
        Enable(d, IDC_UNINSTALL_NO, true);
        SetFocus(GetDlgItem(d, IDC_UNINSTALL_CONFIRM));
    }
}

void UninstallDialog::Yes(HWND d) {
    wchar_t typed[8] = {};
    GetDlgItemTextW(d, IDC_UNINSTALL_CONFIRM, typed, 8);
    if (std::wstring(typed) != L"ok") {
        MessageBoxW(d, s.T(utxt::kTypeOk).c_str(), s.T(utxt::kCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const platform::Outcome removed = [&] {
        const BusyGuard::Hold busy(Guard());
        return RemoveInstallation(s);
    }();
    if (!removed.Ok()) {
        MessageBoxW(d, UninstallMessage(s, removed).c_str(), s.T(utxt::kCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    EndWindow(d, IDOK);
}

INT_PTR UninstallDialog::Message(HWND d, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: Init(d); return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDC_UNINSTALL_NO) EndWindow(d, IDCANCEL);
            if (LOWORD(wp) == IDC_UNINSTALL_YES) Yes(d);
            return TRUE;
    }
    return FALSE;
}

constexpr DLGPROC UninstallDialogProc = SuiteDialogProc<UninstallDialog>;

}  // namespace

platform::Outcome RunUninstallPreparing(UninstallState& s, BusyGuard& guard, HWND dialog, double seconds) {
    platform::Outcome checked = platform::Outcome::Done();
    // Another window may have taken the front meanwhile: the dialog comes
    // to the front before the checks and again after them.
    SetForegroundWindow(dialog);
    const platform::Outcome ran = guard.Run([&] {
        const auto start = std::chrono::steady_clock::now();
        checked = s.check ? s.check(s) : CheckUninstall(s);
        // The question stays long enough to be read.
        const auto least = std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() - start < least)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    SetForegroundWindow(dialog);
    // Checks that did not run to their end never let the removal go on.
    if (!ran.Ok()) return platform::Outcome::Failed(utxt::kUninstallerCorrupt, ran.System());
    return checked;
}

DialogEnd ShowUninstallDialog(UninstallState& s) {
    UninstallDialog dialog(s);
    return ShowSuiteDialog(nullptr, IDD_UNINSTALL, dialog, UninstallDialogProc);
}
