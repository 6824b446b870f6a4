/*
 * Runs the modal dialog that lists the eight channels A to H, stores a new passphrase's check
 * value in a free channel, and clears a used one. In list mode, a row selection runs
 * EvaluateSelection, which decides whether the New button creates or deletes. In entry mode, the
 * list is disabled and two fields take the passphrase twice. Program checks the two entries and
 * copies them into the shared passphrase buffer. It has the check thread compute the 8-byte check
 * value, wipes the buffer, and writes the value under a RunHold. A one-second timer counts idle
 * ticks and wipes the fields when FieldTimeout reports the limit.
 */
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>

#include <array>
#include <string>

#include "app/EngineEnds.h"
#include "app/MainTexts.h"
#include "ui/PassphraseEditWin.h"
#include "app/PassphraseManagerIds.h"
#include "app/PassphraseManagerWin.h"
#include "app/PhraseDialogs.h"
#include "engine/PhrFile.h"
#include "engine/PhraseThreads.h"
#include "engine/ScEngine.h"
#include "platform/Memory.h"
#include "settings/IniData.h"
#include "settings/Language.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "resources/version/Version.h"

namespace {

// Id of the one-second timer that runs only while entry mode is shown; EnterEntryMode starts it,
// and LeaveEntryMode, Program and WM_DESTROY kill it.
constexpr UINT_PTR kIdleTimer = 550;
constexpr int kIdleTicks = 32;  // the 34th tick without activity wipes the fields
// Pause between showing a changed row state and the next step, used twice after each store or
// clear.
constexpr int kStepMs = 250;
// How long both field labels read "* TIMEOUT *" before their normal texts come back.
constexpr int kTimeoutShowMs = 700;

// ShowMode shows one of these two sets and hides the other, so list mode and entry mode share the
// dialog's space.
constexpr int kListModeControls[] = {IDT_MGR_CHOOSE, IDT_MGR_STATUS, IDB_MGR_NEW, IDB_MGR_CLOSE};
constexpr int kEntryModeControls[] = {IDT_MGR_ENTER, IDE_MGR_PHRASE, IDT_MGR_CONFIRM, IDE_MGR_CONFIRM,
                                      IDB_MGR_OK,    IDB_MGR_SHOW,   IDB_MGR_BACK};

class ManagerDialog final : public SuiteDialog {
  public:
    // The edit host's paste item and its activity callback must be set here, before Init
    // subclasses the two fields with edit_. Any typing or paste in a field then reports activity
    // to timeout_.
    explicit ManagerDialog(const PassphraseManagerServices& services)
        : SuiteDialog(services.dialogs), phrases_(services.phraseFile), engine_(services.engine),
          passphrase_(services.passphrase), settings_(services.settings), texts_(services.texts),
          dialogs_(services.dialogs), help_(services.help), timeout_(services.dialogs, kIdleTicks) {
        edit_.pasteItem = PasteItemText(texts_);
        edit_.userAction = [this] { timeout_.Action(); };
    }
    // Read by ShowPassphraseManager after the window has ended; only a successful Program sets
    // channelsChanged.
    PassphraseManagerResult result;

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    // A dialog that ends abnormally still leaves the shared passphrase buffer wiped.
    void Aborted() override { WipePassphrase(passphrase_); }
    // Ending is refused while dialogs_.RunInProgress is set.
    bool MayEnd() const override { return !dialogs_.RunInProgress; }

    std::wstring T(int id) const { return texts_.GetText(id); }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    HWND List() const { return Item(IDC_MGR_CHANNELS); }
    // The same length is the edit limit set in Init and the length each field wipe uses.
    int MaxLength() const { return settings_.I_PHRASEMAXLEN(); }
    int Box(const std::wstring& text, const std::wstring& caption, UINT style) {
        return CenteredMessageBox(dialog_, text, caption, style);
    }

    void Init();
    void FillChannelList();
    void SetRowState(int letter, int textId);
    void EvaluateSelection();
    void ShowMode(bool entry);
    void EnterEntryMode();
    void LeaveEntryMode();
    void ClearEntry();
    void SetMasked(bool masked);
    void Program();
    void Delete();
    void IdleTick();

