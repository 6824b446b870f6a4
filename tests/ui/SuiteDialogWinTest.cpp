// The conventions that every window keeps through SuiteDialog: the end
// request closes a window once its guard is idle, also when the close came
// while it was busy, and cancels the message box it has open first.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <new>

#include "ui/ModalDialogWin.h"
#include "ui/ProgramShellWin.h"

namespace {

constexpr UINT WMAPP_ASK_END = WM_APP + 1;
constexpr UINT WMAPP_WORK = WM_APP + 2;
constexpr UINT WMAPP_BOX = WM_APP + 3;
constexpr UINT WMAPP_CLOSE = WM_APP + 4;
constexpr UINT_PTR kGiveUpTimer = 1;  // ends a dialog that was not closed
constexpr UINT_PTR kEndTimer = 2;     // asks the end while a box is open
constexpr INT_PTR kClosed = 7, kGaveUp = 99;

struct Probe final : SuiteDialog {
    explicit Probe(DialogState& s) : SuiteDialog(s) {}
    UINT first = 0;  // posted once the dialog exists
    int closes = 0;
    int boxAnswer = -1;
    bool workerFinished = false;

    INT_PTR CloseResult() const override { return kClosed; }
    void OnClose(HWND dialog, CloseBy how) override {
        ++closes;
        SuiteDialog::OnClose(dialog, how);
    }

    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) override {
        switch (msg) {
            case WM_INITDIALOG:
                SetTimer(dialog, kGiveUpTimer, 5000, nullptr);
                PostMessageW(dialog, first, 0, 0);
                return TRUE;
            case WMAPP_ASK_END:
                // The end is asked: the close is posted after this message,
                // but the work queued before it starts first.
                Dialogs().EndRequested = true;
                PostMessageW(dialog, WMAPP_WORK, 0, 0);
                return TRUE;
            case WMAPP_WORK:
                (void)Guard().Run([&] {
                    // The close arrives while the worker runs, and is dropped.
                    Sleep(300);
                    workerFinished = true;
                });
                return TRUE;
            case WMAPP_BOX:
                SetTimer(dialog, kEndTimer, 200, nullptr);
                boxAnswer = MessageBoxW(dialog, L"open", L"Probe", MB_OK);
                return TRUE;
            case WM_TIMER:
                if (wp == kEndTimer) {
                    KillTimer(dialog, kEndTimer);
                    Dialogs().EndRequested = true;
                }
                if (wp == kGiveUpTimer) {
                    if (HWND box = FindWindowW(L"#32770", L"Probe")) EndDialog(box, 0);
                    EndDialog(dialog, kGaveUp);
                }
                return TRUE;
        }
        return FALSE;
    }
};

INT_PTR RunProbe(Probe& p) {
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t->cx = 100;
    t->cy = 40;
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<Probe>,
                                   reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&p)));
}

TEST(SuiteDialog, ACloseForTheEndThatCameWhileBusyIsPostedAgainOnceIdle) {
    DialogState state;
    Probe p(state);
    p.first = WMAPP_ASK_END;
    EXPECT_EQ(RunProbe(p), kClosed);
    EXPECT_TRUE(p.workerFinished);
    EXPECT_EQ(p.closes, 1);
    EXPECT_EQ(state.CurrentDialog.load(), nullptr);  // the main window (none here) is back on top
}

TEST(SuiteDialog, TheEndCancelsTheMessageBoxAWindowOpenedThenClosesIt) {
    DialogState state;
    Probe p(state);
    p.first = WMAPP_BOX;
    EXPECT_EQ(RunProbe(p), kClosed);
    EXPECT_NE(p.boxAnswer, -1);  // the box came back
    EXPECT_EQ(p.closes, 1);
}

TEST(SuiteDialog, RemovalOfTheProgramsDriveAsksTheEnd) {
    DialogState state;
    struct DriveProbe final : SuiteDialog {
        DriveProbe(DialogState& s) : SuiteDialog(s, Options{.ownDrive = L"E:"}) {}
        INT_PTR CloseResult() const override { return kClosed; }
        INT_PTR Message(HWND dialog, UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_INITDIALOG) {
                DEV_BROADCAST_VOLUME other{sizeof(other), DBT_DEVTYP_VOLUME, 0, 1u << ('F' - 'A'), 0};
                SendMessageW(dialog, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&other));
                otherKeptItOpen = !Dialogs().EndRequested;
                DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << ('E' - 'A'), 0};
                SendMessageW(dialog, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
                return TRUE;
            }
            return FALSE;
        }
        bool otherKeptItOpen = false;
    } p(state);
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<DriveProbe>,
                                      reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&p))),
              kClosed);
    EXPECT_TRUE(p.otherKeptItOpen);
    EXPECT_TRUE(state.EndRequested);
}

