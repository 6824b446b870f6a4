/*
 * Shows two modal dialogs on top of SuiteDialog: a read-only licence viewer and an about box. Each
 * Show function builds the dialog's state on its stack, runs it with ShowSuiteDialog and returns
 * the run's ending. Both take their texts from the current language and put the program's icon
 * into their icon control, holding it in a UniqueIcon while the dialog lives. The about box opens
 * with its details hidden; its details button toggles six controls, filling the figures from
 * AboutBoxData each time they are shown and restoring the engine line when they are hidden.
 */
#include <windows.h>

#include "app/AgreementIds.h"
#include "app/AgreementWin.h"
#include "app/MainTexts.h"
#include "engine/CheckSum.h"
#include "platform/UniqueHandleWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "settings/Language.h"

namespace {

// The program's icon at its slot's size, from the module of the template.
HICON SetProgramIcon(HWND dialog, int id) {
    // The icon comes from the module the dialog was created from, read through GWLP_HINSTANCE.
    return SetSlotIcon(dialog, id, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), 500);
}

class AgreementViewer final : public SuiteDialog {
  public:
    AgreementViewer(const AgreementViewerData& data, const InfoDialogServices& services)
        : SuiteDialog(services.dialogs), data_(data), x_(services) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    INT_PTR CloseResult() const override { return 0; }  // not agreed

    const AgreementViewerData& data_;
    const InfoDialogServices& x_;
    platform::UniqueIcon icon_;
};

INT_PTR AgreementViewer::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    const C_LANGUAGE& texts = x_.texts;
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // Follows the settings: the viewer stays above other windows without taking the
            // activation.
            if (data_.topmost)
                SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            CenterWindow(dialog);
            // The returned icon is held by icon_ so it is destroyed with the dialog.
            icon_.reset(SetProgramIcon(dialog, IDI_AGREE_ICON));
            SetWindowTextW(dialog, texts.GetText(txt::kLicenseTitle).c_str());
            SetDlgItemTextW(dialog, IDE_AGREE_TEXT, texts.LicenseAgreementText().c_str());
            SetDlgItemTextW(dialog, IDT_AGREE_PROMPT, texts.GetText(txt::kReadLicense).c_str());
            SetFocus(GetDlgItem(dialog, IDE_AGREE_TEXT));
            // The edit would select all of its text when it gets the focus.
            SendDlgItemMessageW(dialog, IDE_AGREE_TEXT, EM_SETSEL, 0, 0);
            result = FALSE;
            break;
        case WM_CTLCOLORSTATIC:
            // The read-only text reads on white, as a page does.
            if (reinterpret_cast<HWND>(lp) == GetDlgItem(dialog, IDE_AGREE_TEXT)) {
                SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
                return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
            }
            break;
        case WM_COMMAND:
            // Only OK ends the viewer with 1; any other close gives CloseResult's 0.
            if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDOK) {
                EndWindow(dialog, 1);
                return TRUE;
            }
            break;
    }
    return result;
}

class AboutBox final : public SuiteDialog {
  public:
    AboutBox(const AboutBoxData& data, const InfoDialogServices& services)
        : SuiteDialog(services.dialogs), data_(data), x_(services) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    INT_PTR CloseResult() const override { return 0; }
    void ToggleDetails(HWND dialog);
    std::wstring T(int id) const { return x_.texts.GetText(id); }

    const AboutBoxData& data_;
    const InfoDialogServices& x_;
    bool detailsShown_ = false;
    platform::UniqueIcon icon_;
};

// Labels and their edits, shown or hidden together by ToggleDetails.
constexpr int kDetailIds[] = {IDT_ABOUT_VERSIONLABEL, IDT_ABOUT_PADLABEL, IDT_ABOUT_PROGRAMLABEL,
                              IDE_ABOUT_VERSION,      IDE_ABOUT_PAD,      IDE_ABOUT_PROGRAM};

// Each click counts as activity for the idle time. Showing sets the fixed font on the three figure
// edits and fills all six controls; hiding restores the engine line.
void AboutBox::ToggleDetails(HWND dialog) {
    const C_LANGUAGE& texts = x_.texts;
    x_.dialogs.ResetIdle();
    detailsShown_ = !detailsShown_;
    if (detailsShown_) {
        SetDlgItemTextW(dialog, IDB_ABOUT_DETAILS, L"<<");
        // The figure edits get the fixed font each time the details are shown.
        for (int id : {IDE_ABOUT_VERSION, IDE_ABOUT_PAD, IDE_ABOUT_PROGRAM})
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(x_.fixedFont), FALSE);
        SetDlgItemTextW(dialog, IDT_ABOUT_VERSIONLABEL, T(txt::kVersionInformation).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_VERSION, data_.versionFigures.c_str());
        SetDlgItemTextW(dialog, IDT_ABOUT_PADLABEL, PadCaption(texts, data_.padCheck).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_PAD, PadFingerprintText(data_.padCheck.data()).c_str());
        SetDlgItemTextW(dialog, IDT_ABOUT_PROGRAMLABEL, ProgramWithCaption(texts, data_.activeChannel).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_PROGRAM, PadFingerprintText(data_.programCheck.data()).c_str());
    } else {
        SetDlgItemTextW(dialog, IDB_ABOUT_DETAILS, L">>");
        SetDlgItemTextW(dialog, IDT_ABOUT_ENGINE, EngineLine(texts, data_.keyLengthText).c_str());
    }
    // Visibility follows detailsShown_ after the texts are in place.
    for (int id : kDetailIds) ShowWindow(GetDlgItem(dialog, id), detailsShown_ ? SW_SHOW : SW_HIDE);
}

INT_PTR AboutBox::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    const C_LANGUAGE& texts = x_.texts;
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // Details always start hidden, so the first click shows them.
            detailsShown_ = false;
            CenterWindow(dialog);
            icon_.reset(SetProgramIcon(dialog, IDI_ABOUT_ICON));
            SetWindowTextW(dialog, T(txt::kAboutTitle).c_str());
            SetDlgItemTextW(dialog, IDT_ABOUT_TITLE, AboutTitleLine(texts).c_str());
            SetDlgItemTextW(dialog, IDT_ABOUT_ENGINE, EngineLine(texts, data_.keyLengthText).c_str());
            // TRUE leaves the focus to the dialog manager.
            result = TRUE;
            break;
        case WM_COMMAND:
            if (LOWORD(wp) == IDB_ABOUT_DETAILS && HIWORD(wp) == BN_CLICKED) {
                ToggleDetails(dialog);
                return TRUE;
            }
            break;
    }
    return result;
}

constexpr DLGPROC LicenseAgreementProc = SuiteDialogProc<AgreementViewer>;
constexpr DLGPROC AboutDialogProc = SuiteDialogProc<AboutBox>;

}  // namespace

platform::Outcome ShowLicenseAgreement(HWND owner, const AgreementViewerData& data,
                                       const InfoDialogServices& services) {
    AgreementViewer state(data, services);
    // The int the dialog ended with is not returned; only how it ended is.
    return ShowSuiteDialog(owner, IDD_AGREEMENT, state, LicenseAgreementProc).Ended();
}

platform::Outcome ShowAboutDialog(HWND owner, const AboutBoxData& data, const InfoDialogServices& services) {
    AboutBox state(data, services);
    return ShowSuiteDialog(owner, IDD_ABOUT, state, AboutDialogProc).Ended();
}
