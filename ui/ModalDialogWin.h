// How every dialog of the suite is written: its template in a resource
// script beside the code, its ids in one Xxx_Ids.h header that both the
// script and the code include, an in/out struct that the caller owns and
// hands to ShowXxx(parent, data), and a procedure that finds that struct
// behind DWLP_USER and goes through DialogBarrier. runs/EndReport* is the
// example to copy.
#pragma once
#include <windows.h>

// The dialog's data: stored behind DWLP_USER from the WM_INITDIALOG
// parameter, read back on every later message. Null for the few messages
// that come before WM_INITDIALOG.
template <class T>
T* DialogData(HWND dialog, UINT msg, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        return reinterpret_cast<T*>(lp);
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// No exception leaves a dialog procedure: one that escapes the handler
// (a bug or out of memory) ends this dialog with IDABORT, so that its
// caller learns of the failure, and the process goes on. onFault runs
// first; a dialog that drives a worker raises the cancel there.
template <class Handler, class OnFault>
INT_PTR DialogBarrier(HWND dialog, Handler&& handler, OnFault&& onFault) noexcept {
    try {
        return handler();
    } catch (...) {
        onFault();
        EndDialog(dialog, IDABORT);
        return TRUE;
    }
}

template <class Handler>
INT_PTR DialogBarrier(HWND dialog, Handler&& handler) noexcept {
    return DialogBarrier(dialog, handler, [] {});
}

// The procedure of a dialog whose state object T answers its messages with
// T::Message(dialog, msg, wp, lp) and learns of a fault through T::Aborted().
template <class T>
INT_PTR CALLBACK StatefulDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    T* d = DialogData<T>(dialog, msg, lp);
    if (!d) return FALSE;
    return DialogBarrier(dialog, [&] { return d->Message(dialog, msg, wp, lp); }, [&] { d->Aborted(); });
}

// The modal dialog of template id from this program's resources, with data
// behind DWLP_USER: what EndDialog gave, IDABORT after a fault, -1 when the
// dialog could not be created.
template <class T>
INT_PTR ShowModalDialog(HWND owner, int templateId, DLGPROC proc, T& data) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, proc,
                           reinterpret_cast<LPARAM>(&data));
}
template <class T>
INT_PTR ShowModalDialog(HWND owner, int templateId, T& state) {
    return ShowModalDialog(owner, templateId, StatefulDialogProc<T>, state);
}
