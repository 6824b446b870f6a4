#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "runs/RunTexts.h"
#include "engine/PhrFile.h"
#include "engine/ScEngineConst.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"
#include "platform/Outcome.h"
#include "platform/UniqueHandleWin.h"
#include "runs/ProgressDialogIds.h"
#include "runs/ProgressDialogWin.h"
#include "runs/ProgressViewWin.h"
#include "runs/RunDecisions.h"
#include "runs/RunSessionWin.h"
#include "ui/ControlHookWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/WindowsInfo.h"
#include "ui/ModalDialogWin.h"

namespace {

constexpr UINT_PTR kEndTimer = 2101;  // a tick for the end check while the buttons wait
constexpr UINT kEndPollMs = 250;

void PostClose(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A 1 ms timer period while a scan or a run works, for its waits and its
// progress timer. winmm.dll is no known system library: it is loaded from
// the system folder when a run first needs it, never imported.
class FineTimerPeriod {
  public:
    FineTimerPeriod() {
        const Functions& f = Get();
        active_ = f.begin && f.end && f.begin(1) == TIMERR_NOERROR;
    }
    ~FineTimerPeriod() {
        if (active_) Get().end(1);
    }
    FineTimerPeriod(const FineTimerPeriod&) = delete;
    FineTimerPeriod& operator=(const FineTimerPeriod&) = delete;

  private:
    struct Functions {
        using PeriodFn = MMRESULT(WINAPI*)(UINT);
        SystemLibrary library{L"winmm.dll"};
        PeriodFn begin = library.Find<PeriodFn>("timeBeginPeriod");
        PeriodFn end = library.Find<PeriodFn>("timeEndPeriod");
    };
    static const Functions& Get() {
        static const Functions functions;
        return functions;
    }
    bool active_ = false;
};

void ShowControls(HWND dialog, std::initializer_list<int> ids, bool show) {
    for (int id : ids) ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// "#,###.00" with a leading zero below one second.
std::wstring SecondsText(std::uint64_t ms) {
    const std::uint64_t whole = ms / 1000, hundredths = (ms % 1000 + 5) / 10;
    std::wstring digits = std::to_wstring(whole + hundredths / 100), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    wchar_t frac[4];
    std::swprintf(frac, 4, L"%02u", static_cast<unsigned>(hundredths % 100));
    return grouped + L"." + frac;
}

// The dialog's state behind DWLP_USER: the session it runs and its stage.
// The scans (once the dialog is shown) and the run hold its guard in the
// form whose close asks to cancel.
class ProgressDialog final : public SuiteDialog {
  public:
    // A run whose window faults, or never came, is left in no known state:
    // the program's unexpected error says so.
    explicit ProgressDialog(RunSession& session)
        : SuiteDialog(session.dialogs, Options{.faultTold = true}), s_(session), c_(session.dialogs) {}

  private:
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND dialog) override { ScanStage(dialog); }
    // The close box during the run asks whether to cancel it; Cancel ends
    // the dialog only while it waits for the user's choice.
    void OnClose(HWND dialog, CloseBy how) override {
        if (how == CloseBy::Cancel) {
            if (!waitingForChoice_) return;
            c_.IdleSeconds = 0;
        }
        if (!c_.RunInProgress)
            EndWindow(dialog, IDCANCEL);
        else if (how == CloseBy::Box && !c_.CancelConfirmPending)
            AskCancel(dialog);
    }
    void Aborted() override {
        run_.End();
        c_.StopRun();
    }
    bool MayEnd() const override { return !c_.RunInProgress; }
    // A cancel that came while the buttons wait (the program timer's) closes.
    bool WantsEnd() const override { return waitingForChoice_ && c_.CancelRequested != 0; }
    void DriveRemoved() override { c_.CancelRequested = s_.bound.settings->I_PROCESSCANCEL() != 0 ? 1 : 0; }
    // The arrow with the hourglass where the user may cancel, else the hourglass.
    LPCWSTR BusyCursor() const override { return ProcessCancelEnabled() ? IDC_APPSTARTING : IDC_WAIT; }

    std::wstring T(int id) const { return s_.Text(id); }
    bool ProcessCancelEnabled() const {
        return s_.bound.settings && s_.bound.settings->I_ENABLEPROCESSCANCEL() == 1;
    }
    void MessageOn(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
        CenteredMessageBox(owner, text, caption, style);
        c_.ResetIdle();
    }
    // A worker that did not start or threw: the run cannot go on.
    void WorkerFailed(HWND dialog) {
        run_.End();
        MessageOn(dialog, T(txt::kUnexpectedError), L"Morvantide", MB_ICONERROR);
        PostClose(dialog);
    }

    void Init(HWND dialog);
    void ScanStage(HWND dialog);
    void WorkStage(HWND dialog, int action);
    void AskCancel(HWND dialog);
    void KeepUnwipedDrives(bool reportShown);

    RunSession& s_;
    DialogState& c_;
    // From the start to the scan's end, and again through the work stage.
    DialogState::RunHold run_;
    bool waitingForChoice_ = false;
    int action_ = 0;
    std::optional<DialogProgressView> view_;  // its drive icon shows until the dialog has gone
};

// The program's own pictures of the run ("#905") and of its status ("#906"),
// shared, so that nobody destroys them; a program without them shows none.
constexpr int kRunPicture = 905;
constexpr int kStatusPicture = 906;
HICON ProgramIcon(int id, int size) {
    const UINT flags = LR_SHARED | (size == 0 ? LR_DEFAULTSIZE : 0);
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, flags));
}

