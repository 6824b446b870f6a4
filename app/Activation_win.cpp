/*
 * Runs the passphrase activation dialog: the typed text is copied into the shared passphrase
 * buffer, a worker computes its check value and the passphrase file looks up the channel that
 * holds it, a second worker derives the key from the same text and must give the same value, and a
 * third computes the program's check values before the dialog ends Done. ActivationDialog keeps
 * the state behind the window and takes every message in Message. Init fills the controls, a
 * one-shot show timer brings the window forward and starts a one-second idle timer that overwrites
 * a field left alone. Each attempt runs under a busy hold, three passphrases matching no channel
 * close the dialog, and WM_DESTROY wipes the field and the buffer.
 */
#include <windows.h>
#include <dbt.h>

#include <array>
#include <string>

#include "app/ActivationIds.h"
#include "app/ActivationWin.h"
#include "app/EngineEnds.h"
#include "app/MainTexts.h"
#include "ui/PassphraseEditWin.h"
#include "engine/PhrFile.h"
#include "engine/PhraseThreads.h"
#include "engine/ScEngine.h"
#include "platform/Memory.h"
#include "platform/UniqueHandleWin.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "resources/version/Version.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {

// The two timers need distinct ids because both arrive as WM_TIMER and Message tells them apart by
// wp alone.
constexpr UINT_PTR kShowTimer = 303;  // once, when the dialog is up
constexpr UINT_PTR kIdleTimer = 302;  // every second: the time-out
constexpr int kIdleTicks = 16;        // the 18th tick without activity wipes the field
// Only passphrases that no channel holds count; once this many have, Message posts WM_CLOSE and
// the dialog ends Cancelled.
constexpr int kMaxFailures = 3;

// The dialog's state behind DWLP_USER.
class ActivationDialog final : public SuiteDialog {
  public:
    // The edit host is wired before the field is subclassed in Init: any user action inside the
    // subclassed edit restarts the idle time-out.
    ActivationDialog(ActivationDialogData& data, const ActivationServices& services, const PhraseWaits& waits)
        : SuiteDialog(services.dialogs, Options{.faultTold = true}),
          data_(data),
          x_(services),
          dialogs_(services.dialogs),
          waits_(waits),
          timeout_(services.dialogs, kIdleTicks) {
        edit_.pasteItem = PasteItemText(x_.texts);
        edit_.userAction = [this] { timeout_.Action(); };
    }
    // How it ended: Cancelled until an attempt ends it.
    const platform::Outcome& Ending() const { return ending_; }

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    // Whatever makes the base dialog abort, the shared passphrase buffer is wiped.
    void Aborted() override { WipePassphrase(data_.passphrase); }
    // False once End has run, so the base does not end the window a second time.
    bool MayEnd() const override { return !ended_; }
    INT_PTR CloseResult() const override { return IDCANCEL; }  // the ending stays Cancelled

    std::wstring T(int id) const { return x_.texts.GetText(id); }
    HWND Field() const { return GetDlgItem(dialog_, IDE_ACT_PHRASE); }
    // Two separate settings: the field's typing limit, and the length of the text written over the
    // field when it is wiped.
    int FieldLimit() const { return x_.settings.P_PHRMAXLEN(); }
    int WipeLength() const { return x_.settings.I_PHRASEMAXLEN(); }
    int Box(const std::wstring& text, const std::wstring& caption, UINT style) {
        return CenteredMessageBox(dialog_, text, caption, style);
    }
    // ended_ is set before EndWindow because Message checks it after Attempt and in the show timer
    // to avoid restarting the idle timer or the failure handling.
    void End(platform::Outcome ending) {
        ended_ = true;
        ending_ = std::move(ending);
        EndWindow(dialog_, IDOK);
    }
    // An attempt failed: its box says the unexpected error, and the dialog ends.
    void Fail(std::wstring_view routine) {
        Box(UnexpectedErrorIn(x_.texts, routine), T(txt::kActivatePassphrase), MB_ICONERROR);
        End(platform::Outcome::Failed(txt::kUnexpectedError));
    }

