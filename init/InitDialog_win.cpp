// init's one window: the agreement in the user's language and, on Accept,
// the steps of an initialisation one after another, each on a worker
// through the busy guard; then the first-passphrase entry it may need.
#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "engine/PhraseThreads.h"
#include "init/InitIds.h"
#include "init/InitWin.h"
#include "platform/File.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "ui/BusyGuardWin.h"
#include "ui/ControlHookWin.h"
#include "settings/DialogHelpers.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "ui/PassphraseEditWin.h"

namespace {

constexpr wchar_t CR[] = L"\r";
constexpr wchar_t CRLF[] = L"\r\n";

using ctl::SetText;
using ctl::Show;
using ctl::Enable;

int Box(HWND owner, const std::wstring& text, UINT style) {
    return MessageBoxW(owner, text.c_str(), init::kCaption, style);
}

// Hides the visible controls that `label` lies over: at the run's start
// "Please wait..." moves over the language box and Accept, which the run
// no longer needs, and would otherwise be drawn into them.
void HideControlsBeneath(HWND dialog, HWND label) {
    RECT over;
    GetWindowRect(label, &over);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r, common;
        if (c != label && IsWindowVisible(c) && GetWindowRect(c, &r) && IntersectRect(&common, &over, &r))
            ShowWindow(c, SW_HIDE);
    }
}

// The agreement takes the focus on Tab without having its whole text
// selected, which would also scroll it to its end: it stays where the
// reader is. The same holds for the report of a failure shown in its place.
LRESULT AgreementHook(HWND box, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    const LRESULT r = CallWindowProcW(own, box, msg, wp, lp);
    return msg == WM_GETDLGCODE ? r & ~static_cast<LRESULT>(DLGC_HASSETSEL) : r;
}

// A box that could not be hooked has its text selected on Tab, as any.
void KeepAgreementSelection(HWND dialog) { HookControl(GetDlgItem(dialog, IDE_INIT_AGREEMENT), AgreementHook); }

//// First passphrase ////

class FirstPassphraseDialog final : public SuiteDialog {
  public:
    explicit FirstPassphraseDialog(InitState& s) : SuiteDialog(s.dialogs), s_(s) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) override {
        switch (msg) {
            case WM_INITDIALOG: {
                window_ = dialog;
                SetWindowTextW(dialog, init::kCaption);
                SetText(dialog, IDT_PHRASE_HEAD, s_.texts.GetText(itxt::kEnterFirstPassphrase));
                SetText(dialog, IDT_PHRASE_NEW, s_.texts.GetText(itxt::kNewPassphrase));
                SetText(dialog, IDT_PHRASE_CONFIRM, s_.texts.GetText(itxt::kConfirmPassphrase));
                SetText(dialog, IDOK, s_.texts.GetText(itxt::kOk));
                SetText(dialog, IDCANCEL, s_.texts.GetText(itxt::kCancel));
                // The main program's passphrase field: nothing typed leaves
                // it, and a paste empties the clipboard.
                edit_.pasteItem = s_.texts.GetText(itxt::kPasteItem);
                for (int id : {IDE_PHRASE_NEW, IDE_PHRASE_CONFIRM}) {
                    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(s_.maxPhraseLength), 0);
                    SubclassPassphraseEdit(GetDlgItem(dialog, id), edit_);
                }
                return TRUE;
            }
            case WM_COMMAND:
                if (HIWORD(wp) == EN_MAXTEXT) {
                    SetText(dialog, IDT_PHRASE_NOTE,
                            FillPlaceholders(s_.texts.GetText(itxt::kTooLong), std::to_wstring(s_.maxPhraseLength)));
                    return TRUE;
                }
                if (LOWORD(wp) == IDOK) return Take(dialog);
                break;
        }
        return FALSE;
    }
    // What was typed goes before the dialog does.
    void OnClose(HWND dialog, CloseBy) override { Finish(dialog, IDCANCEL); }

    INT_PTR Take(HWND dialog) {
        std::wstring entry = ReadPassphraseField(GetDlgItem(dialog, IDE_PHRASE_NEW));
        std::wstring confirm = ReadPassphraseField(GetDlgItem(dialog, IDE_PHRASE_CONFIRM));
        const int problem = init::FirstPassphraseProblem(entry, confirm, s_.minPhraseLength, s_.maxPhraseLength);
        WipePassphrase(confirm);
        if (problem != 0) {
            WipePassphrase(entry);
            std::wstring note = s_.texts.GetText(problem);
            if (problem == itxt::kTooShort) note = FillPlaceholders(note, std::to_wstring(s_.minPhraseLength));
            if (problem == itxt::kTooLong) note = FillPlaceholders(note, std::to_wstring(s_.maxPhraseLength));
            SetText(dialog, IDT_PHRASE_NOTE, note);
            SetFocus(GetDlgItem(dialog, IDE_PHRASE_NEW));
            return TRUE;
        }
        // Unreadable in memory until the run computes its check value.
        s_.TakePassphrase(entry);
        Finish(dialog, IDOK);
        return TRUE;
    }
    void Finish(HWND dialog, INT_PTR code) {
        WipeFields(dialog);
        EndWindow(dialog, code);
    }
    static void WipeFields(HWND dialog) {
        for (int id : {IDE_PHRASE_NEW, IDE_PHRASE_CONFIRM}) {
            HWND field = GetDlgItem(dialog, id);
            WipePassphraseField(field, GetWindowTextLengthW(field));
        }
    }
    // A fault ends the entry: what was typed goes with it.
    void Aborted() override {
        if (window_ && IsWindow(window_)) WipeFields(window_);
    }

    InitState& s_;
    PassphraseEditHost edit_;
    HWND window_ = nullptr;
};

