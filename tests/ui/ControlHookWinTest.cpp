// A hook in front of a control's procedure: it changes what it means to,
// the control keeps its own work, one hook per control, and a fault in the
// hook ends the control's dialog as a fault, also for a message that the
// loop hands the control directly (a worker's text, a posted message).
#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "ui/ControlHookWin.h"
#include "ui/ModalDialogWin.h"

namespace {

constexpr UINT WMAPP_THROW = WM_APP + 7;

int g_textsSeen = 0;

// As the agreement box's: Tab does not select the whole text.
LRESULT NoSelectAll(HWND control, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    if (msg == WM_SETTEXT) ++g_textsSeen;
    const LRESULT r = CallWindowProcW(own, control, msg, wp, lp);
    return msg == WM_GETDLGCODE ? r & ~static_cast<LRESULT>(DLGC_HASSETSEL) : r;
}

LRESULT Refuses(HWND control, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    if (msg == WM_GETDLGCODE) return 0;
    return CallWindowProcW(own, control, msg, wp, lp);
}

LRESULT Throws(HWND control, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    if (msg == WMAPP_THROW) throw std::bad_alloc();
    return CallWindowProcW(own, control, msg, wp, lp);
}

struct Edit {
    HWND h = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ~Edit() {
        if (h) DestroyWindow(h);
    }
};

TEST(ControlHook, TheHookChangesWhatItMeansToAndTheControlKeepsItsOwnWork) {
    Edit plain, hooked;
    ASSERT_TRUE(plain.h && hooked.h);
    EXPECT_FALSE(HookControl(nullptr, NoSelectAll));
    ASSERT_TRUE(HookControl(hooked.h, NoSelectAll));
    // One hook per control: the second is refused, the first stays.
    EXPECT_FALSE(HookControl(hooked.h, Refuses));

    g_textsSeen = 0;
    ASSERT_TRUE(SetWindowTextW(hooked.h, L"agreement"));
    wchar_t text[32] = {};
    GetWindowTextW(hooked.h, text, 32);
    EXPECT_EQ(std::wstring(text), L"agreement");
    EXPECT_EQ(g_textsSeen, 1);
    const LRESULT own = SendMessageW(plain.h, WM_GETDLGCODE, 0, 0);
    ASSERT_NE(own & DLGC_HASSETSEL, 0);
    EXPECT_EQ(SendMessageW(hooked.h, WM_GETDLGCODE, 0, 0), own & ~static_cast<LRESULT>(DLGC_HASSETSEL));
}

TEST(ControlHook, AFaultInTheHookEndsItsDialogAsAFault) {
    struct Host final : SuiteDialog {
        explicit Host(DialogState& s) : SuiteDialog(s) {}
        INT_PTR Message(HWND dialog, UINT msg, WPARAM, LPARAM) override {
            if (msg != WM_INITDIALOG) return FALSE;
            const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, dialog, nullptr,
                                              nullptr, nullptr);
            hooked = HookControl(edit, Throws);
            // Straight to the control from the dialog's loop, past the
            // dialog's own procedure and its barrier.
            PostMessageW(edit, WMAPP_THROW, 0, 0);
            return TRUE;
        }
        void Aborted() override { aborted = true; }
        bool hooked = false;
        bool aborted = false;
    };
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    DialogState state;
    Host host(state);
    const INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, SuiteDialogProc<Host>,
                                              reinterpret_cast<LPARAM>(static_cast<SuiteDialog*>(&host)));
    ASSERT_TRUE(host.hooked);
    EXPECT_EQ(host.EndOf(r, GetLastError()).Is(), DialogEnd::How::Fault);
    EXPECT_TRUE(host.aborted);
}

}  // namespace
