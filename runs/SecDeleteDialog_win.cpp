#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Outcome.h"
#include "runs/RunTexts.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "runs/RunDecisions.h"
#include "runs/RunSessionWin.h"
#include "runs/SecDeleteIds.h"
#include "runs/SecDeleteWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "ui/ModalDialogWin.h"

namespace {

void PostClose(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A drive, a folder, or files that all share one extension show the shell's icon.
bool SharedShellIcon(const cMvtScanObjectData& o) {
    const std::int32_t first = o.P_LBOUND();
    const std::int32_t type = o.GETTYPE(first);
    if (type == 2 || type == 3) return true;
    const std::wstring ext = LowerPath(ExtensionOf(o.GETPATH(first)));
    for (std::int32_t i = first; i <= o.P_UBOUND(); ++i)
        if (o.GETTYPE(i) != 1 || LowerPath(ExtensionOf(o.GETPATH(i))) != ext) return false;
    return true;
}

// The dialog's state behind DWLP_USER: the session it deletes and its stage.
// While the deletion runs its guard holds in the form whose close asks to
// cancel.
class SecDeleteDialog final : public SuiteDialog {
  public:
    SecDeleteDialog(RunSession& session, bool freeSpaceAtOnce)
        : SuiteDialog(session.dialogs, Options{.ownDrive = session.bound.programDrive, .faultTold = true}), s_(session),
          c_(session.dialogs), atOnce_(freeSpaceAtOnce) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    // While the deletion runs, a close asks whether to stop it.
    void OnClose(HWND dialog, CloseBy) override {
        if (AskClose(dialog)) EndWindow(dialog, 0);
    }
    void Aborted() override {
        run_.End();
        c_.StopRun();
    }
    bool MayEnd() const override { return !c_.RunInProgress; }
    bool WantsEnd() const override { return c_.CancelRequested != 0; }
    // Only ever raises the cancel: an unrelated event keeps one the user confirmed.
    void DriveRemoved() override { c_.CancelRequested = 1; }
    LPCWSTR BusyCursor() const override { return IDC_APPSTARTING; }
    // Esc is the close box's twin: during the run it asks to stop it too.
    bool PassesWhileBusy(UINT msg, WPARAM wp) const override {
        return msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED && c_.RunInProgress;
    }

    std::wstring T(int id) const { return s_.Text(id); }
    void Init(HWND dialog);
    void Confirm(HWND dialog, int button);
    bool AskClose(HWND dialog);

    RunSession& s_;
    DialogState& c_;
    DialogState::RunHold run_;  // while the deletion runs
    bool started_ = false;  // one deletion per dialog
    // The free-space wipe of the drive starts by itself, unasked: the user
    // has just said yes to it.
    bool atOnce_ = false;
    platform::UniqueIcon shellIcon_;  // kept until the dialog has gone
};

void SecDeleteDialog::Init(HWND dialog) {
    c_.IdleSeconds = 0;
    CenterWindow(dialog);
    SetWindowTextW(dialog, T(txt::kPermanentDeletion).c_str());
    SetDlgItemTextW(dialog, IDT_SEC_CYCLESLABEL, T(txt::kEraseCycles).c_str());
    SetDlgItemTextW(dialog, IDB_SEC_DELETE, T(txt::kDelete).c_str());
    SetDlgItemTextW(dialog, IDB_SEC_FREESPACE, T(txt::kOnlyFreeSpace).c_str());
    c_.CancelRequested = c_.EndRequested.load() ? 1 : 0;
    SendDlgItemMessageW(dialog, IDC_SEC_BAR, PBM_SETRANGE32, 0, 100);

    const cMvtScanObjectData& o = s_.objects;
    const std::int32_t first = o.P_LBOUND();
    if (o.GETTYPE(first) == 3) {
        ShowWindow(GetDlgItem(dialog, IDB_SEC_FREESPACE), SW_SHOW);
        std::wstring root = o.GETPATH(first);
        while (!root.empty() && root.back() == L'\\') root.pop_back();
        SetDlgItemTextW(dialog, IDT_SEC_PATH, (T(txt::kDrive) + L" " + root).c_str());
    } else {
        SetDlgItemTextW(dialog, IDT_SEC_PATH, s_.parameterText.c_str());
    }
    HICON own = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(905));
    if (own) SendDlgItemMessageW(dialog, IDI_SEC_ICON, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(own));
    if (SharedShellIcon(o)) {
        SHFILEINFOW info{};
        if (SHGetFileInfoW(o.GETPATH(first).c_str(), 0, &info, sizeof(info), SHGFI_ICON) && info.hIcon) {
            shellIcon_.reset(info.hIcon);
            SendDlgItemMessageW(dialog, IDI_SEC_ICON, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(info.hIcon));
            InvalidateRect(GetDlgItem(dialog, IDI_SEC_ICON), nullptr, TRUE);
            InvalidateRect(dialog, nullptr, TRUE);
        }
    }
    const std::wstring pass = T(txt::kPassSuffix);
    for (const wchar_t* n : {L"1", L"3", L"7"})
        SendDlgItemMessageW(dialog, IDC_SEC_CYCLES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((n + pass).c_str()));
    const int stored = s_.bound.settings ? s_.bound.settings->I_SAVEKILLMENUROUND() : 7;
    SendDlgItemMessageW(dialog, IDC_SEC_CYCLES, CB_SETCURSEL, stored == 1 ? 0 : stored == 3 ? 1 : 2, 0);
    if (atOnce_ && o.GETTYPE(first) == 3) {
        // Nothing here may start the deletion of the whole drive instead,
        // not even Enter on the default button.
        for (int id : {IDB_SEC_FREESPACE, IDB_SEC_DELETE}) {
            EnableWindow(GetDlgItem(dialog, id), FALSE);
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDB_SEC_FREESPACE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDB_SEC_FREESPACE)));
    } else {
        atOnce_ = false;
    }
}