    void Init();
    // The box's control id is its letter's code, so a slot letter from the passphrase file can be
    // passed here as it stands.
    void SetChannelBox(int letter, ChannelBox state) {
        SendDlgItemMessageW(dialog_, letter, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    }
    // Masks the field and labels the toggle with the language's text again, keeping shown_ in step
    // with what the field shows.
    void SetMasked() {
        shown_ = false;
        SetDlgItemTextW(dialog_, IDB_ACT_SHOW, T(txt::kAbcButton).c_str());
        SetPassphraseFieldMasked(Field(), true);
    }
    void Attempt();
    void IdleTick();

    ActivationDialogData& data_;
    const ActivationServices& x_;
    DialogState& dialogs_;
    PhraseWaits waits_;
    PassphraseEditHost edit_;
    FieldTimeout timeout_;
    HWND dialog_ = nullptr;
    platform::UniqueGdiObject<HFONT> bold_;
    int failures_ = 0;
    bool shown_ = false;  // the field shows its text in clear ("***" on the toggle)
    bool ended_ = false;
    platform::Outcome ending_ = platform::Outcome::Cancelled();
};

// The heading's bold font is owned by bold_ and lives as long as the dialog; without a font the
// heading keeps its own.
void ActivationDialog::Init() {
    HWND heading = GetDlgItem(dialog_, IDT_ACT_HEADING);
    bold_.reset(CreateBoldFont(reinterpret_cast<HFONT>(SendMessageW(heading, WM_GETFONT, 0, 0))));
    if (bold_) SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(bold_.get()), FALSE);
    C_MVT_PHRFILE& phrases = x_.phrases;
    // With no active channel, or when the settings ask for it, the dialog stays above other
    // windows without taking the activation.
    if (phrases.GetActiveSlot() == 0 || x_.settings.I_WINTOPMOST() == 1)
        SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    dialogs_.IdleSeconds = 0;

    const bool running = data_.running;
    // Start-up form: product name and version; in the running form the heading shows the active
    // channel and the hint depends on whether one is active.
    if (!running) {
        SetWindowTextW(dialog_, x_.settings.P_PRODUCTNAME().c_str());
        SetDlgItemTextW(dialog_, IDT_ACT_HEADING, (x_.settings.P_PRODUCTNAME() + L" " + suite::kVersionText).c_str());
        SetDlgItemTextW(dialog_, IDT_ACT_HINT, kMakerWebAddress);
    } else {
        SetWindowTextW(dialog_, T(txt::kActivatePassphrase).c_str());
        phrases.SetSlotLabel(T(txt::kPassphraseIsActive));
        phrases.SetNoSlotText(T(txt::kNoActivePassphrase));
        SetDlgItemTextW(dialog_, IDT_ACT_HEADING, phrases.GetActiveSlotText(0).c_str());
        SetDlgItemTextW(dialog_, IDT_ACT_HINT,
                        T(phrases.GetActiveSlot() ? txt::kEnterExistingToChange : txt::kEnterExistingToActivate).c_str());
        // Only the running form enables the channel boxes here; in the start-up form Attempt
        // enables just the channel it activates.
        for (int letter = IDX_ACT_BOX_A; letter <= IDX_ACT_BOX_H; ++letter)
            EnableWindow(GetDlgItem(dialog_, letter), TRUE);
    }
    if (!running || data_.inTray) {
        const auto module = GetModuleHandleW(nullptr);
        if (HICON big = LoadIconW(module, L"#500")) SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    }
    SetDlgItemTextW(dialog_, IDT_ACT_PROMPT, T(txt::kEnterPassphrase).c_str());
    SetDlgItemTextW(dialog_, IDG_ACT_CHANNELS, T(txt::kPassphrases).c_str());
    SetDlgItemTextW(dialog_, IDB_ACT_OK, T(txt::kOk).c_str());
    SendMessageW(Field(), EM_SETLIMITTEXT, static_cast<WPARAM>(FieldLimit()), 0);
    // The field is subclassed before SetMasked so the masking applies to the subclassed edit.
    SubclassPassphraseEdit(Field(), edit_);
    SetMasked();
    // Each box shows its channel's state from the passphrase file.
    for (int letter = IDX_ACT_BOX_A; letter <= IDX_ACT_BOX_H; ++letter)
        SetChannelBox(letter, ChannelBoxFor(phrases, letter));
    CenterWindow(dialog_);
    // Focus and the idle timer wait for this timer, 750 ms after init.
    SetTimer(dialog_, kShowTimer, 750, nullptr);
}

