/*
 * Empties the calling thread's message queue without blocking. Messages for dialog windows go
 * through IsDialogMessageW; all others are translated and dispatched.
 */
#include <windows.h>

#include "platform/MessagePump.h"

namespace platform {

namespace {

bool IsDialogWindow(HWND w) {
    wchar_t cls[16] = {};
    return w && GetClassNameW(w, cls, 16) > 0 && lstrcmpW(cls, L"#32770") == 0;
}

}  // namespace

bool PumpWaitingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posting the quit again, with its exit code, lets the outer message loop still see
            // it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // Dialog navigation belongs to the top-level window, so the message's root ancestor is
        // tested rather than the control that received it.
        const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (IsDialogWindow(root) && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace platform
