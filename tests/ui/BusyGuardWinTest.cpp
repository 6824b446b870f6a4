// The busy guard: while a dialog's worker runs, its buttons, Esc, the close
// box and the end request do nothing; the end request counts once it is done.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/BusyGuardWin.h"
#include "ui/ModalDialogWin.h"

namespace {

constexpr UINT WMAPP_START = WM_APP + 1;

// A plain dialog procedure outside the suite's pattern, so that the guard
// is seen on its own: T answers with T::Message.
template <class T>
INT_PTR CALLBACK StatefulDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    T* d = DialogData<T>(dialog, msg, lp);
    if (!d) return FALSE;
    return DialogBarrier(dialog, [&] { return d->Message(dialog, msg, wp, lp); }, [&] { d->Aborted(); });
}

struct GuardedDialog {
    DialogState state;
    BusyGuard guard;
    int commandsHandled = 0;
    int closesHandled = 0;
    bool secondWorkerRan = false;
    bool workerFinished = false;

    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
        if (guard.Swallows(msg, wp)) return TRUE;
        switch (msg) {
            case WM_INITDIALOG: PostMessageW(dialog, WMAPP_START, 0, 0); return TRUE;
            case WMAPP_START: {
                const auto outcome = guard.Run([&] {
                    // What a user does meanwhile: OK twice, Esc, the close
                    // box, and the program is asked to end. Sent messages
                    // are handled by the pump before SendMessage returns.
                    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                    SendMessageW(dialog, WM_CLOSE, 0, 0);
                    state.EndRequested = true;
                    SendMessageW(dialog, WM_TIMER, 1, 0);
                    workerFinished = true;
                });
                EXPECT_TRUE(outcome.Ok());
                if (guard.EndDue(state)) EndDialog(dialog, IDABORT + 100);
                return TRUE;
            }
            case WM_TIMER:
                // A timer that honours the end request: a second worker
                // would start here if the guard let it.
                if (guard.EndDue(state)) EndDialog(dialog, IDCANCEL);
                (void)guard.Run([&] { secondWorkerRan = true; });
                return TRUE;
            case WM_COMMAND:
                ++commandsHandled;
                EndDialog(dialog, LOWORD(wp));
                return TRUE;
            case WM_CLOSE:
            case WM_SYSCOMMAND: ++closesHandled; return FALSE;
        }
        return FALSE;
    }
    void Aborted() {}
};

TEST(BusyGuard, AWorkingDialogIgnoresItsButtonsAndCloseAndEndsOnlyWhenTheWorkerIsDone) {
    GuardedDialog d;
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr,
                                                   StatefulDialogProc<GuardedDialog>, reinterpret_cast<LPARAM>(&d));
    EXPECT_TRUE(d.workerFinished);
    EXPECT_EQ(d.commandsHandled, 0);
    EXPECT_EQ(d.closesHandled, 0);
    EXPECT_FALSE(d.secondWorkerRan);
    EXPECT_FALSE(d.guard.Busy());
    EXPECT_EQ(result, IDABORT + 100);  // closed by the end request, after the worker
}

}  // namespace
