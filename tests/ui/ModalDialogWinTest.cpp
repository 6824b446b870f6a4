// The pattern every dialog follows: its data behind DWLP_USER, and the one
// exception barrier that ends a faulty dialog, never the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/ModalDialogWin.h"

namespace {

constexpr UINT WMAPP_THROW = WM_APP + 1;
constexpr UINT WMAPP_DONE = WM_APP + 2;

struct ProbeDialog {
    UINT first = WMAPP_DONE;  // posted to itself once the dialog exists
    int messagesWithData = 0;
    bool faultSeen = false;
};

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    ProbeDialog* d = DialogData<ProbeDialog>(dialog, msg, lp);
    if (!d) return FALSE;
    return DialogBarrier(
        dialog,
        [&]() -> INT_PTR {
            ++d->messagesWithData;
            switch (msg) {
                case WM_INITDIALOG: PostMessageW(dialog, d->first, 0, 0); return TRUE;
                case WMAPP_THROW: throw std::runtime_error("a bug in a handler");
                case WMAPP_DONE: EndDialog(dialog, IDOK); return TRUE;
            }
            (void)wp;
            return FALSE;
        },
        [&] { d->faultSeen = true; });
}

// A dialog from a template in memory: header, then empty menu, class and title.
INT_PTR RunProbe(ProbeDialog& d) {
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, ProbeProc, reinterpret_cast<LPARAM>(&d));
}

TEST(ModalDialog, AnExceptionInAHandlerEndsThatDialogWithAnErrorNeverTheProcess) {
    ProbeDialog faulty;
    faulty.first = WMAPP_THROW;
    EXPECT_EQ(RunProbe(faulty), IDABORT);
    EXPECT_TRUE(faulty.faultSeen);

    // The process goes on: the next dialog runs and ends as it should.
    ProbeDialog sound;
    EXPECT_EQ(RunProbe(sound), IDOK);
    EXPECT_FALSE(sound.faultSeen);
    EXPECT_GE(sound.messagesWithData, 2);  // WM_INITDIALOG and the posted message found their data
}

}  // namespace
