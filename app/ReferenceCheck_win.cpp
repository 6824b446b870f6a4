#include <windows.h>

#include <array>
#include <string>

#include "app/EngineEnds.h"
#include "app/InfoTexts.h"
#include "app/MainStateWin.h"
#include "app/MainTexts.h"
#include "app/ReferenceCheckIds.h"
#include "app/ReferenceCheckWin.h"
#include "engine/PhraseThreads.h"
#include "engine/Random.h"
#include "engine/ScEngine.h"
#include "platform/File.h"
#include "settings/IniData.h"
#include "settings/Language.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "resources/version/Version.h"

namespace {

std::wstring ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A local copy of the field's text is overwritten before it goes.
void Blank(std::wstring& text) {
    for (wchar_t& c : text) c = L' ';
}

// The field gets random printable characters before it is emptied, so
// that the edit's freed buffer does not keep the phrase.
void OverwriteField(HWND dialog, int id, int length) {
    RandomGenerator random;
    random.SeedRandomFromClock();
    std::wstring noise(static_cast<std::size_t>(length), L' ');
    for (wchar_t& c : noise) c = static_cast<wchar_t>(random.RandomInRange(32, 126));
    SetDlgItemTextW(dialog, id, noise.c_str());
    SetDlgItemTextW(dialog, id, L"");
}

// What the worker computes: the key state from the check phrase, then the
// program file's and the PAD program's check values under it.
struct ChecksumJob {
    // Failed until the worker has derived the check phrase's key, and until
    // it has read the program files under it.
    platform::Outcome derived = platform::Outcome::Failed();
    platform::Outcome summed = platform::Outcome::Failed();
    bool padProgramPresent = false;
    CheckValue phraseCheck{}, programFile{}, padProgram{};
};

class ReferenceCheck final : public SuiteDialog {
  public:
    ReferenceCheck(const ReferenceCheckData& data, const ReferenceCheckServices& services,
                   const ReferenceCheckProbe* probe)
        : SuiteDialog(services.dialogs), data_(data), with_(services), probe_(probe) {}
    // A fault ends the dialog; the keys are put back once it has gone
    // (RecoverKeys), when no worker can still be deriving.
    void RecoverKeys(HWND owner);
    // How a close ended it: Cancelled until the dialog is closed.
    const platform::Outcome& Ending() const { return ending_; }

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    std::wstring T(int id) const { return with_.texts.GetText(id); }
    int MaxLength() const { return with_.settings.P_PHRMAXLEN(); }
    bool UsesDefaultPad() const { return with_.settings.I_CHECKSUMPAD() == 0; }

    void Open(HWND dialog);
    void PhraseChanged(HWND dialog);
    void Calculate(HWND dialog);
    void Close(HWND dialog);
    // A close puts the user's key state back first.
    void OnClose(HWND dialog, CloseBy) override { Close(dialog); }

    // The user's PAD (file) and saved key state back in the engine: Failed
    // when the PAD file no longer gives the PAD held at the opening.
    platform::Outcome RestoreUserKeys();
    // Ends the window with how it ended.
    void End(HWND dialog, platform::Outcome ending) {
        ending_ = std::move(ending);
        EndWindow(dialog, IDOK);
    }

    const ReferenceCheckData& data_;
    const ReferenceCheckServices& with_;
    const ReferenceCheckProbe* probe_;
    bool keySaved_ = false;  // the engine holds another key state than the user's
    // The program's end closed it, unless a close ends it otherwise.
    platform::Outcome ending_ = platform::Outcome::Cancelled();

    // The user's PAD as it was when the dialog opened: what closing must
    // find again in the PAD file.
    CheckValue heldPadCheck_{};
};

void ReferenceCheck::Open(HWND dialog) {
    DialogState& d = Dialogs();
    const BusyGuard::Hold busy(Guard());
    CenterWindow(dialog);
    SetWindowTextW(dialog, T(txt::kReferenceCheck).c_str());
    for (int id : {IDE_REF_VERSION, IDE_REF_PAD, IDE_REF_SUM})
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(with_.resources.FixedFont.get()), FALSE);
    EnableWindow(GetDlgItem(dialog, IDB_REF_CALCULATE), FALSE);
    SendDlgItemMessageW(dialog, IDE_REF_PHRASE, EM_LIMITTEXT, static_cast<WPARAM>(MaxLength()), 0);
    SetDlgItemTextW(dialog, IDT_REF_PROMPT, T(txt::kEnterCheckPhrase).c_str());
    SetDlgItemTextW(dialog, IDB_REF_CALCULATE, T(txt::kCalculateChecksum).c_str());
    ShowWindow(dialog, SW_SHOW);