// One attempt with the field's text. Ends the dialog itself on success and
// on an internal failure; otherwise counts a passphrase that no channel holds.
void ActivationDialog::Attempt() {
    // The field's text goes through a local copy into the shared buffer; the copy is wiped at once
    // and the field overwritten, so only the buffer holds the passphrase.
    HWND field = Field();
    {
        std::wstring typed = ReadPassphraseField(field);
        data_.passphrase = typed;
        WipePassphrase(typed);
    }
    WipePassphraseField(field, WipeLength());
    std::wstring& phrase = data_.passphrase;
    // An empty passphrase only warns: it is neither counted as a failure nor ends the dialog.
    if (phrase.empty()) {
        Box(T(txt::kUnexpectedError), suite::kProduct, MB_ICONWARNING);
        return;
    }
    // Judged now because the buffer is wiped before the warning at the end of a successful
    // attempt.
    const bool nonAnsi = HasNonAnsiText(phrase) != 0;

    // The check value and the derived value are wiped by Wipe's destructor on every return below.
    std::array<std::uint8_t, 8> check{}, derived{};
    struct Wipe {
        std::array<std::uint8_t, 8>& a;
        std::array<std::uint8_t, 8>& b;
        ~Wipe() {
            platform::SecureWipe(a.data(), a.size());
            platform::SecureWipe(b.data(), b.size());
        }
    } wipe{check, derived};

    phraseCheck_class checker(x_.engine, phrase);
    checker.P_DLG(dialog_);
    checker.P_DLGVIEW(1);
    checker.P_HASH(check.data());
    checker.P_DELPHR(0);  // the key is derived from the same text below
    // A step counts only when its worker ran through the barrier and said 1.
    const auto ranStep = [this](auto& worker, int n) {
        const platform::Outcome ran = Guard().Run([&] {
            if (waits_.beforePhraseStep) waits_.beforePhraseStep(n);
            worker.Run();
        });
        return engineends::PhraseStep(ran, worker.P_RESULT()).Ok();
    };
    // Step 1 fills check; a worker that did not run through or said anything but 1 ends the dialog
    // Failed.
    const bool checked = ranStep(checker, 1);
    if (!checked) {
        WipePassphrase(phrase);
        Fail(L"Phr.PhraseCheck");
        return;
    }
    C_MVT_PHRFILE& phrases = x_.phrases;
    // FindSlot gives the channel letter holding this check value, or 0 for none.
    const int letter = phrases.FindSlot(check.data());
    // No channel holds it: the buffer is wiped, the failure counted, and the dialog stays open for
    // another try.
    if (letter == 0) {
        WipePassphrase(phrase);
        SetFocus(field);
        ++failures_;
        Box(T(txt::kPassphraseInvalid), T(txt::kActivatePassphrase), MB_ICONWARNING);
        return;
    }

    // The channel active until now is shown as used before the new one becomes active.
    if (const int old = phrases.GetActiveSlot(); old != 0) SetChannelBox(old, ChannelBox::Used);
    SetMasked();
    SetWindowTextW(field, L"");
    SetFocus(field);
    // OK stays disabled until EN_CHANGE sees text in the field again.
    EnableWindow(GetDlgItem(dialog_, IDB_ACT_OK), FALSE);
    phrases.SetActiveSlot(letter);

    phraseInit_class init(x_.engine, phrase);
    init.P_DLG(dialog_);
    init.P_DLGVIEW(1);
    init.P_HASH(derived.data());
    // Step 2 derives the key from the same text; a different value from the one found in step 1 is
    // treated like a failed worker.
    const bool derivedOk = ranStep(init, 2);
    WipePassphrase(phrase);
    if (!derivedOk || derived != check) {
        Fail(L"Phr.PhraseInit");
        return;
    }
    // The program file is read for its check value on the worker too: the
    // dialog keeps answering and shows the wait cursor meanwhile.
    platform::Outcome computed = platform::Outcome::Failed();
    // Runs under the guard like the phrase steps, so the hook can hold the worker before the read.
    const platform::Outcome ran = Guard().Run([&] {
        if (waits_.beforeProgramRead) waits_.beforeProgramRead();
        computed = ComputeProgramCheckValues(data_.programFiles, x_.engine, data_.programCheck);
    });
    if (!ran.Ok() || !computed.Ok()) {
        Fail(L"Phr.CheckSumFile");
        return;
    }
    // Warns only once everything has succeeded, just before the dialog ends Done.
    if (nonAnsi) Box(T(txt::kUnicodeDoNotEncrypt), suite::kProduct, MB_ICONWARNING);

    Guard().Pause(waits_.settleMs);
    // The start-up form left the boxes as the template had them, so the activated one is enabled
    // before it is shown active.
    if (!data_.running) EnableWindow(GetDlgItem(dialog_, letter), TRUE);
    SetChannelBox(letter, ChannelBox::Active);
    Guard().Pause(waits_.stepMs);
    End(platform::Outcome::Done());
}

