// The starter's dialog: prepares on a worker while it shows "Please wait",
// then starts at once, shows a refusal, or offers the installation(s) with
// "start normally" and "encrypt the drive". The template is Starter.rc.
#include <windows.h>
#include <dbt.h>

#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "platform/WorkerThread.h"
#include "settings/DialogHelpers.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "starter/StarterIds.h"
#include "starter/StarterTexts.h"
#include "starter/StarterWin.h"

namespace {

constexpr UINT WMAPP_PREPARE = WM_APP;
constexpr WPARAM kPrepareW = 1;
constexpr LPARAM kPrepareL = 2;

struct StarterDialog {
    explicit StarterDialog(StarterState& state) : s(state) {}
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
    void Aborted() {}

    StarterState& s;
    starter::AllowedActions allowed;
    platform::UniqueGdiObject<HFONT> listFont;
    bool busy = false;
    bool driveRemoved = false;

    std::wstring T(int id) const { return s.texts.GetText(id); }
    void Prepare(HWND dialog);
    void ShowChoice(HWND dialog);
    void Select(HWND dialog);
    void Allow(HWND dialog, starter::AllowedActions a);
    void Encrypt(HWND dialog) {
        s.parameters = starter::DriveParameter(s.driveRoot);
        EndDialog(dialog, kStarterStart);
    }
};

void Show(HWND dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable); }
void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

void StarterDialog::Allow(HWND dialog, starter::AllowedActions a) {
    allowed = a;
    Enable(dialog, IDB_STARTER_START, a.start);
    Enable(dialog, IDB_STARTER_ENCRYPT, a.encrypt);
}

void StarterDialog::Prepare(HWND dialog) {
    busy = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetText(dialog, IDT_STARTER_HEAD, T(stxt::kPleaseWait));
    for (int id : {IDB_STARTER_ENCRYPT, IDB_STARTER_START, IDC_STARTER_LIST, IDT_STARTER_FOLDER}) Enable(dialog, id, false);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    int refusal = 0;
    const platform::WorkerOutcome outcome = platform::RunWorkerAndPump([&] { refusal = PrepareStart(s); });

    busy = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    if (driveRemoved) {
        EndDialog(dialog, kStarterNoStart);
        return;
    }
    // A preparation that did not run to its end is a failed start, never
    // taken for "nothing to refuse".
    const int detail = outcome.Finished() ? refusal : stxt::kStartFailed;
    if (detail != 0) {
        SetText(dialog, IDT_STARTER_HEAD, T(stxt::kCannotStart));
        SetText(dialog, IDT_STARTER_FOLDER, T(detail));
        Show(dialog, IDC_STARTER_LIST, false);
        Show(dialog, IDT_STARTER_FOLDER, true);
        Enable(dialog, IDT_STARTER_FOLDER, true);
        return;
    }
    if (s.startNow) {
        EndDialog(dialog, kStarterStart);
        return;
    }
    ShowChoice(dialog);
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
    HWND list = GetDlgItem(dialog, IDC_STARTER_LIST);
    for (const std::wstring& folder : s.installations)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    Show(dialog, IDT_STARTER_FOLDER, false);
    Show(dialog, IDC_STARTER_LIST, true);
    Enable(dialog, IDC_STARTER_LIST, true);
    Allow(dialog, {});
    SetFocus(list);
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

    busy = true;
    s.installationFolder = *folder + L'\\';
    const bool missing = starter::DataFilesMissing(WindowsDisk(), s.installationFolder);
    s.startMode = missing ? 0 : starter::NormalStartMode(ReadStarterMode(s, s.installationFolder + L"mvt.ini"));
    Allow(dialog, starter::ActionsFor(s.startMode, s.parameters.empty(), missing));
    busy = false;
}

INT_PTR StarterDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowTextW(dialog, starter::kCaption);
            HINSTANCE module = GetModuleHandleW(nullptr);
            HICON big = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_STARTER), IMAGE_ICON, 0, 0,
                                                      LR_DEFAULTSIZE | LR_SHARED));
            HICON small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_STARTER), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                        LR_SHARED));
            SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
            SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
            instance::MarkInstanceWindow(dialog, instance::kStarterInstanceMarker, instance::kStarterMutexName,
                                         CTL_INSTANCE_NAME);
            Show(dialog, CTL_INSTANCE_NAME, false);
            const int height = -MulDiv(10, GetDeviceCaps(platform::ScopedWindowDC(dialog).get(), LOGPIXELSY), 72);
            listFont.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_SWISS, L"Arial"));
            if (listFont) {
                for (int id : {IDT_STARTER_FOLDER, IDC_STARTER_LIST})
                    SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(listFont.get()), FALSE);
            }
            PostMessageW(dialog, WMAPP_PREPARE, kPrepareW, kPrepareL);
            return TRUE;
        }
        case WMAPP_PREPARE:
            if (wp == kPrepareW && lp == kPrepareL) Prepare(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDC_STARTER_LIST:
                    if (busy) break;
                    if (HIWORD(wp) == LBN_SELCHANGE) Select(dialog);
                    if (HIWORD(wp) == LBN_DBLCLK && SendDlgItemMessageW(dialog, IDC_STARTER_LIST, LB_GETCURSEL, 0, 0) != LB_ERR) {
                        switch (starter::DoubleClickAction(allowed)) {
                            case starter::DoubleClick::Start: EndDialog(dialog, kStarterStart); break;
                            case starter::DoubleClick::Encrypt: Encrypt(dialog); break;
                            case starter::DoubleClick::Nothing: break;
                        }
                    }
                    break;
                case IDB_STARTER_START:
                    if (!busy && allowed.start) EndDialog(dialog, kStarterStart);
                    break;
                case IDB_STARTER_ENCRYPT:
                    if (!busy && allowed.encrypt) Encrypt(dialog);
                    break;
                case IDCANCEL:
                    if (!busy) EndDialog(dialog, kStarterNoStart);
                    break;
            }
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_CLOSE) {
                if (!busy) EndDialog(dialog, kStarterNoStart);
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            break;
        case WM_DEVICECHANGE:
            if (!driveRemoved && IsOwnDriveRemoved(wp, lp, s.driveRoot)) {
                driveRemoved = true;
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_SETCURSOR:
            if (busy) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

INT_PTR ShowStarterDialog(StarterState& s) {
    StarterDialog dialog(s);
    return ShowModalDialog(nullptr, IDD_STARTER, dialog);
}