    heldPadCheck_ = with_.padCheck;
    C_MVT_SC_ENGINE& engine = with_.engine;
    engine.SaveKeyState();
    keySaved_ = true;
    if (UsesDefaultPad()) {
        const auto loaded = engineends::LoadPad(engine, L"", with_.padCheck.data());
        if (!loaded.Ok()) {
            CenteredMessageBox(dialog, DefaultPadFailedText(with_.texts, loaded.Value().number),
                               T(txt::kReferenceCheck), MB_ICONERROR);
            d.EndRequested = true;
            End(dialog, platform::Outcome::Failed(txt::kUnexpectedError));
            return;
        }
    }
    SetDlgItemTextW(dialog, IDE_REF_PAD, PadFingerprintText(with_.padCheck.data()).c_str());
    SetDlgItemTextW(dialog, IDT_REF_VERSIONLABEL, T(txt::kVersionInformation).c_str());
    SetDlgItemTextW(dialog, IDE_REF_VERSION, data_.versionFigures.c_str());
    SetDlgItemTextW(dialog, IDT_REF_PADLABEL, PadCaption(with_.texts, with_.padCheck).c_str());
    SetDlgItemTextW(dialog, IDT_REF_SUMLABEL, T(txt::kProgramChecksum).c_str());
    SetDlgItemTextW(dialog, IDE_REF_SUM, kNoChecksumText);
    SetFocus(GetDlgItem(dialog, IDE_REF_PHRASE));
}

void ReferenceCheck::PhraseChanged(HWND dialog) {
    Dialogs().ResetIdle();
    std::wstring text = ItemText(dialog, IDE_REF_PHRASE);
    EnableWindow(GetDlgItem(dialog, IDB_REF_CALCULATE), text.find_first_not_of(L' ') != std::wstring::npos);
    SetDlgItemTextW(dialog, IDE_REF_SUM, kNoChecksumText);
    Blank(text);
}

void ReferenceCheck::Calculate(HWND dialog) {
    Dialogs().ResetIdle();
    std::wstring typed = ItemText(dialog, IDE_REF_PHRASE);
    std::wstring& phrase = with_.phrase;
    WipePassphrase(phrase);
    phrase.assign(typed);  // into its own buffer, or a new one once the old is wiped
    Blank(typed);
    TrimCheckPhrase(phrase);
    SetDlgItemTextW(dialog, IDE_REF_PHRASE, phrase.c_str());
    if (phrase.empty() || phrase.size() > static_cast<std::size_t>(MaxLength())) return;
    if (HasNonAnsiText(phrase) == 1) {
        WipePassphrase(phrase);
        SetDlgItemTextW(dialog, IDE_REF_SUM, kNoChecksumText);
        OverwriteField(dialog, IDE_REF_PHRASE, MaxLength());
        PhraseChanged(dialog);  // a multi-line edit reports no change of a text set by the program
        CenteredMessageBox(dialog, T(txt::kUnicodeNotSupported), suite::kProduct, MB_ICONWARNING);
        return;
    }

    ChecksumJob job;
    const std::wstring programPath = data_.programPath;
    const std::wstring padProgramPath = data_.padProgramPath;
    C_MVT_SC_ENGINE& engine = with_.engine;
    const auto buffer = with_.workBuffer;
    const platform::Outcome out = Guard().Run([&] {
        phraseInit_class init(engine, phrase);
        init.P_DLG(dialog);
        init.P_DLGVIEW(1);
        init.P_HASH(job.phraseCheck.data());
        init.Run();
        job.derived = engineends::PhraseStep(init.P_RESULT());
        if (!job.derived.Ok()) return;
        job.summed = engineends::CheckSum(engine, buffer, programPath, job.programFile.data());
        job.padProgramPresent = platform::FileExists(padProgramPath);
        if (job.summed.Ok() && job.padProgramPresent)
            job.summed = engineends::CheckSum(engine, buffer, padProgramPath, job.padProgram.data());
    });
    if (!out.Ok()) {
        WipePassphrase(phrase);
        job.derived = out;
    }
    if (!job.derived.Ok()) {
        CenteredMessageBox(dialog, RoutineFailedText(with_.texts, L"PhraseInit"), T(txt::kReferenceCheck),
                           MB_ICONERROR);
        return;
    }
    if (!job.summed.Ok()) {
        CenteredMessageBox(dialog, RoutineFailedText(with_.texts, L"CheckSumFile"), T(txt::kReferenceCheck),
                           MB_ICONERROR);
        return;
    }
    const CheckValue sum = ProgramChecksum(job.programFile, job.padProgram, job.padProgramPresent);
    SetDlgItemTextW(dialog, IDE_REF_SUM, PadFingerprintText(sum.data()).c_str());
    SetDlgItemTextW(dialog, IDT_REF_SUMLABEL,
                    ChecksumCaption(with_.texts, programPath, padProgramPath, job.padProgramPresent).c_str());
    if (probe_ && probe_->calculated) probe_->calculated(dialog);
}