// A window with no close handling of its own: the close box, WM_CLOSE and
// Cancel (or Esc) end it with its close result, modal or modeless, but not
// while its guard holds.
TEST(SuiteDialog, EveryCloseEndsAWindowWithItsCloseResultButNoneWhileBusy) {
    struct CloseProbe final : SuiteDialog {
        CloseProbe(DialogState& s, bool modeless, UINT msg, WPARAM wp)
            : SuiteDialog(s, Options{.modeless = modeless}), closeMsg(msg), closeWp(wp) {}
        INT_PTR CloseResult() const override { return kClosed; }
        INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) override {
            switch (msg) {
                case WM_INITDIALOG:
                    SetTimer(dialog, kGiveUpTimer, 5000, nullptr);
                    PostMessageW(dialog, WMAPP_WORK, 0, 0);
                    return TRUE;
                case WMAPP_WORK: {
                    const BusyGuard::Hold busy(Guard());
                    SendMessageW(dialog, closeMsg, closeWp, 0);
                    PostMessageW(dialog, WMAPP_CLOSE, 0, 0);
                    return TRUE;
                }
                case WMAPP_CLOSE:
                    openAfterBusyClose = true;
                    SendMessageW(dialog, closeMsg, closeWp, 0);
                    return TRUE;
                case WM_TIMER:
                    if (wp == kGiveUpTimer) {
                        gaveUp = true;
                        EndWindow(dialog, kGaveUp);
                    }
                    return TRUE;
                case WM_DESTROY: destroyed = true; return TRUE;
            }
            return FALSE;
        }
        UINT closeMsg;
        WPARAM closeWp;
        bool openAfterBusyClose = false, gaveUp = false, destroyed = false;
    };
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wp;
    };
    const Case cases[] = {{"close box", WM_SYSCOMMAND, SC_CLOSE},
                          {"WM_CLOSE", WM_CLOSE, 0},
                          {"Cancel", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)}};
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogState state;
        CloseProbe modal(state, false, c.msg, c.wp);
        EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<CloseProbe>,
                                          reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&modal))),
                  kClosed);
        EXPECT_TRUE(modal.openAfterBusyClose);

        CloseProbe modeless(state, true, c.msg, c.wp);
        HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<CloseProbe>,
                                                 reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&modeless)));
        ASSERT_NE(window, nullptr);
        MSG m;
        while (!modeless.destroyed && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        EXPECT_TRUE(modeless.openAfterBusyClose);
        EXPECT_FALSE(modeless.gaveUp);
        EXPECT_FALSE(IsWindow(window));
    }
}

// The slow start greys Close while it runs and then enables it, but for a
// window whose Close stays greyed for good (init's agreement).
TEST(SuiteDialog, TheStartKeepsACloseItemGreyedForGood) {
    struct StartProbe final : SuiteDialog {
        StartProbe(DialogState& s, bool greyed) : SuiteDialog(s, Options{.closeGreyed = greyed}) {}
        static bool CloseOn(HWND dialog) {
            return (GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0;
        }
        INT_PTR Message(HWND dialog, UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_INITDIALOG) {
                closeAtFirst = CloseOn(dialog);
                StartAfterShow(dialog);
                return TRUE;
            }
            if (msg == WMAPP_WORK) {
                closeAfter = CloseOn(dialog);
                EndDialog(dialog, kClosed);
                return TRUE;
            }
            return FALSE;
        }
        void Started(HWND dialog) override {
            closeWhileStarting = CloseOn(dialog);
            PostMessageW(dialog, WMAPP_WORK, 0, 0);
        }
        bool closeAtFirst = false, closeWhileStarting = true, closeAfter = false;
    };
    for (const bool greyed : {false, true}) {
        SCOPED_TRACE(greyed);
        DialogState state;
        StartProbe p(state, greyed);
        alignas(4) WORD buffer[32] = {};
        auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
        t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t->cx = 100;
        t->cy = 40;
        EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<StartProbe>,
                                          reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&p))),
                  kClosed);
        EXPECT_EQ(p.closeAtFirst, !greyed);
        EXPECT_FALSE(p.closeWhileStarting);
        EXPECT_EQ(p.closeAfter, !greyed);
    }
}

