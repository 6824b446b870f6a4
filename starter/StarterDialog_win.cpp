// The starter's dialog: prepares on a worker while it shows "Please wait",
// then starts at once, shows a refusal, or offers the installation(s) with
// "start normally" and "encrypt the drive". The template is Starter.rc.
#include <windows.h>

#include "engine/PhrFile.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "settings/DialogHelpers.h"
#include "settings/IoErrors.h"
#include "starter/StarterIds.h"
#include "starter/StarterTexts.h"
#include "starter/StarterWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"

namespace {

using ctl::Show;
using ctl::Enable;
using ctl::SetText;

// The dialog's state: the conventions come from SuiteDialog, its own drive
// is the starter's; the preparation runs once the dialog is on screen.
class StarterDialog final : public SuiteDialog {
  public:
    explicit StarterDialog(StarterState& state)
        : SuiteDialog(state.dialogs, Options{.ownDrive = state.driveRoot}), s(state) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND dialog) override;
    void Ready(HWND dialog) override;
    INT_PTR CloseResult() const override { return kStarterNoStart; }

    std::wstring T(int id) const { return s.texts.GetText(id); }
    void Init(HWND dialog);
    void ShowChoice(HWND dialog);
    void ShowRefusal(HWND dialog);
    void Select(HWND dialog);
    void Allow(HWND dialog, starter::AllowedActions a);
    void Encrypt(HWND dialog) {
        s.parameters = starter::DriveParameter(s.driveRoot);
        EndWindow(dialog, kStarterStart);
    }

    StarterState& s;
    platform::Outcome prepared_ = platform::Outcome::Done();
    starter::AllowedActions allowed;
    platform::UniqueGdiObject<HFONT> listFont;
    platform::UniqueGdiObject<HFONT> headFont;
};

void StarterDialog::Allow(HWND dialog, starter::AllowedActions a) {
    allowed = a;
    Enable(dialog, IDB_STARTER_START, a.start);
    Enable(dialog, IDB_STARTER_ENCRYPT, a.encrypt);
}

void StarterDialog::Init(HWND dialog) {
    SetWindowTextW(dialog, starter::kCaption);
    SetWindowIcons(dialog, IDI_STARTER);
    instance::MarkInstanceWindow(dialog, instance::kStarterInstanceMarker, instance::kStarterMutexName,
                                 CTL_INSTANCE_NAME);
    Show(dialog, CTL_INSTANCE_NAME, false);
    const int height = -MulDiv(10, GetDeviceCaps(platform::ScopedWindowDC(dialog).get(), LOGPIXELSY), 72);
    listFont.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
    if (listFont) {
        for (int id : {IDT_STARTER_FOLDER, IDC_STARTER_LIST})
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(listFont.get()), FALSE);
    }
    SetText(dialog, IDT_STARTER_HEAD, T(stxt::kPleaseWait));
    StartAfterShow(dialog);
}

void StarterDialog::Started(HWND) { prepared_ = RunPreparingThread(s, Guard()); }

void StarterDialog::Ready(HWND dialog) {
    // The own drive went meanwhile: the end closes the dialog, nothing starts.
    if (Dialogs().EndRequested) return;
    if (!prepared_.Ok()) {
        SetText(dialog, IDT_STARTER_HEAD, T(stxt::kCannotStart));
        SetText(dialog, IDT_STARTER_FOLDER, StarterMessage(s.texts, prepared_, StarterToldOn::Dialog));
        Show(dialog, IDC_STARTER_LIST, false);
        Show(dialog, IDT_STARTER_FOLDER, true);
        Enable(dialog, IDT_STARTER_FOLDER, true);
        ShowRefusal(dialog);
        return;
    }
    if (s.startNow) {
        EndWindow(dialog, kStarterStart);
        return;
    }
    ShowChoice(dialog);
}

