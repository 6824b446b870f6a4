// A hook in front of a control's own procedure (a subclass): the one way a
// window of the suite changes what one of its controls does. The hook sees
// every message with the control's own procedure, which it calls for what
// it leaves to the control. It runs behind the dialog pattern's exception
// barrier: a fault in it ends the control's dialog as a fault, as one in
// the dialog's own handler would, and never leaves through the system's
// code. The control gets its own procedure back as it is destroyed.
#pragma once
#include <windows.h>

using ControlHook = LRESULT (*)(HWND control, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own);

// Puts hook in front of control's procedure. A control takes one hook:
// false for a control that has one already (it keeps it) or for none.
bool HookControl(HWND control, ControlHook hook);