// A busy phase shows the wait cursor (or the window's own busy cursor) as
// the guard rises and the normal one as it falls, under a mouse that does
// not move; a quiet hold leaves the cursor alone.
TEST(SuiteDialog, TheBusyCursorFollowsTheGuardUnderAStillMouse) {
    struct CursorProbe final : SuiteDialog {
        explicit CursorProbe(DialogState& s) : SuiteDialog(s) {}
        LPCWSTR BusyCursor() const override { return IDC_APPSTARTING; }
        INT_PTR Message(HWND dialog, UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_INITDIALOG) {
                // Topmost in a corner, where no window of a test beside it lies.
                RECT r;
                GetWindowRect(dialog, &r);
                const int x = GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left) - 8;
                const int y = GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top) - 8;
                SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
                PostMessageW(dialog, WMAPP_WORK, 0, 0);
                return TRUE;
            }
            if (msg == WMAPP_WORK) {
                RECT r;
                GetClientRect(dialog, &r);
                POINT centre{r.right / 2, r.bottom / 2};
                ClientToScreen(dialog, &centre);
                SetCursorPos(centre.x, centre.y);
                SetCursor(arrow);
                {
                    const BusyGuard::Hold quiet(Guard(), BusyGuard::Close::Dropped, false);
                    whileQuiet = GetCursor();
                    {
                        const BusyGuard::Hold busy(Guard());
                        whileBusy = GetCursor();
                    }
                    afterBusy = GetCursor();
                }
                EndDialog(dialog, kClosed);
                return TRUE;
            }
            return FALSE;
        }
        HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
        HCURSOR whileQuiet = nullptr, whileBusy = nullptr, afterBusy = nullptr;
    };
    DialogState state;
    CursorProbe p(state);
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t->cx = 100;
    t->cy = 40;
    ASSERT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<CursorProbe>,
                                      reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&p))),
              kClosed);
    EXPECT_EQ(p.whileQuiet, p.arrow);
    EXPECT_EQ(p.whileBusy, LoadCursorW(nullptr, IDC_APPSTARTING));
    EXPECT_EQ(p.afterBusy, p.arrow);
}

// A window's end reads one way for every caller: closed with its value (-1
// too, which a window may end with on purpose), a fault, or not made. Only
// a window whose options say so has its failure told, and the program's
// end asked for.
TEST(SuiteDialog, ItsEndSaysWhetherItClosedFaultedOrWasNeverMade) {
    struct EndProbe final : SuiteDialog {
        EndProbe(DialogState& s, bool told, bool throws) : SuiteDialog(s, Options{.faultTold = told}), throws(throws) {}
        INT_PTR Message(HWND dialog, UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_INITDIALOG) PostMessageW(dialog, WMAPP_CLOSE, 0, 0);
            if (msg == WMAPP_CLOSE) {
                if (throws) throw std::bad_alloc();
                EndWindow(dialog, -1);
            }
            return msg == WM_INITDIALOG;
        }
        void Aborted() override { aborted = true; }
        bool throws;
        bool aborted = false;
    };
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    const auto show = [&](EndProbe& p) {
        const INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<EndProbe>,
                                                  reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&p)));
        return p.EndOf(r, GetLastError());
    };
    constexpr int kNoSuchTemplate = 0x7A11;  // this program has no dialog resources
    DialogState state;

    // Not told: the caller reads what happened, nothing is said.
    EndProbe closes(state, false, false);
    const DialogEnd closed = show(closes);
    EXPECT_EQ(closed.Is(), DialogEnd::How::Closed);
    EXPECT_TRUE(closed.EndedWith(-1));
    EndProbe faults(state, false, true);
    const DialogEnd fault = show(faults);
    EXPECT_EQ(fault.Is(), DialogEnd::How::Fault);
    EXPECT_TRUE(faults.aborted);
    EXPECT_EQ(fault.ResultOr(5), 5);
    EndProbe missing(state, false, false);
    const DialogEnd notMade = ShowSuiteDialog(nullptr, kNoSuchTemplate, missing);
    EXPECT_EQ(notMade.Is(), DialogEnd::How::NotMade);
    EXPECT_NE(notMade.System(), 0u);
    EXPECT_FALSE(UnexpectedErrorNoted());
    EXPECT_FALSE(state.EndRequested);

    // Told: a window that closed says nothing; one never made is said.
    EndProbe toldCloses(state, true, false);
    EXPECT_TRUE(show(toldCloses).EndedWith(-1));
    EXPECT_FALSE(UnexpectedErrorNoted());
    EXPECT_FALSE(state.EndRequested);
    EndProbe toldMissing(state, true, false);
    EXPECT_TRUE(ShowSuiteDialog(nullptr, kNoSuchTemplate, toldMissing).Failed());
    EXPECT_TRUE(UnexpectedErrorNoted());
    // The program ends, so that main returns to say it.
    EXPECT_TRUE(state.EndRequested);
}

}  // namespace