constexpr DLGPROC FirstPassphraseProc = SuiteDialogProc<FirstPassphraseDialog>;

//// The agreement dialog ////

class InitDialog final : public SuiteDialog {
  public:
    // Only its buttons end it: the close box stays greyed.
    explicit InitDialog(InitState& s) : SuiteDialog(s.dialogs, Options{.closeGreyed = true}), s_(s) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case WM_INITDIALOG: return Init(dialog);
            case WMAPP_INIT_SUCCESS:
                for (int id : {IDB_INIT_ACCEPT, IDB_INIT_DECLINE, IDT_INIT_QUESTION, IDC_INIT_LANGUAGE}) Show(dialog, id, false);
                SetText(dialog, IDT_INIT_SUCCESS, s_.texts.GetText(itxt::kSuccess));
                Show(dialog, IDT_INIT_SUCCESS, true);
                return TRUE;
            case WM_COMMAND: return Command(dialog, LOWORD(wp), HIWORD(wp));
            case WM_TIMER:
                if (wp == IDT_INIT_RUN_TIMER) {
                    KillTimer(dialog, IDT_INIT_RUN_TIMER);
                    s_.failed = RunInitStartStep(s_, Guard(), dialog);
                    EndWindow(dialog, s_.failed.Ok() ? kInitDone : kInitNotDone);
                }
                return TRUE;
            case WM_CTLCOLORSTATIC:
                // The read-only agreement reads black on white.
                if (reinterpret_cast<HWND>(lp) == GetDlgItem(dialog, IDE_INIT_AGREEMENT)) {
                    HDC dc = reinterpret_cast<HDC>(wp);
                    SetTextColor(dc, RGB(0, 0, 0));
                    SetBkColor(dc, RGB(255, 255, 255));
                    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
                }
                return FALSE;
            case WM_NCACTIVATE:
                if (!wp) {
                    savedFocus_ = GetFocus();
                } else if (savedFocus_ && IsWindow(savedFocus_)) {
                    SetFocus(savedFocus_);
                }
                return FALSE;
        }
        return FALSE;
    }
    // Only the buttons end the dialog: Decline is its Cancel (id 2, Esc
    // too); the close box is greyed, and the one close that comes is the
    // end's, which is a Decline.
    void OnClose(HWND dialog, CloseBy how) override {
        if (how == CloseBy::Cancel || (how == CloseBy::Box && Dialogs().EndRequested))
            EndWindow(dialog, kInitNotDone);
    }
    // A fault names what was under way.
    void Aborted() override { s_.failed = init::FileFailed({}, {}, s_.underWay); }
    void Started(HWND dialog) override { Prepare(dialog); }

    INT_PTR Init(HWND dialog) {
        entryDone_ = false;
        KeepAgreementSelection(dialog);
        instance::MarkInstanceWindow(dialog, instance::kInitInstanceMarker, instance::kInitMutexName, CTL_INSTANCE_NAME);
        s_.texts.AddLanguageCombo(dialog, IDC_INIT_LANGUAGE, 10, 180);
        // Made last, the combo box would come last in the tab order; it
        // stands left of Accept, so it goes before it.
        SetWindowPos(GetDlgItem(dialog, IDC_INIT_LANGUAGE), GetDlgItem(dialog, IDT_INIT_SUCCESS), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetTexts(dialog);
        s_.texts.FillLanguageCombo(dialog, IDC_INIT_LANGUAGE);
        Enable(dialog, IDB_INIT_ACCEPT, false);
        Enable(dialog, IDB_INIT_DECLINE, false);
        Enable(dialog, IDC_INIT_LANGUAGE, false);
        StartAfterShow(dialog);
        return TRUE;
    }

    void SetTexts(HWND dialog) {
        SetWindowTextW(dialog, s_.texts.GetText(itxt::kCaption).c_str());
        SetText(dialog, IDT_INIT_READ, s_.texts.GetText(itxt::kReadAgreement));
        SetText(dialog, IDT_INIT_QUESTION, s_.texts.GetText(itxt::kAgreeQuestion));
        SetText(dialog, IDB_INIT_ACCEPT, s_.texts.GetText(itxt::kAccept));
        SetText(dialog, IDB_INIT_DECLINE, s_.texts.GetText(itxt::kDecline));
    }

    void Prepare(HWND dialog) {
        icon_.reset(SetSlotIcon(dialog, IDI_INIT_ICON, GetModuleHandleW(nullptr), IDI_INIT));
        Enable(dialog, IDE_INIT_AGREEMENT, false);
        const platform::Outcome r = RunPreparingStep(s_, Guard(), dialog, 0.01);
        if (r.Ok()) SetText(dialog, IDE_INIT_AGREEMENT, s_.AgreementTextForLanguage());
        Enable(dialog, IDE_INIT_AGREEMENT, true);
        InvalidateRect(GetDlgItem(dialog, IDE_INIT_AGREEMENT), nullptr, TRUE);
        if (!r.Ok()) {
            prepared_ = false;
            SetWindowTextW(dialog, s_.texts.GetText(itxt::kCaptionFailed).c_str());
            SetText(dialog, IDT_INIT_READ, s_.texts.GetText(itxt::kNotSuccessful));
            SetText(dialog, IDE_INIT_AGREEMENT, s_.Told(r));
            for (int id : {IDT_INIT_QUESTION, IDC_INIT_LANGUAGE, IDB_INIT_ACCEPT}) Show(dialog, id, false);
            SetText(dialog, IDB_INIT_DECLINE, L"OK");
            // OK is all the notice offers: Enter takes it.
            SendMessageW(dialog, DM_SETDEFID, IDB_INIT_DECLINE, 0);
        } else {
            prepared_ = true;
        }
    }

    void Ready(HWND dialog) override {
        Enable(dialog, IDC_INIT_LANGUAGE, true);
        if (prepared_) Enable(dialog, IDB_INIT_ACCEPT, true);
        Enable(dialog, IDB_INIT_DECLINE, true);
        SetForegroundWindow(dialog);
    }

    INT_PTR Command(HWND dialog, int id, int code) {
        if (id == IDC_INIT_LANGUAGE) {
            if (code == CBN_SELCHANGE || code == 0) {
                s_.texts.SelectLanguageByName(dialog, IDC_INIT_LANGUAGE);
                languageChosen_ = true;
                SetTexts(dialog);
                if (prepared_) SetText(dialog, IDE_INIT_AGREEMENT, s_.AgreementTextForLanguage());
            }
            return TRUE;
        }
        if (code != 0 && code != 1) return FALSE;
        if (id == IDB_INIT_DECLINE) {
            EndWindow(dialog, kInitNotDone);
            return TRUE;
        }
        if (id == IDB_INIT_ACCEPT && prepared_) Accept(dialog);
        return TRUE;
    }

    // Decline comes on last: once it is on, the whole dialog is.
    void EnableInitControls(HWND dialog) {
        for (int id : {IDB_INIT_ACCEPT, IDT_INIT_READ, IDT_INIT_QUESTION, IDC_INIT_LANGUAGE, IDE_INIT_AGREEMENT,
                       IDB_INIT_DECLINE})
            Enable(dialog, id, true);
    }

    // The first passphrase, when none was entered in this start of init.
    bool EnsurePassphrase(HWND dialog) {
        if (s_.passphraseEntered) return true;
        if (!EnterFirstPassphrase(dialog, s_).Ok()) return false;
        entryDone_ = true;
        return true;
    }

    // The steps one after another. The guard holds from the first to the
    // last, so nothing else starts and the end waits for them; each worker
    // shows the wait cursor while it runs.
    void Accept(HWND dialog) {
        // Nothing may change beneath a running main program.
        if (instance::IsMutexTaken(instance::kMainMutexName)) {
            EndWindow(dialog, kInitNotDone);
            return;
        }
        for (int id : {IDB_INIT_ACCEPT, IDB_INIT_DECLINE, IDT_INIT_READ, IDT_INIT_QUESTION, IDC_INIT_LANGUAGE,
                       IDE_INIT_AGREEMENT})
            Enable(dialog, id, false);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        std::optional<BusyGuard::Hold> steps(std::in_place, Guard(), BusyGuard::Close::Dropped, false);
        Checks checks = RunChecks(dialog);
        // An end that came while a check ran starts nothing more.
        if (checks == Checks::Passed && Dialogs().EndRequested) checks = Checks::Stopped;
        if (checks == Checks::Stopped) {
            // Let go first: what looks ready takes a click.
            steps.reset();
            EnableInitControls(dialog);
        }
        if (checks != Checks::Passed) return;
        // From here the run cannot be stopped, also in the moment before its
        // timer starts the worker.
        run_.emplace(Guard());
        Enable(dialog, IDT_INIT_READ, true);
        // The question makes room for the bar and "Please wait...".
        RECT r2 = {14, 166, 14 + 180, 166 + 28};
        MapDialogRect(dialog, &r2);
        HWND label = GetDlgItem(dialog, IDT_INIT_QUESTION);
        SetWindowPos(label, nullptr, r2.left, r2.top, r2.right - r2.left, r2.bottom - r2.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextW(label, s_.texts.GetText(itxt::kPleaseWait).c_str());
        Enable(dialog, IDT_INIT_QUESTION, true);
        HideControlsBeneath(dialog, label);
        SendDlgItemMessageW(dialog, IDP_INIT_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        Show(dialog, IDP_INIT_PROGRESS, true);
        SetTimer(dialog, IDT_INIT_RUN_TIMER, 50, nullptr);
    }

    // The checks before the run. Stopped: a refusal was shown or the user
    // stopped, and the dialog stays for another try.
    enum class Checks { Passed, Stopped, Failed };
    Checks RunChecks(HWND dialog) {
        // Installed mode: the data folder first, with what the virtual store
        // and the program folder hold. Every decision below reads the files
        // as they are after it.
        if (init::FileResult r = RunDataFolderStep(s_, Guard()); !r.Ok()) {
            s_.failed = r;
            EndWindow(dialog, kInitNotDone);
            return Checks::Failed;
        }
        if (Dialogs().EndRequested) return Checks::Stopped;
        // Settings that were moved in are used; a file that is there but
        // cannot be read is never replaced by defaults.
        const auto read = s_.ReadSettings();
        if (!read.Ok()) {
            std::wstring text = s_.paths.iniPath + CR + CR + s_.texts.GetText(itxt::kCantLoad);
            // A system error is said as the run says one; the reader's own
            // refusals (too long, not set up) have none.
            if (const std::uint32_t system = read.Ended().System().code; system > 0 && system < 256)
                text += std::wstring(CR) + CR + CR + s_.texts.GetText(itxt::kSystemError) +
                        init::FileErrorDescription(init::FileErrorOf(system));
            Box(dialog, text, MB_ICONWARNING);
            return Checks::Stopped;
        }
        if (C_MVT_INIFILE::WasRead(read) && !languageChosen_ && s_.startLanguage >= 0 && s_.startLanguage <= 5 &&
            s_.startLanguage != s_.texts.CurrentLanguage()) {
            s_.texts.SetCurrentLanguage(s_.startLanguage);
            SetTexts(dialog);
            s_.texts.FillLanguageCombo(dialog, IDC_INIT_LANGUAGE);
            SetText(dialog, IDE_INIT_AGREEMENT, s_.AgreementTextForLanguage());
        }

        // Without a PAD the entry waits for the PAD and passphrase-file
        // check: a mvt.phr of the default PAD is kept and needs none, and
        // the user first hears where a copy of their own PAD lies.
        const bool padExists = platform::FileExists(s_.paths.padPath);
        if (platform::FileExists(s_.paths.phrasePath) && padExists) {
            entryDone_ = true;
        } else if (padExists && (!entryDone_ || !s_.passphraseEntered)) {
            if (!EnsurePassphrase(dialog)) return Checks::Stopped;
        }

        for (auto check : {RunArchiveCheckStep, RunBackupStep}) {
            const platform::Outcome r = check(s_, Guard(), 0.2);
            if (Dialogs().EndRequested) return Checks::Stopped;
            if (!r.Ok()) {
                Box(dialog, s_.Told(r), MB_ICONWARNING);
                return Checks::Stopped;
            }
        }
        const platform::Result<PadPhraseFound> checked = RunPadPhraseCheckStep(s_, Guard(), 0.2);
        if (Dialogs().EndRequested) return Checks::Stopped;
        if (!checked.Ok()) {
            const std::wstring told = s_.Told(checked.Ended(), checked.Value().error);
            // A PAD that does not load, or a mvt.phr not opened or not read:
            // nothing is known of its content, and nothing is offered that
            // would put it out of the way.
            if (!checked.Value().phraseFileMayBeSetAside) {
                Box(dialog, told, MB_ICONWARNING);
                return Checks::Stopped;
            }
            // Read, and faulty or of another PAD: never deleted. With OK the
            // run sets it aside in the archive before it writes the new one.
            const std::wstring text = told + CR + CR + s_.texts.GetText(itxt::kPhraseFileSetAside);
            if (Box(dialog, text, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) return Checks::Stopped;
            // The new file is made from a passphrase that the user enters
            // now, never from whatever the buffer holds.
            if (!EnsurePassphrase(dialog)) return Checks::Stopped;
        }
        return padExists || MissingPad(dialog) ? Checks::Passed : Checks::Stopped;
    }

    // The default PAD is about to take the missing PAD's place. Where a
    // copy of the user's own PAD lies, they hear so first and may stop
    // (Cancel, the default) to put it back. Then the first passphrase, unless
    // mvt.phr loads with the default PAD and is kept.
    bool MissingPad(HWND dialog) {
        if (!s_.ownPadCopies.empty()) {
            std::wstring text = s_.paths.padPath + CRLF + CRLF + s_.texts.GetText(itxt::kOwnPadInArchive) + CRLF;
            for (const std::wstring& copy : s_.ownPadCopies) text += CRLF + copy;
            if (Box(dialog, text, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) return false;
        }
        if (s_.phrase.IsPhraseFileLoaded()) return true;
        return EnsurePassphrase(dialog);
    }

    InitState& s_;
    platform::UniqueIcon icon_;
    HWND savedFocus_ = nullptr;
    bool entryDone_ = false, prepared_ = false, languageChosen_ = false;
    std::optional<BusyGuard::Hold> run_;  // the run: held until the dialog ends
};

constexpr DLGPROC InitDialogProc = SuiteDialogProc<InitDialog>;

}  // namespace

platform::Outcome EnterFirstPassphrase(HWND owner, InitState& s) {
    FirstPassphraseDialog d(s);
    if (ShowSuiteDialog(owner, IDD_INIT_PHRASE, d, FirstPassphraseProc).EndedWith(IDOK)) return platform::Outcome::Done();
    return platform::Outcome::Cancelled();
}

init::FileResult ShowInitDialog(InitState& s) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    InitDialog d(s);
    if (ShowSuiteDialog(nullptr, IDD_INIT, d, InitDialogProc).EndedWith(kInitDone)) return init::FileDone();
    if (!s.failed.Ok()) return s.failed;
    return {platform::Outcome::Cancelled()};
}