void ProgressDialog::Init(HWND dialog) {
    c_.IdleSeconds = 0;
    c_.CancelRequested = (c_.EndRequested && s_.bound.settings->I_PROCESSCANCEL() != 0) ? 1 : 0;
    run_.Raise(c_);
    SetDlgItemTextW(dialog, IDT_RUN_PATH, s_.parameterText.c_str());
    SetDlgItemTextW(dialog, IDT_RUN_NAME, L"");
    SetDlgItemTextW(dialog, IDT_RUN_TOTALLABEL, T(txt::kExtentLabel).c_str());
    SetDlgItemTextW(dialog, IDT_RUN_COUNTLABEL, T(txt::kFileCountLabel).c_str());
    SetDlgItemTextW(dialog, IDT_RUN_CHANNEL, T(txt::kPreparing).c_str());
    SetDlgItemTextW(dialog, IDB_RUN_ENCRYPT, T(txt::kEncrypt).c_str());
    SetDlgItemTextW(dialog, IDB_RUN_DECRYPT, T(txt::kDecrypt).c_str());
    SendDlgItemMessageW(dialog, IDI_RUN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(ProgramIcon(kRunPicture, 0)), 0);
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, false);
    CenterWindow(dialog);
    StartAfterShow(dialog, 12, BusyGuard::Close::AsksCancel);
}