void SecDeleteDialog::Confirm(HWND dialog, int button) {
    c_.ResetIdle();
    std::wstring item;
    const LRESULT sel = SendDlgItemMessageW(dialog, IDC_SEC_CYCLES, CB_GETCURSEL, 0, 0);
    const LRESULT length =
        sel >= 0 ? SendDlgItemMessageW(dialog, IDC_SEC_CYCLES, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) : CB_ERR;
    if (length > 0) {
        item.resize(static_cast<std::size_t>(length) + 1);
        const LRESULT got = SendDlgItemMessageW(dialog, IDC_SEC_CYCLES, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                                reinterpret_cast<LPARAM>(item.data()));
        item.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    const int passes = _wtoi(item.c_str());
    wchar_t shown[600] = {};
    GetDlgItemTextW(dialog, IDT_SEC_PATH, shown, 600);
    const std::wstring text = std::wstring(shown) + L"\r\r" +
                              T(button == IDB_SEC_DELETE ? txt::kSelectionWillBeWiped : txt::kFreeSpaceWillBeWiped);
    if (!(atOnce_ && button == IDB_SEC_FREESPACE)) {
        // Irreversible: Cancel is the default, so a stray Enter destroys nothing.
        const int answer =
            CenteredMessageBox(dialog, text, T(txt::kSecurityQuestion), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
        c_.ResetIdle();
        if (answer != IDOK) return;
    }
    for (int id : {IDC_SEC_CYCLES, IDB_SEC_FREESPACE, IDB_SEC_DELETE}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    for (int id : {IDB_SEC_FREESPACE, IDB_SEC_DELETE}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    started_ = true;
    {
        const BusyGuard::Hold running(Guard(), BusyGuard::Close::AsksCancel);
        SetCursor(LoadCursorW(nullptr, BusyCursor()));
        if (passes > 0 && s_.bound.settings) {
            s_.bound.settings->I_SAVEKILLMENUROUND(passes);
            // The passes are kept for next time only: the wipe goes on without them.
            if (s_.bound.iniFile) platform::Ignore(s_.bound.iniFile->WriteIniFile());
        }
        run_.Raise(c_);
        // The run has told every failure itself; the dialog closes however it ended.
        platform::Ignore(RunSecDelete(s_, dialog, button == IDB_SEC_FREESPACE ? 1 : 0, &run_));
        c_.ResetIdle();
        run_.End();
    }
    PostClose(dialog);
}

// true: the close goes ahead.
bool SecDeleteDialog::AskClose(HWND dialog) {
    c_.ResetIdle();
    if (!c_.RunInProgress) return true;
    run_.End();
    c_.CancelConfirmPending = true;
    const int answer =
        CenteredMessageBox(dialog, T(txt::kProcessStopped), T(txt::kPermanentDeletion), MB_OKCANCEL | MB_ICONWARNING);
    c_.CancelConfirmPending = false;
    c_.ResetIdle();
    run_.Raise(c_);
    if (answer == IDOK) c_.CancelRequested = 1;
    return false;
}

INT_PTR SecDeleteDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: Init(dialog); return TRUE;
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return FALSE;
            if (LOWORD(wp) == IDB_SEC_DELETE || LOWORD(wp) == IDB_SEC_FREESPACE) {
                if (!started_) Confirm(dialog, LOWORD(wp));
                return TRUE;
            }
            return FALSE;
        case WM_DEVICECHANGE: return TRUE;  // the pattern asked the end when it was our drive
        default: return FALSE;
    }
}

constexpr DLGPROC SecDeleteDialogProc = SuiteDialogProc<SecDeleteDialog>;

}  // namespace

DialogEnd ShowSecDeleteDialog(HWND owner, RunSession& session, bool freeSpaceAtOnce) {
    SecDeleteDialog d(session, freeSpaceAtOnce);
    return ShowSuiteDialog(owner, IDD_SECDELETE, d, SecDeleteDialogProc);
}

platform::Outcome DeleteSelection(HWND owner, RunSession& s, bool freeSpaceAtOnce) {
    const platform::Outcome scanned = RunScanParams(s, nullptr, 0, 0, s.parameterText, false, false, true);
    if (scanned.Ok()) return ShowSecDeleteDialog(owner, s, freeSpaceAtOnce).Ended();
    if (scanned.Is() == platform::Ending::Refused) {
        if (s.bound.texts) FillRefusalMessages(s.objects, s.drives, *s.bound.texts);
        // A refusal without a message, or a box that could not be made, leaves nothing more to say.
        platform::Ignore(ShowFirstRefusal(s, owner));
    } else if (s.bound.texts) {
        CenteredMessageBox(owner, s.bound.texts->GetText(txt::kUnexpectedError), L"Morvantide", MB_OK | MB_ICONERROR);
    }
    return scanned;
}

namespace {

// The serial number of the volume in the drive, once read; nothing more
// when the drive is not there (or a reader has no card in it). No system
// box asks to insert a disk meanwhile.
struct Volume {
    bool there = false;
    std::optional<std::uint32_t> serial;
};
Volume VolumeIn(const std::wstring& drive) {
    const std::wstring root = drive + L"\\";
    const UINT type = GetDriveTypeW(root.c_str());
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return {};
    DWORD old = 0;
    const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old) != FALSE;
    DWORD serial = 0;
    const bool there = GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) != FALSE;
    if (quiet) SetThreadErrorMode(old, nullptr);
    return there ? Volume{true, serial} : Volume{};
}

}  // namespace

