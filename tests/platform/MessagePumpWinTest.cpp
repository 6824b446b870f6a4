#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/MessagePump.h"

namespace {

constexpr UINT kNote = WM_APP + 3;
std::vector<WPARAM> g_notes;

LRESULT CALLBACK NoteProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kNote) g_notes.push_back(wp);
    return DefWindowProcW(w, msg, wp, lp);
}

// A modeless dialog with two edit fields, from a template in memory.
HWND TwoFieldDialog() {
    struct alignas(4) Template {
        DLGTEMPLATE dlg;
        WORD menu, cls, title;
        struct alignas(4) Item {
            DLGITEMTEMPLATE item;
            WORD classMark, classAtom, title, extra;
        } items[2];
    } t{};
    t.dlg.style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME;
    t.dlg.cdit = 2;
    t.dlg.cx = 100;
    t.dlg.cy = 40;
    for (int i = 0; i < 2; ++i) {
        auto& it = t.items[i];
        it.item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT;
        it.item.x = 5;
        it.item.y = static_cast<short>(5 + 15 * i);
        it.item.cx = 80;
        it.item.cy = 12;
        it.item.id = static_cast<WORD>(101 + i);
        it.classMark = 0xFFFF;
        it.classAtom = 0x0081;  // edit
    }
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.dlg, nullptr,
                                      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

}  // namespace

// What is queued is handled; the quit comes off last, the caller learns of
// it, and it stays posted, with its code, for the loop above.
TEST(MessagePump, HandlesTheQueueAndReportsTheQuit) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = NoteProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MvtPumpNote";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    g_notes.clear();

    PostMessageW(w, kNote, 1, 0);
    PostMessageW(w, kNote, 2, 0);
    EXPECT_TRUE(platform::PumpWaitingMessages());
    EXPECT_EQ(g_notes, (std::vector<WPARAM>{1, 2}));

    PostQuitMessage(23);
    PostMessageW(w, kNote, 3, 0);
    EXPECT_FALSE(platform::PumpWaitingMessages());
    EXPECT_EQ(g_notes, (std::vector<WPARAM>{1, 2, 3}));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM{23});
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // posted once, not twice
    DestroyWindow(w);
}

// A key for a dialog goes through its dialog manager: Tab is taken by the
// dialog (it moves the focus on) and never reaches the edit control itself.
// Checked at the edit's procedure, not by the focus, which another test
// process on the same display may take meanwhile.
WNDPROC g_editProc = nullptr;
int g_tabsAtEdit = 0;

LRESULT CALLBACK CountingEditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN && wp == VK_TAB) ++g_tabsAtEdit;
    return CallWindowProcW(g_editProc, w, msg, wp, lp);
}

TEST(MessagePump, DialogKeysNavigate) {
    HWND dlg = TwoFieldDialog();
    ASSERT_NE(dlg, nullptr);
    HWND first = GetDlgItem(dlg, 101);
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingEditProc)));
    g_tabsAtEdit = 0;
    PostMessageW(first, WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_TRUE(platform::PumpWaitingMessages());
    EXPECT_EQ(g_tabsAtEdit, 0);

    // The same key outside a dialog's manager reaches the control.
    PostMessageW(first, WM_KEYDOWN, VK_TAB, 0x000F0001);
    MSG msg;
    while (PeekMessageW(&msg, first, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(g_tabsAtEdit, 1);
    DestroyWindow(dlg);
}