// Only the close box and Esc lead out of a refusal: disabled buttons
// without a label would look like live ones. The reason is a sentence,
// not a folder: it takes the dialog's font under a bold heading, and the
// buttons' place too, since a failed start adds a folder, which may run
// over several lines, and the system's error under it.
void StarterDialog::ShowRefusal(HWND dialog) {
    for (int id : {IDB_STARTER_ENCRYPT, IDB_STARTER_START}) Show(dialog, id, false);
    HWND reason = GetDlgItem(dialog, IDT_STARTER_FOLDER);
    RECT label{}, buttons{};
    GetWindowRect(reason, &label);
    GetWindowRect(GetDlgItem(dialog, IDB_STARTER_START), &buttons);
    SetWindowPos(reason, nullptr, 0, 0, label.right - label.left, buttons.bottom - label.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    SendDlgItemMessageW(dialog, IDT_STARTER_FOLDER, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    headFont.reset(CreateBoldFont(font));
    if (headFont)
        SendDlgItemMessageW(dialog, IDT_STARTER_HEAD, WM_SETFONT, reinterpret_cast<WPARAM>(headFont.get()), TRUE);
}

void StarterDialog::ShowChoice(HWND dialog) {
    const bool share = s.driveRoot.rfind(L"\\\\", 0) == 0;
    SetText(dialog, IDB_STARTER_ENCRYPT,
            FillPlaceholders(T(share ? stxt::kEncryptShare : stxt::kEncryptDrive), s.driveRoot));
    SetText(dialog, IDB_STARTER_START, T(stxt::kStartNormally));
    if (s.installations.size() == 1) {
        SetText(dialog, IDT_STARTER_HEAD, T(stxt::kUsedInstallation));
        SetText(dialog, IDT_STARTER_FOLDER, s.installations[0]);
        Show(dialog, IDC_STARTER_LIST, false);
        Show(dialog, IDT_STARTER_FOLDER, true);
        Enable(dialog, IDT_STARTER_FOLDER, true);
        Allow(dialog, starter::ActionsFor(s.startMode, s.parameters.empty(), false));
        return;
    }
    // Several: nothing is allowed until one is chosen, and the choice is
    // what enables the list.
    SetText(dialog, IDT_STARTER_HEAD, T(stxt::kSelectInstallation));
    FillInstallationList(s, dialog, IDC_STARTER_LIST);
    Show(dialog, IDT_STARTER_FOLDER, false);
    Show(dialog, IDC_STARTER_LIST, true);
    Enable(dialog, IDC_STARTER_LIST, true);
    Allow(dialog, {});
    SetFocus(GetDlgItem(dialog, IDC_STARTER_LIST));
}

// The sorted list's order is not the search order: the choice is found by
// the text it shows.
void StarterDialog::Select(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_STARTER_LIST);
    const LRESULT i = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return;
    const LRESULT len = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len == LB_ERR) return;
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    const auto folder = starter::InstallationByText(s.installations, text);
    if (!folder) return;

    // The chosen installation's settings file may lie on a slow stick.
    const BusyGuard::Hold busy(Guard());
    s.installationFolder = *folder + L'\\';
    const std::wstring data = InstallationDataFolder(s, *folder);
    const bool missing = starter::DataFilesMissing(WindowsDisk(), data);
    s.startMode = missing ? 0 : starter::NormalStartMode(StoredStarterMode(s, data + L"mvt.ini").value_or(0));
    Allow(dialog, starter::ActionsFor(s.startMode, s.parameters.empty(), missing));
}

INT_PTR StarterDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: Init(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDC_STARTER_LIST:
                    if (HIWORD(wp) == LBN_SELCHANGE) Select(dialog);
                    if (HIWORD(wp) == LBN_DBLCLK &&
                        SendDlgItemMessageW(dialog, IDC_STARTER_LIST, LB_GETCURSEL, 0, 0) != LB_ERR) {
                        switch (starter::DoubleClickAction(allowed)) {
                            case starter::DoubleClick::Start: EndWindow(dialog, kStarterStart); break;
                            case starter::DoubleClick::Encrypt: Encrypt(dialog); break;
                            case starter::DoubleClick::Nothing: break;
                        }
                    }
                    break;
                case IDB_STARTER_START:
                    if (allowed.start) EndWindow(dialog, kStarterStart);
                    break;
                case IDB_STARTER_ENCRYPT:
                    if (allowed.encrypt) Encrypt(dialog);
                    break;
            }
            return TRUE;
    }
    return FALSE;
}

constexpr DLGPROC StarterDialogProc = SuiteDialogProc<StarterDialog>;

}  // namespace

platform::Outcome RunPreparingThread(StarterState& s, BusyGuard& guard) {
    platform::Outcome prepared = platform::Outcome::Done();
    const platform::Outcome ran = guard.Run([&] { prepared = s.prepare ? s.prepare(s) : PrepareStart(s); });
    // A preparation that did not run to its end is a failed start, never
    // taken for "nothing to refuse".
    if (!ran.Ok()) return platform::Outcome::Failed(stxt::kStartFailed, ran.System());
    return prepared;
}

std::wstring StarterMessage(const C_LANGUAGE& texts, const platform::Outcome& ended, StarterToldOn on) {
    if (ended.Ok() || ended.Is() == platform::Ending::Cancelled) return {};
    std::wstring text = texts.GetText(ended.Shown());
    if (text.empty()) return text;  // a step that shows nothing
    const wchar_t* const br = on == StarterToldOn::Dialog ? L"\r\n" : L"\r";
    if (!ended.Path().empty()) text += std::wstring(br) + br + ended.Path();
    // The starter's table has no words for it: the error's text, the same
    // in every language, on a line of its own.
    if (ended.System().code != 0)
        text += std::wstring(br) + (ended.Path().empty() ? br : L"") +
                IoErrorText(phrfile::FileErrorNumber(ended.System().code));
    return text;
}

void FillInstallationList(const StarterState& s, HWND dialog, int id) {
    for (const std::wstring& folder : s.installations)
        SendDlgItemMessageW(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
}

DialogEnd ShowStarterDialog(StarterState& s) {
    StarterDialog dialog(s);
    return ShowSuiteDialog(nullptr, IDD_STARTER, dialog, StarterDialogProc);
}