// A busy guard means an attempt or this method's own pause is running, so the tick is ignored.
void ActivationDialog::IdleTick() {
    if (Guard().Busy()) return;  // the time-out's own pause
    if (!timeout_.Tick()) return;
    // The prompt is saved so it can come back after the time-out notice.
    wchar_t prompt[129] = {};
    GetDlgItemTextW(dialog_, IDT_ACT_PROMPT, prompt, 129);
    HWND field = Field();
    // Only a field holding text is overwritten: masked, filled with random printable text of the
    // wipe length, shown with a notice, then replaced by a fresh edit.
    if (GetWindowTextLengthW(field) > 0) {
        SetPassphraseFieldMasked(field, true);
        UpdateWindow(field);
        const std::wstring noise = RandomPrintableText(static_cast<std::size_t>(WipeLength()));
        SetWindowTextW(field, noise.c_str());
        SetDlgItemTextW(dialog_, IDT_ACT_PROMPT, L"* TIMEOUT *");
        SetMasked();
        Guard().Pause(waits_.timeoutShowMs);
        // A new field: the old one's undo buffer still held the text.
        field = RecreatePassphraseEdit(dialog_, IDE_ACT_PHRASE, edit_, FieldLimit());
        EnableWindow(GetDlgItem(dialog_, IDB_ACT_OK), FALSE);
        SetDlgItemTextW(dialog_, IDT_ACT_PROMPT, prompt);
    }
    // An empty field is only refocused, and the time-out is told the field was wiped in either
    // case.
    SetFocus(field);
    timeout_.Wiped();
}

