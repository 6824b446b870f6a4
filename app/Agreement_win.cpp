#include <windows.h>

#include "app/AgreementIds.h"
#include "app/AgreementWin.h"
#include "app/MainProgram.h"
#include "app/MainStateWin.h"
#include "app/MainTexts.h"
#include "engine/CheckSum.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"

namespace {

// The program's icon at its slot's size, from the module of the template.
HICON SetProgramIcon(HWND dialog, int id) {
    return SetSlotIcon(dialog, id, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), 500);
}

class AgreementViewer final : public SuiteDialog {
  public:
    AgreementViewer(MainProgram& p, const MainResources& r) : SuiteDialog(p.State.Dialogs), program_(p), resources_(r) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    INT_PTR CloseResult() const override { return 0; }  // not agreed

    MainProgram& program_;
    const MainResources& resources_;
    platform::UniqueIcon icon_;
};

INT_PTR AgreementViewer::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    const C_LANGUAGE& texts = program_.Objects.Texts;
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            if (program_.Objects.Settings.I_WINTOPMOST() == 1)
                SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            CenterWindow(dialog);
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
            if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            break;
    }
    return result;
}

class AboutBox final : public SuiteDialog {
  public:
    AboutBox(MainProgram& p, const MainResources& r, const CheckValue& programCheck)
        : SuiteDialog(p.State.Dialogs), program_(p), resources_(r), programCheck_(programCheck) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    INT_PTR CloseResult() const override { return 0; }
    void ToggleDetails(HWND dialog);
    std::wstring T(int id) const { return program_.Objects.Texts.GetText(id); }

    MainProgram& program_;
    const MainResources& resources_;
    CheckValue programCheck_;
    bool detailsShown_ = false;
    platform::UniqueIcon icon_;
};

constexpr int kDetailIds[] = {IDT_ABOUT_VERSIONLABEL, IDT_ABOUT_PADLABEL, IDT_ABOUT_PROGRAMLABEL,
                              IDE_ABOUT_VERSION,      IDE_ABOUT_PAD,      IDE_ABOUT_PROGRAM};

void AboutBox::ToggleDetails(HWND dialog) {
    const MainState& s = program_.State;
    const C_LANGUAGE& texts = program_.Objects.Texts;
    program_.State.Dialogs.ResetIdle();
    detailsShown_ = !detailsShown_;
    if (detailsShown_) {
        // The figures of this moment: they are read again at every opening.
        SetDlgItemTextW(dialog, IDB_ABOUT_DETAILS, L"<<");
        for (int id : {IDE_ABOUT_VERSION, IDE_ABOUT_PAD, IDE_ABOUT_PROGRAM})
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(resources_.FixedFont.get()), FALSE);
        SetDlgItemTextW(dialog, IDT_ABOUT_VERSIONLABEL, T(txt::kVersionInformation).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_VERSION, VersionFigures(s).c_str());
        SetDlgItemTextW(dialog, IDT_ABOUT_PADLABEL, PadCaption(texts, s.PadCheckValue).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_PAD, PadFingerprintText(s.PadCheckValue.data()).c_str());
        SetDlgItemTextW(dialog, IDT_ABOUT_PROGRAMLABEL,
                        ProgramWithCaption(texts, program_.Objects.PhraseFile.GetActiveSlot()).c_str());
        SetDlgItemTextW(dialog, IDE_ABOUT_PROGRAM, PadFingerprintText(programCheck_.data()).c_str());
    } else {
        SetDlgItemTextW(dialog, IDB_ABOUT_DETAILS, L">>");
        SetDlgItemTextW(dialog, IDT_ABOUT_ENGINE, EngineLine(texts, s.KeyLengthText).c_str());
    }
    for (int id : kDetailIds) ShowWindow(GetDlgItem(dialog, id), detailsShown_ ? SW_SHOW : SW_HIDE);
}

INT_PTR AboutBox::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    const C_LANGUAGE& texts = program_.Objects.Texts;
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            detailsShown_ = false;
            CenterWindow(dialog);
            icon_.reset(SetProgramIcon(dialog, IDI_ABOUT_ICON));
            SetWindowTextW(dialog, T(txt::kAboutTitle).c_str());
            SetDlgItemTextW(dialog, IDT_ABOUT_TITLE, AboutTitleLine(texts).c_str());
            SetDlgItemTextW(dialog, IDT_ABOUT_ENGINE, EngineLine(texts, program_.State.KeyLengthText).c_str());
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

INT_PTR ShowLicenseAgreement(HWND owner, MainProgram& program, const MainResources& resources) {
    AgreementViewer state(program, resources);
    return ShowSuiteDialog(owner, IDD_AGREEMENT, state, LicenseAgreementProc);
}

INT_PTR ShowAboutDialog(HWND owner, MainProgram& program, const MainResources& resources,
                        const CheckValue& programCheck) {
    AboutBox state(program, resources, programCheck);
    return ShowSuiteDialog(owner, IDD_ABOUT, state, AboutDialogProc);
}