void ProgressDialog::ScanStage(HWND dialog) {
    ShowWindow(dialog, SW_SHOW);
    const platform::Outcome scanned =
        RunScanParams(s_, dialog, IDT_RUN_PATH, IDT_RUN_NAME, s_.parameterText, true, false);
    if (scanned.Is() == platform::Ending::WorkerFailed) {
        WorkerFailed(dialog);
        return;
    }
    if (s_.objects.P_FAVCONFLICTS() > 0) {
        run_.End();
        MessageOn(dialog, T(txt::kNameConflictsFavorite), L"Morvantide - " + T(txt::kFavorites), MB_ICONWARNING);
        PostClose(dialog);
        return;
    }
    if (!scanned.Ok()) {
        run_.End();
        FillRefusalMessages(s_.objects, s_.drives, *s_.bound.texts);
        // A refusal without a message, or a box that could not be made, leaves nothing more to say.
        platform::Ignore(ShowFirstRefusal(s_, dialog));
        PostClose(dialog);
        return;
    }
    const bool allFiles = s_.objects.P_ALLFILES() != 0, allNetwork = s_.objects.P_ALLREMOTE() != 0;
    RunTotals& totals = s_.totals;
    totals = {};
    platform::Outcome listed = platform::Outcome::Done();
    {
        const FineTimerPeriod fine;
        listed = RunScanObjects(s_, dialog, IDT_RUN_PATH, IDT_RUN_COUNT, IDT_RUN_TOTAL, !(allFiles && !allNetwork));
    }
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, true);
    if (listed.Is() == platform::Ending::WorkerFailed) {
        WorkerFailed(dialog);
        return;
    }
    if (c_.CancelRequested == 0 && allFiles) {
        totals.countEncrypted = s_.objects.P_COUNTENCRYPT();
        totals.countPlain = s_.objects.P_COUNTDECRYPT();
        totals.bytesEncrypted = s_.objects.P_BYTESENCRYPT();
        totals.bytesPlain = s_.objects.P_BYTESDECRYPT();
    }
    run_.End();
    if (c_.CancelRequested != 0) {
        PostClose(dialog);
        return;
    }
    s_.countRefused = s_.bound.settings->I_MSG_EXCLUDED_SYSTEM_FILES() == 1;
    if (!s_.countRefused) {
        if (totals.files - totals.errorCount > 0) {
            totals.files -= totals.errorCount;
            totals.totalBytes -= totals.errorBytes;
        } else {
            s_.countRefused = true;  // only refused files: they are reported
        }
    }
    if (totals.files < 1) {
        MessageOn(dialog, T(txt::kNoFilesFound), T(txt::kNote), MB_ICONINFORMATION);
        PostClose(dialog);
        return;
    }
    const std::uint32_t unit = C_MVT_SC_ENGINE_CONST::GetPaddingUnit();
    for (std::int32_t d = s_.drives.P_LBOUND(); d <= s_.drives.P_UBOUND(); ++d) {
        const std::uint32_t cluster = s_.drives.GETCLUSTERSIZE(d);
        if (cluster <= unit) continue;
        MessageOn(dialog,
                  T(txt::kDrive) + L" " + s_.drives.GETROOT(d) + L"\r\r" +
                      FillPlaceholders(T(txt::kBigClusters), FormatByteSize(cluster), FormatByteSize(unit)),
                  T(txt::kNote), MB_ICONWARNING);
    }
    const int decidedMode = DecideRunMode(allFiles, allNetwork, s_.bound.settings->I_VIEWSTATUSMB(), totals,
                                          s_.objects.P_MODE(), s_.MayStartByItself());

    ShowWindow(dialog, SW_SHOW);
    SetDlgItemTextW(dialog, IDT_RUN_PATH, s_.parameterText.c_str());
    SetDlgItemTextW(dialog, IDT_RUN_COUNT, std::to_wstring(totals.files).c_str());
    SetDlgItemTextW(dialog, IDT_RUN_TOTAL, FormatByteSize(static_cast<std::uint64_t>(totals.totalBytes)).c_str());
    if (s_.bound.phraseFile && s_.bound.engine)
        SetDlgItemTextW(dialog, IDT_RUN_CHANNEL, s_.bound.phraseFile->GetActiveSlotText(0).c_str());
    SendDlgItemMessageW(dialog, IDI_RUN_STATUS, STM_SETICON,
                        reinterpret_cast<WPARAM>(ProgramIcon(kStatusPicture, SmallIconSize())), 0);
    ShowControls(dialog, {IDI_RUN_STATUS}, true);

    const bool onlyPlain = totals.countPlain > 0 && totals.countEncrypted < 1;
    const bool onlyEncrypted = totals.countEncrypted > 0 && totals.countPlain < 1;
    auto makeDefault = [&](int id) {
        EnableWindow(GetDlgItem(dialog, id), TRUE);
        SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
        SetFocus(GetDlgItem(dialog, id));
    };
    if (onlyPlain)
        makeDefault(IDB_RUN_ENCRYPT);
    else if (onlyEncrypted)
        makeDefault(IDB_RUN_DECRYPT);
    else {
        EnableWindow(GetDlgItem(dialog, IDB_RUN_ENCRYPT), TRUE);
        EnableWindow(GetDlgItem(dialog, IDB_RUN_DECRYPT), TRUE);
    }
    waitingForChoice_ = true;
    c_.ResetIdle();
    SetTimer(dialog, kEndTimer, kEndPollMs, nullptr);
    if (c_.CancelRequested == 0 && (decidedMode == 1 || decidedMode == 2))
        PostMessageW(dialog, WM_COMMAND,
                     MAKEWPARAM(decidedMode == 1 ? IDB_RUN_ENCRYPT : IDB_RUN_DECRYPT, BN_CLICKED), 0);
}