platform::Outcome ReferenceCheck::RestoreUserKeys() {
    if (UsesDefaultPad()) {
        const auto loaded = engineends::LoadPad(with_.engine, data_.padPath, with_.padCheck.data());
        if (!loaded.Ok()) return loaded.Ended();
        // Another PAD in the file would encrypt every later file with keys
        // that no restart brings back: as fatal as a file that is gone.
        if (with_.padCheck != heldPadCheck_) return platform::Outcome::Failed(0, {}, data_.padPath);
    }
    with_.engine.RestoreKeyState();
    keySaved_ = false;
    return platform::Outcome::Done();
}

// After a fault the dialog ended without its close: the engine may still
// hold the check phrase's key over the default PAD, or a key half wiped.
// The user's keys come back, or the program ends with the reason; it never
// goes on encrypting with keys the user cannot reproduce.
void ReferenceCheck::RecoverKeys(HWND owner) {
    if (!keySaved_) return;
    DialogState& d = Dialogs();
    if (RestoreUserKeys().Ok()) {
        CenteredMessageBox(owner, RoutineFailedText(with_.texts, L"ReferenceCheck"), T(txt::kReferenceCheck),
                           MB_ICONERROR);
        return;
    }
    if (!d.EndRequested)
        CenteredMessageBox(owner, PadReloadFailedText(with_.texts, data_.padPath), T(txt::kReferenceCheck),
                           MB_ICONERROR);
    d.EndRequested = true;
}

void ReferenceCheck::Close(HWND dialog) {
    DialogState& d = Dialogs();
    if (d.EndRequested) {
        End(dialog, platform::Outcome::Cancelled());
        return;
    }
    d.ResetIdle();
    const BusyGuard::Hold busy(Guard());
    SetDlgItemTextW(dialog, IDE_REF_PHRASE, std::wstring(static_cast<std::size_t>(MaxLength()), L' ').c_str());
    SetDlgItemTextW(dialog, IDE_REF_PHRASE, L"");
    if (!RestoreUserKeys().Ok()) {
        if (!d.EndRequested)
            CenteredMessageBox(dialog, PadReloadFailedText(with_.texts, data_.padPath), T(txt::kReferenceCheck),
                               MB_ICONERROR);
        d.EndRequested = true;
        End(dialog, platform::Outcome::Failed(txt::kUnexpectedError, {}, data_.padPath));
        return;
    }
    End(dialog, platform::Outcome::Done());
}

INT_PTR ReferenceCheck::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    // The guard drops a close while the key is derived: it would restore the
    // user's key state under the worker, which then overwrites it with the
    // check phrase's.
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            Open(dialog);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDE_REF_PHRASE:
                    if (HIWORD(wp) == EN_CHANGE) PhraseChanged(dialog);
                    break;
                case IDB_REF_CALCULATE:
                    if (HIWORD(wp) == BN_CLICKED) Calculate(dialog);
                    result = TRUE;
                    break;
                case IDOK:  // Enter with the button disabled
                    result = TRUE;
                    break;
            }
            break;
    }
    return result;
}

constexpr DLGPROC ReferenceCheckProc = SuiteDialogProc<ReferenceCheck>;

}  // namespace

platform::Outcome ShowReferenceCheck(HWND owner, const ReferenceCheckData& data,
                                     const ReferenceCheckServices& services, const ReferenceCheckProbe* probe) {
    ReferenceCheck state(data, services, probe);
    const DialogEnd end = ShowSuiteDialog(owner, IDD_REFCHECK, state, ReferenceCheckProc);
    if (end.Is() == DialogEnd::How::Fault) state.RecoverKeys(owner);
    if (end.Failed()) return platform::Outcome::WorkerFailed(platform::SystemError(end.System()));
    return state.Ending();
}
