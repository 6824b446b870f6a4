/*
 * Moves a run's parameter text through the main window: TakeHandedOverText stores the hand-over
 * text as the next run's parameter, marked HandedOver. TakeHandedInText trims it and mirrors it in
 * the hidden controls. The two Process functions run the progress dialog or the secure deletion,
 * then clear the selection, the controls and the idle dialog state; refused text returns before
 * anything is cleared.
 */
#include "app/HandOverWin.h"

#include "platform/Outcome.h"
#include "platform/SingleInstanceWin.h"
#include "runs/ProgressDialogWin.h"
#include "runs/RunSessionWin.h"
#include "runs/SecDeleteWin.h"
#include "ui/DialogHelpersWin.h"

void TakeHandedOverText(MainState& s, HWND mainWindow) {
    s.Run.SetParameterText(instance::ReadHandOverText(mainWindow), RunOrigin::HandedOver);
}

platform::Outcome TakeHandedInText(MainState& s, HWND mainWindow) {
    std::wstring& text = s.Run.parameterText;
    while (!text.empty() && text.front() == L' ') text.erase(text.begin());
    while (!text.empty() && text.back() == L' ') text.pop_back();
    if (text.empty()) return platform::Outcome::Refused();
    // A null window skips the controls, but the text is still accepted.
    if (mainWindow) {
        SetDlgItemTextW(mainWindow, CTL_HANDOVER_TEXT, text.c_str());
        CheckDlgButton(mainWindow, CTL_HANDOVER_BUSY, BST_CHECKED);
    }
    return platform::Outcome::Done();
}

void ClearHandedInRun(MainState& s, HWND mainWindow) {
    s.Run.ClearSelection();
    if (mainWindow) {
        CheckDlgButton(mainWindow, CTL_HANDOVER_BUSY, BST_UNCHECKED);
        SetDlgItemTextW(mainWindow, CTL_HANDOVER_TEXT, L"");
    }
    s.Dialogs.ResetIdle();
}

platform::Outcome ProcessHandedInPath(MainState& s, HWND mainWindow) {
    // A refusal passes straight out, with nothing cleared.
    if (platform::Outcome taken = TakeHandedInText(s, mainWindow); !taken.Ok()) return taken;
    platform::Outcome ended = ShowCryptProgressDialog(VisibleWindowOrZero(mainWindow), s.Run).Ended();
    // Cleared whatever the dialog ended with, so a failed run leaves no text behind.
    ClearHandedInRun(s, mainWindow);
    return ended;
}

platform::Outcome ProcessHandedInPathForDeletion(MainState& s, HWND mainWindow) {
    if (platform::Outcome taken = TakeHandedInText(s, mainWindow); !taken.Ok()) return taken;
    platform::Outcome ended = DeleteSelection(mainWindow, s.Run);
    ClearHandedInRun(s, mainWindow);
    return ended;
}