// The key line ends at its template's right edge and takes the width of
// its text, whichever language and passes the worker writes into it: a
// fixed width wrapped a longer line and cut off its end. Its last glyph may
// reach past its advance (the stroke of ")"), and a right-aligned label
// clips what lies past its edge: so the label is left-aligned, its text
// ends at the template's edge, and the label reaches on by that overhang
// and one blank column. The fit runs on the GUI thread, in the label's own
// WM_SETTEXT.
void FitKeyLine(HWND label) {
    const HWND dialog = GetParent(label);
    RECT edge{100 + 175, 104, 0, 104 + 12};
    MapDialogRect(dialog, &edge);
    const int len = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), len + 1)));
    SIZE extent{};
    int overhang = 0;
    if (const platform::ScopedWindowDC dc(label); dc) {
        const HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
        ABC last{};
        TEXTMETRICW metrics{};
        if (!text.empty() && GetCharABCWidthsW(dc.get(), text.back(), text.back(), &last))
            overhang = std::max(0, -last.abcC);
        else if (GetTextMetricsW(dc.get(), &metrics))
            overhang = metrics.tmOverhang;
        SelectObject(dc.get(), old);
    }
    const int room = overhang + 1;
    const int width = std::min<int>(extent.cx, edge.left);
    SetWindowPos(label, nullptr, edge.left - width, edge.top, width + room, edge.bottom - edge.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

LRESULT KeyLineHook(HWND label, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    const LRESULT r = CallWindowProcW(own, label, msg, wp, lp);
    if (msg == WM_SETTEXT) FitKeyLine(label);
    return r;
}

// A line that could not be hooked keeps its template's width.
void FitKeyLineToItsText(HWND dialog) { HookControl(GetDlgItem(dialog, IDT_RUN_KEYLINE), KeyLineHook); }

void ProgressDialog::WorkStage(HWND dialog, int action) {
    c_.IdleSeconds = 0;
    run_.Raise(c_);
    waitingForChoice_ = false;
    action_ = action;
    KillTimer(dialog, kEndTimer);
    std::optional<BusyGuard::Hold> running(std::in_place, Guard(), BusyGuard::Close::AsksCancel);
    SetCursor(LoadCursorW(nullptr, BusyCursor()));
    for (int id : {IDB_RUN_ENCRYPT, IDB_RUN_DECRYPT}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    ShowControls(
        dialog,
        {IDT_RUN_COUNTLABEL, IDT_RUN_COUNT, IDT_RUN_TOTALLABEL, IDT_RUN_TOTAL, IDB_RUN_ENCRYPT, IDB_RUN_DECRYPT},
        false);
    for (int id : {IDC_RUN_FILEBAR, IDC_RUN_PHASEBAR})
        SendDlgItemMessageW(dialog, id, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    FitKeyLineToItsText(dialog);
    ShowControls(dialog, {IDC_RUN_FILEBAR, IDC_RUN_PHASEBAR, IDT_RUN_PHASE, IDT_RUN_COUNTER, IDT_RUN_KEYLINE}, true);
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, false);
    if (c_.CancelRequested != 0) {
        run_.End();
        PostClose(dialog);
        return;
    }
    s_.stats = {};
    if (!RunScanDrives(s_, dialog).Ok()) {
        WorkerFailed(dialog);
        return;
    }
    const std::uint64_t t0 = platform::MonotonicMilliseconds();
    platform::Outcome crypt = platform::Outcome::Done();
    {
        const FineTimerPeriod fine;
        // The view outlives the run: the drive icon it shows stays through the report and the dialog.
        view_.emplace(dialog);
        crypt = RunCryptFiles(s_, &*view_, action);
    }
    const std::uint64_t elapsed = platform::MonotonicMilliseconds() - t0;
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, true);
    SetDlgItemTextW(dialog, IDT_RUN_PHASE, L"");
    // What the worker wrote into the controls shows before the report.
    platform::Ignore(platform::PumpWaitingMessages());  // a WM_QUIT stays posted for the loop above
    const RunStatistics& st = s_.stats;
    KeepUnwipedDrives(true);
    // A worker that failed, and deleted sources still readable on a drive,
    // are told however the run ended.
    const bool failed = crypt.Is() == platform::Ending::WorkerFailed;
    const bool unwiped = st.plaintextLeft > 0;
    if (c_.CancelRequested != 0 && !failed && !unwiped) {
        run_.End();
        PostClose(dialog);
        return;
    }
    running.reset();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    run_.End();
    c_.IdleSeconds = 0;
    if (failed) MessageOn(dialog, T(txt::kUnexpectedError), L"Morvantide", MB_ICONERROR);
    if (ReportedEntries(st, s_.countRefused) > 0) {
        // A report that failed has been told as the program's unexpected
        // error; the drives it could not name are kept below.
        const bool reported = ShowEndReport(dialog, s_, 0, action).Ok();
        // The end that closed the report may have come after the run.
        if (unwiped) KeepUnwipedDrives(reported);
    } else if (!failed && c_.CancelRequested == 0 && s_.bound.settings->I_VIEWMSGREADY() == 1 && st.done > 0) {
        MessageOn(dialog,
                  T(action == 1 ? txt::kDataEncrypted : txt::kDataDecrypted) + L"\r\r" + T(txt::kExtentLabel) +
                      FormatByteSize(static_cast<std::uint64_t>(st.bytesDone)) + L"\r" + T(txt::kTimeLabel) +
                      SecondsText(elapsed) + L"s",
                  L"Morvantide", MB_ICONINFORMATION);
    }
    s_.stats = {};
    PostClose(dialog);
}

// A report that the program's end closes, or that could not be shown,
// tells nobody that deleted sources are still readable: their drives are
// kept in mvt.ini, and the next start offers to wipe their free space.
// Where mvt.ini cannot be written (read-only, held by another program, the
// program's own drive pulled) the program names them before it ends.
void ProgressDialog::KeepUnwipedDrives(bool reportShown) {
    C_MVT_INI_DATA* settings = s_.bound.settings;
    const bool untold = c_.EndRequested || !reportShown;
    if (!settings || !NoteUnwipedDrives(s_.drives, untold, *settings)) return;
    if (s_.bound.iniFile && s_.bound.iniFile->WriteIniFile().Ok()) return;
    if (untold) NoteUnkeptDrives(s_.drives, s_.unkeptDrives);
}

void ProgressDialog::AskCancel(HWND dialog) {
    run_.End();
    c_.ResetIdle();
    c_.CancelConfirmPending = true;
    const int answer = CenteredMessageBox(
        dialog, T(txt::kProcessStopped), T(action_ == 1 ? txt::kEncrypt : txt::kDecrypt), MB_OKCANCEL | MB_ICONWARNING);
    c_.CancelConfirmPending = false;
    c_.ResetIdle();
    run_.Raise(c_);
    if (answer == IDOK) c_.CancelRequested = 1;
}

INT_PTR ProgressDialog::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            Init(dialog);
            return TRUE;
        case WM_TIMER: return TRUE;  // kEndTimer: the pattern's end check follows it
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDB_RUN_ENCRYPT:
                case IDB_RUN_DECRYPT:
                    // One run per dialog: a second press (or the automatic press
                    // arriving after the user's) is refused.
                    if (HIWORD(wp) == BN_CLICKED && waitingForChoice_ && !c_.RunInProgress)
                        WorkStage(dialog, LOWORD(wp) == IDB_RUN_ENCRYPT ? 1 : 2);
                    return TRUE;
            }
            break;
        case WM_DEVICECHANGE: return TRUE;  // the pattern asked the end when it was our drive
        case WM_DESTROY:
            KillTimer(dialog, kEndTimer);
            return TRUE;
    }
    return FALSE;
}

constexpr DLGPROC CryptProgressDialogProc = SuiteDialogProc<ProgressDialog>;

}  // namespace

DialogEnd ShowCryptProgressDialog(HWND owner, RunSession& session) {
    ProgressDialog d(session);
    return ShowSuiteDialog(owner, IDD_CRYPTPROGRESS, d, CryptProgressDialogProc);
}
