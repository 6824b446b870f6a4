#include "ui/PassphraseEditWin.h"

#include <cwchar>

#include "engine/PhraseThreads.h"
#include "engine/Random.h"
#include "platform/UniqueHandleWin.h"
#include "ui/ControlHookWin.h"

namespace {

const wchar_t kHostProp[] = L"MvtPhraseEditHost";

PassphraseEditHost* HostOf(HWND field) { return static_cast<PassphraseEditHost*>(GetPropW(field, kHostProp)); }

void UserAction(PassphraseEditHost* host) {
    if (host && host->userAction) host->userAction();
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void ShowPasteMenu(HWND field, PassphraseEditHost* host, LPARAM lp) {
    // Only whether text is there: the clipboard's text itself is never read.
    const UINT grey = IsClipboardFormatAvailable(CF_UNICODETEXT) ? 0 : MF_GRAYED;
    const std::wstring item = host && !host->pasteItem.empty() ? host->pasteItem : L"Paste\tCtrl+V";
    const platform::UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    AppendMenuW(menu.get(), MF_STRING | grey, kPassphrasePasteCommand, item.c_str());
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (lp == -1) {  // the menu key: below the field's top left corner
        RECT r;
        GetWindowRect(field, &r);
        p = {r.left + 4, r.bottom};
    }
    TrackPopupMenuEx(menu.get(), TPM_RIGHTBUTTON, p.x, p.y, field, nullptr);
}

// Lets the field paste, then wipes the clipboard. Not from the dialog's
// change notice: the field still holds the clipboard open while it tells
// its dialog of the change, and the clipboard would refuse the wipe.
LRESULT Paste(HWND field, WNDPROC previous, PassphraseEditHost* host, UINT msg, WPARAM wp, LPARAM lp) {
    if (host) host->pasted = true;
    const LRESULT r = CallWindowProcW(previous, field, msg, wp, lp);
    // A Ctrl+V that the field turned into a WM_PASTE was wiped there.
    if (host && host->pasted) {
        WipeClipboardText(field);
        host->pasted = false;
    }
    return r;
}

LRESULT PassphraseEditHook(HWND field, UINT msg, WPARAM wp, LPARAM lp, WNDPROC previous) {
    PassphraseEditHost* host = HostOf(field);
    switch (msg) {
        case WM_CONTEXTMENU:
            UserAction(host);
            ShowPasteMenu(field, host, lp);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == kPassphrasePasteCommand) {
                UserAction(host);
                PostMessageW(field, WM_PASTE, 0, 0);
                return 0;
            }
            break;
        case WM_COPY:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO:
            UserAction(host);
            return 0;
        case WM_CHAR:
            // Ctrl+C, Ctrl+X and Ctrl+Z reach the field as characters.
            if (wp == 0x03 || wp == 0x18 || wp == 0x1A) {
                UserAction(host);
                return 0;
            }
            if (wp == 0x16) return Paste(field, previous, host, msg, wp, lp);
            break;
        case WM_KEYDOWN:
            // Shift+Del cuts and Ctrl+Ins copies without a message of their own.
            if ((wp == VK_DELETE && KeyDown(VK_SHIFT)) || (wp == VK_INSERT && KeyDown(VK_CONTROL))) {
                UserAction(host);
                return 0;
            }
            if (wp == VK_INSERT && KeyDown(VK_SHIFT)) return Paste(field, previous, host, msg, wp, lp);
            break;
        case WM_PASTE:
            UserAction(host);
            return Paste(field, previous, host, msg, wp, lp);
        case WM_NCDESTROY: RemovePropW(field, kHostProp); break;
    }
    return CallWindowProcW(previous, field, msg, wp, lp);
}

}  // namespace

void SubclassPassphraseEdit(HWND field, PassphraseEditHost& host) {
    if (HookControl(field, PassphraseEditHook)) SetPropW(field, kHostProp, &host);
}

HWND RecreatePassphraseEdit(HWND dialog, int id, PassphraseEditHost& host, int limit) {
    HWND old = GetDlgItem(dialog, id);
    if (!old) return nullptr;
    RECT r;
    GetWindowRect(old, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_EXSTYLE));
    const auto font = static_cast<WPARAM>(SendMessageW(old, WM_GETFONT, 0, 0));
    HWND before = GetWindow(old, GW_HWNDPREV);  // keeps the tab order
    DestroyWindow(old);
    HWND field = CreateWindowExW(exStyle, L"EDIT", L"", style | ES_PASSWORD, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
    if (!field) return nullptr;
    SetWindowPos(field, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(field, WM_SETFONT, font, FALSE);
    SendMessageW(field, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
    SendMessageW(field, EM_SETPASSWORDCHAR, L'*', 0);
    SubclassPassphraseEdit(field, host);
    return field;
}

// One named result and one return: it is built where the caller keeps it.
// A second return would move it out instead, and the move of a short text
// clears only the first character of the string's own buffer on the stack.
std::wstring ReadPassphraseField(HWND field) {
    std::wstring text;
    const int n = GetWindowTextLengthW(field);
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        const int got = GetWindowTextW(field, text.data(), n + 1);
        // Shortened in place: a resize never moves the buffer to a smaller one.
        text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    }
    return text;
}

void WipePassphraseField(HWND field, int length) {
    if (!field) return;
    const std::wstring noise = RandomPrintableText(static_cast<std::size_t>(length < 0 ? 0 : length));
    SetWindowTextW(field, noise.c_str());
    SetWindowTextW(field, L"");
}

void SetPassphraseFieldMasked(HWND field, bool masked) {
    SendMessageW(field, EM_SETPASSWORDCHAR, masked ? L'*' : 0, 0);
    InvalidateRect(field, nullptr, TRUE);
}

void WipeClipboardText(HWND owner) {
    if (!OpenClipboard(owner)) return;
    std::size_t length = 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            length = wcsnlen(text, GlobalSize(data) / sizeof(wchar_t));
            GlobalUnlock(data);
        }
    }
    EmptyClipboard();
    if (length > 0) {
        const std::wstring noise = RandomPrintableText(length);
        if (HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t))) {
            if (auto* out = static_cast<wchar_t*>(GlobalLock(copy))) {
                wmemcpy(out, noise.c_str(), length + 1);
                GlobalUnlock(copy);
                if (!SetClipboardData(CF_UNICODETEXT, copy)) GlobalFree(copy);
            } else {
                GlobalFree(copy);
            }
        }
        // The noise replaced the text wherever the clipboard kept it; now
        // nothing is left to paste.
        EmptyClipboard();
    }
    CloseClipboard();
}
