#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwctype>

#include "runs/ProcessRunWin.h"
#include "runs/RunDecisions.h"
#include "runs/SecDeleteIds.h"
#include "runs/SecDeleteWin.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "settings/Language.h"

using namespace secctl;

namespace {

ProcessRunContext& Ctx() { return TheProcessRun(); }
std::wstring T(int id) { return Ctx().texts ? Ctx().texts->GetText(id) : std::wstring(); }

constexpr UINT_PTR kStartTimer = 5020;

struct DialogState {
    bool running = false;
    bool closePosted = false;
    HICON shellIcon = nullptr;
};
DialogState g_dlg;

void PostClose(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::wstring Extension(const std::wstring& path) {
    const auto dot = path.find_last_of(L'.');
    const auto sep = path.find_last_of(L"\\/");
    std::wstring e = dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep) ? L"" : path.substr(dot);
    for (auto& ch : e) ch = static_cast<wchar_t>(std::towlower(ch));
    return e;
}

// A drive, a folder, or files that all share one extension show the shell's icon.
bool SharedShellIcon(const cMvtScanObjectData& o) {
    const std::int32_t first = o.P_LBOUND();
    const std::int32_t type = o.GETTYPE(first);
    if (type == 2 || type == 3) return true;
    const std::wstring ext = Extension(o.GETPATH(first));
    for (std::int32_t i = first; i <= o.P_UBOUND(); ++i)
        if (o.GETTYPE(i) != 1 || Extension(o.GETPATH(i)) != ext) return false;
    return true;
}

void AddFreeSpaceButton(HWND dialog) {
    RECT r{123, 97, 123 + 83, 97 + 14};
    MapDialogRect(dialog, &r);
    HWND b = CreateWindowExW(0, L"BUTTON", T(98).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFreeSpace)), GetModuleHandleW(nullptr),
                             nullptr);
    SendMessageW(b, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}

void Init(HWND dialog) {
    ProcessRunContext& c = Ctx();
    c.currentDialog = dialog;
    c.idleSeconds = 0;
    CenterWindow(dialog);
    SetWindowTextW(dialog, T(97).c_str());
    SetDlgItemTextW(dialog, kCyclesLabel, T(100).c_str());
    SetDlgItemTextW(dialog, kDelete, T(47).c_str());
    g_dlg = {};
    c.cancelRequested = c.endRequested.load() ? 1 : 0;
    SendDlgItemMessageW(dialog, kBar, PBM_SETRANGE32, 0, 100);

    const cMvtScanObjectData& o = c.objects;
    const std::int32_t first = o.P_LBOUND();
    if (o.GETTYPE(first) == 3) {
        AddFreeSpaceButton(dialog);
        std::wstring root = o.GETPATH(first);
        while (!root.empty() && root.back() == L'\\') root.pop_back();
        SetDlgItemTextW(dialog, kPath, (T(40) + L" " + root).c_str());
    } else {
        SetDlgItemTextW(dialog, kPath, c.parameterText.c_str());
    }
    HICON own = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(905));
    if (own) SendDlgItemMessageW(dialog, kIcon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(own));
    if (SharedShellIcon(o)) {
        SHFILEINFOW info{};
        if (SHGetFileInfoW(o.GETPATH(first).c_str(), 0, &info, sizeof(info), SHGFI_ICON) && info.hIcon) {
            // Kept until the dialog has gone.
            g_dlg.shellIcon = info.hIcon;
            SendDlgItemMessageW(dialog, kIcon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(info.hIcon));
            InvalidateRect(GetDlgItem(dialog, kIcon), nullptr, TRUE);
            InvalidateRect(dialog, nullptr, TRUE);
        }
    }
    const std::wstring pass = T(101);
    for (const wchar_t* n : {L"1", L"3", L"7"})
        SendDlgItemMessageW(dialog, kCycles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((n + pass).c_str()));
    const int stored = c.settings ? c.settings->I_SAVEKILLMENUROUND() : 7;
    SendDlgItemMessageW(dialog, kCycles, CB_SETCURSEL, stored == 1 ? 0 : stored == 3 ? 1 : 2, 0);
    SetTimer(dialog, kStartTimer, 12, nullptr);
}