    C_MVT_PHRFILE& phrases_;
    C_MVT_SC_ENGINE& engine_;
    std::wstring& passphrase_;
    const C_MVT_INI_DATA& settings_;
    const C_LANGUAGE& texts_;
    DialogState& dialogs_;
    const cHtmlHelp* help_;  // the program's help, for the tips
    PassphraseEditHost edit_;
    FieldTimeout timeout_;
    HWND dialog_ = nullptr;
    // Set by EvaluateSelection for a used channel, so the New button runs Delete instead of
    // opening entry mode; LeaveEntryMode clears it.
    bool deleteMode_ = false;
    bool entryMode_ = false;
    bool shown_ = false;  // the fields show their text in clear ("***" on the toggle)
    // Holds the letter code itself ('A' to 'H'), not the row index.
    int letter_ = 0;      // the selected channel, 0 for none
};

void ManagerDialog::Init() {
    // Restarts the idle counter kept in the shared dialog state when the dialog opens.
    dialogs_.IdleSeconds = 0;
    SetWindowTextW(dialog_, T(txt::kManagePassphrases).c_str());
    SetDlgItemTextW(dialog_, IDT_MGR_CHOOSE, T(txt::kChooseEntryFirst).c_str());
    SetDlgItemTextW(dialog_, IDB_MGR_NEW, T(txt::kNew).c_str());
    SetDlgItemTextW(dialog_, IDB_MGR_CLOSE, T(txt::kClose).c_str());
    SetDlgItemTextW(dialog_, IDT_MGR_ENTER, T(txt::kEnterPassphrase).c_str());
    SetDlgItemTextW(dialog_, IDT_MGR_CONFIRM, T(txt::kConfirmPassphrase).c_str());
    SetDlgItemTextW(dialog_, IDB_MGR_OK, T(txt::kOk).c_str());
    SetDlgItemTextW(dialog_, IDB_MGR_BACK, T(txt::kBack).c_str());
    // Both fields get the length limit (which later raises EN_MAXTEXT) and the shared subclass
    // that carries the paste item and activity callback.
    for (const int id : {IDE_MGR_PHRASE, IDE_MGR_CONFIRM}) {
        SendMessageW(Item(id), EM_SETLIMITTEXT, static_cast<WPARAM>(MaxLength()), 0);
        SubclassPassphraseEdit(Item(id), edit_);
    }
    // Fields start masked, and shown_ starts false to match.
    SetMasked(true);

    HWND list = List();
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    // Disabling the header stops clicks and drags on the column titles.
    EnableWindow(ListView_GetHeader(list), FALSE);
    const int titles[2] = {txt::kChannel, txt::kState};
    for (int c = 0; c < 2; ++c) {
        const std::wstring title = T(titles[c]);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        // Placeholder width; FillChannelList resizes both columns once the rows exist.
        col.cx = 60;
        col.pszText = const_cast<wchar_t*>(title.c_str());
        ListView_InsertColumn(list, c, &col);
    }
    FillChannelList();
    CenterWindow(dialog_);
    SetFocus(list);
}

void ManagerDialog::FillChannelList() {
    HWND list = List();
    ListView_DeleteAllItems(list);
    // Row index is letter - 'A', so channel 'C' is row 2; SetRowState and EvaluateSelection rely
    // on the same mapping.
    for (int letter = 'A'; letter <= 'H'; ++letter) {
        const ChannelRow row = ChannelRowText(texts_, phrases_, letter);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = letter - 'A';
        item.pszText = const_cast<wchar_t*>(row.channel.c_str());
        ListView_InsertItem(list, &item);
        ListView_SetItemText(list, letter - 'A', 1, const_cast<wchar_t*>(row.state.c_str()));
    }
    FitListColumn(list, 0);
    // Column 0 fits its text first, so the state column sizes against the width that remains.
    ListView_SetColumnWidth(list, 1, LVSCW_AUTOSIZE_USEHEADER);  // the last one fills the list
}

// Changes only the state column of one row, so a change shows before the full refill.
void ManagerDialog::SetRowState(int letter, int textId) {
    const std::wstring text = T(textId);
    ListView_SetItemText(List(), letter - 'A', 1, const_cast<wchar_t*>(text.c_str()));
}

void ManagerDialog::EvaluateSelection() {
    // ListView_GetNextItem gives -1 for no selection, so row becomes 0 then; otherwise it is
    // 1-based.
    const int row = ListView_GetNextItem(List(), -1, LVNI_SELECTED) + 1;
    if (row <= 0) {
        // No selection disables New but leaves deleteMode_ and the status text as they were.
        letter_ = 0;
        EnableWindow(Item(IDB_MGR_NEW), FALSE);
        return;
    }
    SetDlgItemTextW(dialog_, IDT_MGR_STATUS, L"");
    // With the 1-based row, 64 + row gives the letter code: row 1 gives 65 ('A'), row 3 gives 'C'.
    letter_ = row + 64;
    const ChannelChoice choice = ChooseChannel(phrases_, letter_);
    deleteMode_ = choice.deleteMode;
    SetDlgItemTextW(dialog_, IDB_MGR_NEW, T(choice.buttonText).c_str());
    EnableWindow(Item(IDB_MGR_NEW), choice.enabled);
    // Set after the status was cleared above; only the active used channel gives a message, and
    // its Delete stays disabled.
    if (choice.message) SetDlgItemTextW(dialog_, IDT_MGR_STATUS, T(choice.message).c_str());
}

void ManagerDialog::ShowMode(bool entry) {
    entryMode_ = entry;
    // The list is disabled in entry mode so the selected channel, and with it letter_, cannot
    // change under the entry.
    EnableWindow(List(), !entry);
    for (const int id : kListModeControls) ShowWindow(Item(id), entry ? SW_HIDE : SW_SHOW);
    for (const int id : kEntryModeControls) ShowWindow(Item(id), entry ? SW_SHOW : SW_HIDE);
}

void ManagerDialog::SetMasked(bool masked) {
    // shown_ is the inverse, so IDB_MGR_SHOW calling SetMasked(shown_) flips the state each time.
    shown_ = !masked;
    SetDlgItemTextW(dialog_, IDB_MGR_SHOW, masked ? T(txt::kAbcButton).c_str() : L"***");
    SetPassphraseFieldMasked(Item(IDE_MGR_PHRASE), masked);
    SetPassphraseFieldMasked(Item(IDE_MGR_CONFIRM), masked);
}

void ManagerDialog::EnterEntryMode() {
    // The idle count only runs in entry mode; IdleTick also returns early outside it.
    SetTimer(dialog_, kIdleTimer, 1000, nullptr);
    timeout_.Action();
    // OK stays disabled until the EN_CHANGE handler sees text in both fields.
    EnableWindow(Item(IDB_MGR_OK), FALSE);
    SetMasked(true);
    ShowMode(true);
    SetFocus(Item(IDE_MGR_PHRASE));
}

// Back to the list: the fields wiped, New waiting for a row.
void ManagerDialog::LeaveEntryMode() {
    KillTimer(dialog_, kIdleTimer);
    timeout_.Action();
    deleteMode_ = false;
    WipePassphraseField(Item(IDE_MGR_PHRASE), MaxLength());
    WipePassphraseField(Item(IDE_MGR_CONFIRM), MaxLength());
    SetMasked(true);
    ShowMode(false);
    // New stays disabled until the next EvaluateSelection re-enables it for the selected row.
    EnableWindow(Item(IDB_MGR_NEW), FALSE);
}

// Used after a refusal that wants the entry typed again; a mismatch does not call it, so both
// fields stay for correction.
void ManagerDialog::ClearEntry() {
    WipePassphraseField(Item(IDE_MGR_PHRASE), MaxLength());
    WipePassphraseField(Item(IDE_MGR_CONFIRM), MaxLength());
    SetMasked(true);
    SetFocus(Item(IDE_MGR_PHRASE));
}

// OK in entry mode: the two entries checked, the check value computed on
// the check thread and stored in the selected free channel.
void ManagerDialog::Program() {
    timeout_.Action();
    const int letter = letter_;
    // Nothing happens outside entry mode, with no channel, or for the active channel.
    if (!entryMode_ || letter == 0 || letter == phrases_.GetActiveSlot()) return;
    std::wstring first = ReadPassphraseField(Item(IDE_MGR_PHRASE));
    std::wstring second = ReadPassphraseField(Item(IDE_MGR_CONFIRM));
    const NewPhraseRefusal refusal = CheckNewPassphrase(first, second, settings_.I_PHRASEMINLEN());
    // The confirm copy is wiped at once; only a passing entry reaches the shared buffer, and the
    // local copy is wiped either way.
    WipePassphrase(second);
    if (refusal == NewPhraseRefusal::None) passphrase_ = first;
    WipePassphrase(first);
    switch (refusal) {
        case NewPhraseRefusal::Differ:
            Box(T(txt::kEntriesDoNotMatch), T(txt::kNote), MB_ICONINFORMATION);
            return;
        case NewPhraseRefusal::TooShort:
            ClearEntry();
            Box(CountMessage(texts_, txt::kPassphraseTooShort, settings_.I_PHRASEMINLEN()), T(txt::kNote),
                MB_ICONINFORMATION);
            // Activity is reported again once the box has closed.
            timeout_.Action();
            return;
        case NewPhraseRefusal::NonAnsi:
            ClearEntry();
            Box(T(txt::kUnicodeNotSupported), suite::kProduct, MB_ICONWARNING);
            timeout_.Action();
            return;
        case NewPhraseRefusal::None: break;
    }

    std::array<std::uint8_t, 8> check{};
    // The destructor secure-wipes the check value on every return path below, including the early
    // ones.
    struct Wipe {
        std::array<std::uint8_t, 8>& a;
        ~Wipe() { platform::SecureWipe(a.data(), a.size()); }
    } wipe{check};
    phraseCheck_class checker(engine_, passphrase_);
    checker.P_DLG(dialog_);
    checker.P_DLGVIEW(1);
    checker.P_HASH(check.data());
    checker.P_DELPHR(1);
    const platform::Outcome ran = Guard().Run([&] { checker.Run(); });
    const bool computed = engineends::PhraseStep(ran, checker.P_RESULT()).Ok();
    // The shared buffer is wiped whether or not the check value was computed.
    WipePassphrase(passphrase_);
    if (!computed) {
        Box(UnexpectedErrorIn(texts_, L"Pro.PhraseCheck"), T(txt::kProgramming), MB_ICONERROR);
        return;
    }
    // A nonzero holder is the letter of a channel already storing this same check value, so the
    // same passphrase is never stored twice.
    if (const int holder = phrases_.FindSlot(check.data()); holder != 0) {
        ClearEntry();
        Box(ChannelMessage(texts_, txt::kPassphraseAlreadyOnChannel, holder), T(txt::kProgramming),
            MB_ICONINFORMATION);
        timeout_.Action();
        return;
    }
    platform::Outcome stored = platform::Outcome::Failed();
    {
        // RunHold is held only for the duration of the write and released when this block ends.
        const DialogState::RunHold writing(dialogs_);
        stored = engineends::StoreSlot(phrases_, letter, check.data());
    }
    if (!stored.Ok()) {
        Box(PhraseFileFailure(texts_, txt::kChannelProgramFailed, letter, phrases_.GetPhraseFileName()),
            T(txt::kProgramming), MB_ICONERROR);
        return;
    }
    Guard().Pause(kStepMs);
    // The new state shows in the row before the list is rebuilt below.
    SetRowState(letter, txt::kOccupied);
    KillTimer(dialog_, kIdleTimer);
    Guard().Pause(kStepMs);
    LeaveEntryMode();
    // The refill drops the selection, so letter_ is reset to match.
    FillChannelList();
    letter_ = 0;
    SetFocus(List());
    // The status text is set last because EvaluateSelection would clear it.
    SetDlgItemTextW(dialog_, IDT_MGR_STATUS, ChannelMessage(texts_, txt::kChannelProgrammed, letter).c_str());
    result.channelsChanged = true;
}

void ManagerDialog::Delete() {
    timeout_.Action();
    const int letter = letter_;
    if (letter == 0 || letter == phrases_.GetActiveSlot()) return;
    // MB_DEFBUTTON2 makes Cancel the default, so Enter alone does not delete.
    const int answer = Box(ChannelMessage(texts_, txt::kChannelWillBeDeleted, letter), T(txt::kDelete),
                           MB_ICONWARNING | MB_OKCANCEL | MB_DEFBUTTON2);
    if (answer != IDOK) {
        SetFocus(List());
        // Re-evaluating restores the button state for the still-selected row.
        EvaluateSelection();
        return;
    }
    platform::Outcome cleared = platform::Outcome::Failed();
    {
        const DialogState::RunHold writing(dialogs_);
        cleared = engineends::ClearSlot(phrases_, letter);
    }
    if (!cleared.Ok()) {
        Box(PhraseFileFailure(texts_, txt::kChannelDeleteFailed, letter, phrases_.GetPhraseFileName()),
            T(txt::kDelete), MB_ICONERROR);
        return;
    }
    Guard().Pause(kStepMs);
    SetRowState(letter, txt::kFree);
    Guard().Pause(kStepMs);
    SetFocus(List());
    // The row is still selected and now free, so the button turns back to New; the status text
    // must follow because this call clears it.
    EvaluateSelection();
    SetDlgItemTextW(dialog_, IDT_MGR_STATUS, ChannelMessage(texts_, txt::kChannelDeleted, letter).c_str());
}

void ManagerDialog::IdleTick() {
    // Ticks do not count outside entry mode or while the guard is busy.
    if (!entryMode_ || Guard().Busy()) return;
    if (!timeout_.Tick()) return;
    HWND first = Item(IDE_MGR_PHRASE), second = Item(IDE_MGR_CONFIRM);
    // Empty fields are not flashed, but Wiped() below is still reported.
    if (GetWindowTextLengthW(first) > 0 || GetWindowTextLengthW(second) > 0) {
        WipePassphraseField(first, MaxLength());
        WipePassphraseField(second, MaxLength());
        SetDlgItemTextW(dialog_, IDT_MGR_ENTER, L"* TIMEOUT *");
        SetDlgItemTextW(dialog_, IDT_MGR_CONFIRM, L"* TIMEOUT *");
        // Pauses so the timeout text stays visible for 700 ms before the normal labels return.
        Guard().Pause(kTimeoutShowMs);
        SetDlgItemTextW(dialog_, IDT_MGR_ENTER, T(txt::kEnterPassphrase).c_str());
        SetDlgItemTextW(dialog_, IDT_MGR_CONFIRM, T(txt::kConfirmPassphrase).c_str());
        SetFocus(first);
    }
    timeout_.Wiped();
}

INT_PTR ManagerDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // dialog_ must be stored before Init, since Item and every helper use it.
            dialog_ = dialog;
            Init();
            // Returning FALSE keeps the focus that Init gave the list instead of the default
            // control.
            return FALSE;  // the list has the focus
        case WM_TIMER:
            if (wp == kIdleTimer) IdleTick();
            result = TRUE;
            break;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lp) == Item(IDT_MGR_STATUS)) {
                const auto dc = reinterpret_cast<HDC>(wp);
                // Only the status line gets blue text on the button-face brush; other statics keep
                // default colours.
                SetTextColor(dc, RGB(0, 0, 255));
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lp);
            // The idle counter is reset both before and after the help or tip is shown.
            dialogs_.ResetIdle();
            ShowHelpOrInfo(help_, texts_.IsKoreanLanguage(), dialog, ManagerHelpText(texts_, info->iCtrlId), -1, -1);
            dialogs_.ResetIdle();
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (h->idFrom == IDC_MGR_CHANNELS && h->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // LVN_ITEMCHANGED also arrives for focus and other state changes. The XOR keeps
                // only a flip of the selected bit, on either select or deselect.
                if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
                    dialogs_.ResetIdle();
                    if (!entryMode_) EvaluateSelection();
                }
            }
            break;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            const int code = HIWORD(wp);
            if ((id == IDE_MGR_PHRASE || id == IDE_MGR_CONFIRM) && code == EN_CHANGE) {
                timeout_.Action();
                // OK is enabled only while both fields hold text; an empty confirm field keeps it
                // disabled.
                EnableWindow(Item(IDB_MGR_OK), GetWindowTextLengthW(Item(IDE_MGR_PHRASE)) > 0 &&
                                                   GetWindowTextLengthW(Item(IDE_MGR_CONFIRM)) > 0);
                return TRUE;
            }
            // Raised when a field reaches the limit set in Init.
            if ((id == IDE_MGR_PHRASE || id == IDE_MGR_CONFIRM) && code == EN_MAXTEXT) {
                Box(CountMessage(texts_, txt::kPassphraseMaxLength, MaxLength()), T(txt::kPassphrases),
                    MB_ICONINFORMATION);
                return TRUE;
            }
            switch (id) {
                case IDB_MGR_NEW:
                    // Ignored while entering or with no channel selected; deleteMode_ then picks
                    // delete or entry.
                    if (entryMode_ || letter_ == 0) return TRUE;
                    if (deleteMode_) {
                        Delete();
                    } else {
                        EnterEntryMode();
                    }
                    return TRUE;
                case IDOK:
                    // Enter sends IDOK; it programs only in entry mode and only when the OK button
                    // itself is enabled.
                    if (!entryMode_ || !IsWindowEnabled(Item(IDB_MGR_OK))) return TRUE;
                    [[fallthrough]];
                case IDB_MGR_OK:
                    Program();
                    return TRUE;
                case IDB_MGR_SHOW:
                    timeout_.Action();
                    SetMasked(shown_);
                    // Focus returns to the first field when it is empty, otherwise to the confirm
                    // field.
                    SetFocus(Item(GetWindowTextLengthW(Item(IDE_MGR_PHRASE)) == 0 ? IDE_MGR_PHRASE : IDE_MGR_CONFIRM));
                    InvalidateRect(dialog, nullptr, TRUE);
                    return TRUE;
                case IDB_MGR_BACK:
                    if (!entryMode_) return TRUE;
                    WipePassphrase(passphrase_);
                    LeaveEntryMode();
                    SetFocus(List());
                    // LeaveEntryMode disabled New, and this call restores it for the selected row.
                    EvaluateSelection();
                    return TRUE;
                case IDB_MGR_CLOSE:
                    SendMessageW(dialog, WM_CLOSE, 0, 0);
                    return TRUE;
            }
            break;
        }
        case WM_DESTROY:
            KillTimer(dialog, kIdleTimer);
            timeout_.Closing();
            // The shared buffer and both fields are wiped however the window ends.
            WipePassphrase(passphrase_);
            WipePassphraseField(Item(IDE_MGR_PHRASE), MaxLength());
            WipePassphraseField(Item(IDE_MGR_CONFIRM), MaxLength());
            return TRUE;
    }
    return result;
}

constexpr DLGPROC PassphraseManagerProc = SuiteDialogProc<ManagerDialog>;

}  // namespace

PassphraseManagerResult ShowPassphraseManager(HWND owner, const PassphraseManagerServices& services) {
    // The list view class must be registered before the dialog template creating IDC_MGR_CHANNELS
    // is loaded.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    ManagerDialog state(services);
    // What the window did is in its result, which a window that faulted or
    // was never made leaves as it was.
    platform::Ignore(ShowSuiteDialog(owner, IDD_PASSPHRASE_MANAGER, state, PassphraseManagerProc));
    return state.result;
}