void OfferUnwipedDriveWipes(HWND owner, RunSession& s) {
    if (!s.bound.settings) return;
    std::vector<std::wstring> asked;
    for (const UnwipedDrive& kept : s.bound.settings->UnwipedDrives()) {
        if (s.dialogs.EndRequested) return;
        const std::wstring& drive = kept.drive;
        if (std::find(asked.begin(), asked.end(), drive) != asked.end()) continue;
        asked.push_back(drive);
        // Another volume under the letter (sticks often reuse one) is not
        // the one that holds the readable sources: it is not asked about,
        // and the entry waits for its own volume.
        const Volume volume = VolumeIn(drive);
        if (!volume.there || !s.bound.settings->KeepsUnwipedVolume(drive, volume.serial)) continue;
        const std::wstring text = s.Text(txt::kDrive) + L" " + drive + L"\r\r" + s.Text(txt::kPlaintextLeftOnDrive) +
                                  L"\r\r" + s.Text(txt::kWipeFreeSpace) + L"?";
        const int answer = CenteredMessageBox(owner, text, L"Morvantide", MB_YESNO | MB_ICONWARNING);
        s.dialogs.ResetIdle();
        // No keeps the drive: the data may still be there, so the next start asks again.
        if (answer != IDYES) continue;
        s.SetParameterText(L"\"" + drive + L"\\\"", RunOrigin::Direct);
        // A wipe that did not succeed keeps the drive for the next start; the run has told why.
        platform::Ignore(DeleteSelection(owner, s, true));
        s.ClearSelection();
    }
}
