/*
 * Installs one hook per control by swapping its window procedure, keeping the original procedure
 * and the hook as window properties. HookedControlProc reads both back for each message and passes
 * the message to the hook inside DialogBarrier against the parent. On WM_NCDESTROY it restores the
 * original procedure and removes both properties before the hook runs.
 */
#include "ui/ControlHookWin.h"

#include "ui/ModalDialogWin.h"

namespace {

constexpr wchar_t kOwnProc[] = L"MvtHookOwnProc";
constexpr wchar_t kHook[] = L"MvtHook";

WNDPROC OwnProcOf(HWND control) { return reinterpret_cast<WNDPROC>(GetPropW(control, kOwnProc)); }
ControlHook HookOf(HWND control) { return reinterpret_cast<ControlHook>(GetPropW(control, kHook)); }

LRESULT CALLBACK HookedControlProc(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    const WNDPROC own = OwnProcOf(control);
    const ControlHook hook = HookOf(control);
    // Without both properties the message goes to the default procedure.
    if (!own || !hook) return DefWindowProcW(control, msg, wp, lp);
    // The last message: the control is its own again before it goes, and
    // the hook sees this one too, with nothing left to find afterwards.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        RemovePropW(control, kOwnProc);
        RemovePropW(control, kHook);
    }
    return DialogBarrier(GetParent(control), [&]() -> INT_PTR { return hook(control, msg, wp, lp, own); });
}

}  // namespace

bool HookControl(HWND control, ControlHook hook) {
    // A stored original procedure marks the control as hooked, so a second hook is refused.
    if (!control || !hook || OwnProcOf(control)) return false;
    const LONG_PTR own = GetWindowLongPtrW(control, GWLP_WNDPROC);
    if (!own || !SetPropW(control, kOwnProc, reinterpret_cast<HANDLE>(own))) return false;
    // On failure the first property is removed, leaving the control unhooked and open to a later
    // hook.
    if (!SetPropW(control, kHook, reinterpret_cast<HANDLE>(reinterpret_cast<INT_PTR>(hook)))) {
        RemovePropW(control, kOwnProc);
        return false;
    }
    // The procedure is swapped only after both properties exist, because HookedControlProc falls
    // back to the default procedure without them.
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookedControlProc));
    return true;
}