void Confirm(HWND dialog, int button) {
    ProcessRunContext& c = Ctx();
    c.ResetIdle();
    wchar_t item[32] = {};
    const LRESULT sel = SendDlgItemMessageW(dialog, kCycles, CB_GETCURSEL, 0, 0);
    if (sel >= 0) SendDlgItemMessageW(dialog, kCycles, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
    const int passes = _wtoi(item);
    wchar_t shown[600] = {};
    GetDlgItemTextW(dialog, kPath, shown, 600);
    const std::wstring text = std::wstring(shown) + L"\r\r" + T(button == kDelete ? 259 : 260);
    // Irreversible: Cancel is the default, so a stray Enter destroys nothing.
    const int answer = CenteredMessageBox(dialog, text, T(236), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
    c.ResetIdle();
    if (answer != IDOK) return;
    for (int id : {kCycles, kFreeSpace, kDelete}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    for (int id : {kFreeSpace, kDelete})
        if (HWND b = GetDlgItem(dialog, id)) DestroyWindow(b);
    g_dlg.running = true;
    if (passes > 0 && c.settings) {
        c.settings->I_SAVEKILLMENUROUND(passes);
        if (C_MVT_INIFILE* file = TheSecDeleteSeams().iniFile) (void)file->WriteIniFile();
    }
    c.runInProgress = true;
    RunSecDelete(dialog, button == kFreeSpace ? 1 : 0);
    c.ResetIdle();
    c.runInProgress = false;
    PostClose(dialog);
}

// true: the close goes ahead.
bool AskClose(HWND dialog) {
    ProcessRunContext& c = Ctx();
    c.ResetIdle();
    if (!c.runInProgress) return true;
    c.runInProgress = false;
    c.cancelConfirmPending = true;
    const int answer = CenteredMessageBox(dialog, T(268), T(97), MB_OKCANCEL | MB_ICONWARNING);
    c.cancelConfirmPending = false;
    c.ResetIdle();
    c.runInProgress = true;
    if (answer == IDOK) c.cancelRequested = 1;
    return false;
}

INT_PTR Handle(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    ProcessRunContext& c = Ctx();
    switch (msg) {
        case WM_INITDIALOG: Init(dialog); return TRUE;
        case WM_TIMER:
            if (wp == kStartTimer) KillTimer(dialog, kStartTimer);
            return TRUE;
        case WM_SETCURSOR:
            if (!g_dlg.running) return FALSE;
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return FALSE;
            if (LOWORD(wp) == kDelete || LOWORD(wp) == kFreeSpace) {
                if (!g_dlg.running) Confirm(dialog, LOWORD(wp));
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL) {
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                return TRUE;
            }
            return FALSE;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) != SC_CLOSE) return FALSE;
            if (AskClose(dialog)) EndDialog(dialog, 0);
            return TRUE;
        case WM_DEVICECHANGE:
            if (!c.endRequested) {
                c.endRequested = IsOwnDriveRemoved(wp, lp, c.programDrive);
                // Only ever raises the cancel: an unrelated event keeps one the user confirmed.
                if (c.endRequested) c.cancelRequested = 1;
            }
            return TRUE;
        case WM_DESTROY:
            c.ResetIdle();
            c.currentDialog = c.mainWindow.load();
            if (g_dlg.shellIcon) DestroyIcon(g_dlg.shellIcon);
            g_dlg.shellIcon = nullptr;
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK SecDeleteDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    const INT_PTR r = Handle(dialog, msg, wp, lp);
    ProcessRunContext& c = Ctx();
    if (msg != WM_DESTROY && msg != WM_NCDESTROY && !c.runInProgress &&
        (c.endRequested || c.cancelRequested != 0) && !g_dlg.closePosted) {
        g_dlg.closePosted = true;
        PostClose(dialog);
    }
    return r;
}

INT_PTR ShowSecDeleteDialog(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SECDELETE), owner, SecDeleteDialogProc, 0);
}

int ProcessHandedInPathForDeletion(HWND mainWindow) {
    if (!TakeHandedInText(mainWindow)) return 0;
    ProcessRunContext& c = Ctx();
    // A selected link is deleted by itself, so the scan lets it through.
    if (RunScanParams(nullptr, 0, 0, c.parameterText, false, false, true) == 0) {
        ShowSecDeleteDialog(mainWindow);
    } else {
        if (c.texts) FillRefusalMessages(c.objects, c.drives, *c.texts);
        ShowFirstRefusal(mainWindow);
    }
    ClearHandedInRun(mainWindow);
    return 0;
}