INT_PTR ActivationDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            dialog_ = dialog;
            Init();
            return FALSE;  // the show timer sets the focus
        case WM_TIMER:
            if (wp == kShowTimer) {
                KillTimer(dialog, kShowTimer);
                ShowWindow(dialog, SW_RESTORE);
                SetForegroundWindow(dialog);
                SetFocus(Field());
                // The idle timer starts only if no attempt is running and the dialog has not
                // ended.
                if (!Guard().Busy() && !ended_) SetTimer(dialog, kIdleTimer, 1000, nullptr);
            } else if (wp == kIdleTimer) {
                IdleTick();
            }
            result = TRUE;
            break;
        // Help counts as activity; the text chosen depends on the control the help was asked for.
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lp);
            timeout_.Action();
            ShowHelpOrInfo(x_.help, x_.texts.IsKoreanLanguage(), dialog, ActivationHelpText(x_.texts, info->iCtrlId),
                           -1, -1);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            const int code = HIWORD(wp);
            if (id == IDE_ACT_PHRASE && code == EN_CHANGE) {
                timeout_.Action();
                // OK is enabled only while the field holds text.
                EnableWindow(GetDlgItem(dialog, IDB_ACT_OK), GetWindowTextLengthW(Field()) > 0);
                return TRUE;
            }
            // Enter arrives as IDOK and counts only while OK is enabled, so an empty field starts
            // no attempt.
            if (id == IDB_ACT_OK || (id == IDOK && IsWindowEnabled(GetDlgItem(dialog, IDB_ACT_OK)))) {
                // The idle timer is stopped for the whole attempt so no tick can wipe the field
                // meanwhile.
                KillTimer(dialog, kIdleTimer);
                timeout_.Action();
                {
                    // Busy for the whole attempt, also between its workers.
                    const BusyGuard::Hold busy(Guard());
                    Attempt();
                }
                // A failed attempt that did not end the dialog pauses, refocuses, then closes
                // after the third unknown passphrase or restarts the idle timer.
                if (!ended_) {
                    Guard().Pause(waits_.stepMs);
                    SetFocus(Field());
                    if (failures_ >= kMaxFailures) {
                        PostMessageW(dialog, WM_CLOSE, 0, 0);
                    } else {
                        SetTimer(dialog, kIdleTimer, 1000, nullptr);
                    }
                }
                return TRUE;
            }
            if (id == IDB_ACT_SHOW) {
                timeout_.Action();
                shown_ = !shown_;
                // The toggle shows "***" while the text is in clear.
                SetDlgItemTextW(dialog, IDB_ACT_SHOW, shown_ ? L"***" : T(txt::kAbcButton).c_str());
                SetPassphraseFieldMasked(Field(), !shown_);
                SetFocus(Field());
                return TRUE;
            }
            if (id >= IDX_ACT_BOX_A && id <= IDX_ACT_BOX_H) {
                // Indicators only: a click puts the channel's state back.
                timeout_.Action();
                SetChannelBox(id, ChannelBoxFor(x_.phrases, id));
                SetFocus(Field());
                return TRUE;
            }
            break;
        }
        // Both timers stop first so no tick runs during teardown; then the field and the shared
        // buffer are wiped.
        case WM_DESTROY:
            KillTimer(dialog, kShowTimer);
            KillTimer(dialog, kIdleTimer);
            timeout_.Closing();
            WipePassphraseField(Field(), WipeLength());
            WipePassphrase(data_.passphrase);
            return TRUE;
    }
    return result;
}

constexpr DLGPROC ActivationDialogProc = SuiteDialogProc<ActivationDialog>;

}  // namespace

// The dialog's state lives on this stack frame for the whole modal run.
platform::Outcome ShowActivationDialog(HWND owner, ActivationDialogData& data, const ActivationServices& services,
                                       const PhraseWaits& waits) {
    ActivationDialog state(data, services, waits);
    const DialogEnd end = ShowSuiteDialog(owner, IDD_ACTIVATION, state, ActivationDialogProc);
    // A dialog that could not be made or ended on a fault activated nothing
    // that can be trusted either, and said nothing: the pattern tells it.
    if (end.Failed()) return platform::Outcome::WorkerFailed(platform::SystemError(end.System()));
    // Cancelled unless an attempt called End with Done or Failed.
    return state.Ending();
}
