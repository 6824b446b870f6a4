/*
 * Runs one processing run on Windows from a handed-in parameter text: the text is trimmed and
 * shown in the main window, then a modal progress dialog scans it, waits for Encrypt or Decrypt,
 * runs the work loops and reports. Each scan and the crypt loop runs on a worker thread while this
 * thread pumps messages, and all of them share the one ProcessRunContext from TheProcessRun() plus
 * the file-local g_progress. The dialog moves through its stages by timers and posted messages: a
 * one-shot timer starts ScanStage, a button press (real or posted) starts WorkStage, and every
 * stage ends by posting SC_CLOSE. The context's runInProgress decides whether a close ends the
 * dialog or asks to cancel.
 */
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>

#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "platform/Clock.h"
#include "platform/WorkerThread.h"
#include "runs/CryptLoops.h"
#include "runs/ProcessRunIds.h"
#include "runs/ProcessRunWin.h"
#include "runs/RunDecisions.h"
#include "runs/ScanDrives.h"
#include "runs/ScanObjects.h"
#include "runs/ScanParams.h"
#include "settings/DialogHelpersWin.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {

ProcessRunContext& Ctx() { return TheProcessRun(); }
// Without a bound texts table every text is empty, so boxes built from T still show, only blank.
std::wstring T(int id) { return Ctx().texts ? Ctx().texts->GetText(id) : std::wstring(); }

// Fires once: ScanStage kills it first, so the scan starts after WM_INITDIALOG has returned and
// the dialog exists.
constexpr UINT_PTR kScanTimer = 2100;
constexpr UINT_PTR kEndTimer = 2101;  // watches the end request while the buttons wait
constexpr UINT kEndPollMs = 250;

// State of the one progress dialog.
struct ProgressState {
    // True only from the end of ScanStage until WorkStage starts; it gates the buttons, the Cancel
    // command and the end timer.
    bool waitingForChoice = false;
    // Makes sure the close for an end request is posted once, whether from the end timer or from
    // WM_DEVICECHANGE.
    bool closePosted = false;
    bool busyCursor = false;
    // Read by WM_SETCURSOR while busyCursor is set; chosen in WM_INITDIALOG from the
    // process-cancel setting.
    LPCWSTR busyKind = IDC_WAIT;
    // 1 for encrypt, 2 for decrypt; AskCancel takes its caption from it.
    int action = 0;
    // 1 or 2 makes ScanStage post a click on Encrypt or Decrypt by itself; other values leave the
    // choice to the user.
    int decidedMode = 0;
    HICON statusIcon = nullptr;
};
// Reset to its defaults in each WM_INITDIALOG.
ProgressState g_progress;

// Posted, not sent, so the close is handled after the current stage has returned; the
// WM_SYSCOMMAND handler ends the dialog only when runInProgress is false, which is why each stage
// clears it before posting.
void PostClose(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

void EnableCloseItem(HWND dialog, bool enable) {
    // Greying SC_CLOSE in the system menu also disables the caption's close box.
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// False when no settings are bound.
bool ProcessCancelEnabled() { return Ctx().settings && Ctx().settings->I_ENABLEPROCESSCANCEL() == 1; }

// Progress of the work loops in the dialog's controls. Runs on the worker:
// only message-based calls, never a window created or destroyed.
class DialogView final : public CryptView {
  public:
    explicit DialogView(HWND dialog) : dialog_(dialog) {}
    // The view owns only the last drive icon it set, destroyed with it.
    ~DialogView() override {
        if (icon_) DestroyIcon(icon_);
    }
    void SetText(int control, const std::wstring& text) override { SetDlgItemTextW(dialog_, control, text.c_str()); }
    void SetBar(int control, int percent) override {
        SendDlgItemMessageW(dialog_, control, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
    void SetDriveIcon(int control, const std::wstring& root) override {
        SHFILEINFOW info{};
        // A failed lookup leaves the current icon in place.
        if (!SHGetFileInfoW(root.c_str(), 0, &info, sizeof(info), SHGFI_ICON) || !info.hIcon) return;
        SendDlgItemMessageW(dialog_, control, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);
        // The new icon is handed to the static before the old one is destroyed, so the control
        // never holds a destroyed handle.
        if (icon_) DestroyIcon(icon_);
        icon_ = info.hIcon;
    }
    void EnableClose(bool enable) override { EnableCloseItem(dialog_, enable); }

  private:
    HWND dialog_;
    HICON icon_ = nullptr;
};

// Coordinates are dialog units, turned into pixels by MapDialogRect; e.g. x 10, width 264 maps to
// the template's own scale, so added controls line up with template ones.
void AddControl(HWND dialog, int id, const wchar_t* cls, DWORD style, DWORD exStyle, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    HWND c = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    // Takes the dialog's font, else the new control would draw in the system font.
    SendMessageW(c, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}

void MessageOn(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    CenteredMessageBox(owner, text, caption, style);
    // Restarts the idle count once the box has closed.
    Ctx().ResetIdle();
}

// "#,###.00" with a leading zero below one second.
std::wstring SecondsText(std::uint64_t ms) {
    // Hundredths are rounded and may carry into the seconds: 1999 ms gives whole 1, hundredths
    // (999+5)/10 = 100, so digits "2" and fraction "00", "2.00"; 1234567 ms gives "1,234.57"; 400
    // ms gives "0.40".
    const std::uint64_t whole = ms / 1000, hundredths = (ms % 1000 + 5) / 10;
    std::wstring digits = std::to_wstring(whole + hundredths / 100), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of digits left is a multiple of three: "1234"
        // becomes "1,234".
        if (i && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    wchar_t frac[4];
    std::swprintf(frac, 4, L"%02u", static_cast<unsigned>(hundredths % 100));
    return grouped + L"." + frac;
}

//// Stages ////

void ScanStage(HWND dialog) {
    ProcessRunContext& c = Ctx();
    KillTimer(dialog, kScanTimer);
    ShowWindow(dialog, SW_SHOW);
    // Reads the parameter text without the live path display; on success it replaces parameterText
    // with the drive evaluation's text.
    const int refusals = RunScanParams(dialog, IDT_RUN_PATH, IDT_RUN_NAME, c.parameterText, true, false);
    // Favourite conflicts are counted among the refusals too, but get their own message and are
    // checked first.
    if (c.objects.P_FAVCONFLICTS() > 0) {
        c.runInProgress = false;
        MessageOn(dialog, T(243), L"Morvantide - " + T(107), MB_ICONWARNING);
        PostClose(dialog);
        return;
    }
    if (refusals > 0) {
        c.runInProgress = false;
        // Messages are filled before the first one is shown; only that first refusal is shown.
        FillRefusalMessages(c.objects, c.drives, *c.texts);
        ShowFirstRefusal(dialog);
        PostClose(dialog);
        return;
    }
    const bool allFiles = c.objects.P_ALLFILES() != 0, allNetwork = c.objects.P_ALLREMOTE() != 0;
    RunTotals& totals = TheRunTotals();
    // Cleared here because RunScanObjects fills files, bytes and error counts into the same
    // totals.
    totals = {};
    // A 1 ms timer period only for the listing scan, ended right after it.
    timeBeginPeriod(1);
    // The live display is off only when the objects cover all files and none of them are network
    // objects.
    RunScanObjects(dialog, IDT_RUN_PATH, IDT_RUN_COUNT, IDT_RUN_TOTAL, !(allFiles && !allNetwork));
    timeEndPeriod(1);
    // The encrypted and plain split comes from the object data only for an all-files selection
    // that was not cancelled.
    if (c.cancelRequested == 0 && allFiles) {
        totals.countEncrypted = c.objects.P_COUNTENCRYPT();
        totals.countPlain = c.objects.P_COUNTDECRYPT();
        totals.bytesEncrypted = c.objects.P_BYTESENCRYPT();
        totals.bytesPlain = c.objects.P_BYTESDECRYPT();
    }
    // The close item, greyed at init when process cancel is off, is usable again once the scan is
    // done.
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, true);
    c.runInProgress = false;
    if (c.cancelRequested != 0) {
        PostClose(dialog);
        return;
    }
    // With the setting at 1 refused files stay in the totals and are reported; otherwise they are
    // taken out.
    CountRefused() = c.settings->I_MSG_EXCLUDED_SYSTEM_FILES() == 1;
    if (!CountRefused()) {
        // E.g. 10 files with 3 refused leaves 7; 3 files all refused would leave 0, so the totals
        // stay at 3 and the refused files are reported instead.
        if (totals.files - totals.errorCount > 0) {
            totals.files -= totals.errorCount;
            totals.totalBytes -= totals.errorBytes;
        } else {
            CountRefused() = true;  // only refused files: they are reported
        }
    }
    // Nothing left to process: a note, then the dialog closes.
    if (totals.files < 1) {
        MessageOn(dialog, T(187), T(45), MB_ICONINFORMATION);
        PostClose(dialog);
        return;
    }
    const std::uint32_t unit = C_MVT_SC_ENGINE_CONST::GetPaddingUnit();
    // One warning box for each drive whose cluster size is larger than the engine's padding unit.
    for (std::int32_t d = c.drives.P_LBOUND(); d <= c.drives.P_UBOUND(); ++d) {
        const std::uint32_t cluster = c.drives.GETCLUSTERSIZE(d);
        if (cluster <= unit) continue;
        MessageOn(dialog,
                  T(40) + L" " + c.drives.GETROOT(d) + L"\r\r" +
                      FillPlaceholders(T(244), FormatByteSize(cluster), FormatByteSize(unit)),
                  T(45), MB_ICONWARNING);
    }
    // The last argument is true only for a text that was not handed over.
    g_progress.decidedMode = DecideRunMode(allFiles, allNetwork, c.settings->I_VIEWSTATUSMB(), totals,
                                           c.objects.P_MODE(), !c.handedOver);

    ShowWindow(dialog, SW_SHOW);
    SetDlgItemTextW(dialog, IDT_RUN_PATH, c.parameterText.c_str());
    SetDlgItemTextW(dialog, IDT_RUN_COUNT, std::to_wstring(totals.files).c_str());
    SetDlgItemTextW(dialog, IDT_RUN_TOTAL, FormatByteSize(static_cast<std::uint64_t>(totals.totalBytes)).c_str());
    if (c.phraseFile && c.engine)
        SetDlgItemTextW(dialog, IDT_RUN_CHANNEL, c.phraseFile->GetActiveSlotText(0).c_str());
    // The status icon is added at run time next to the channel line; the icon is loaded shared, so
    // it is not destroyed here.
    AddControl(dialog, IDI_RUN_STATUS, L"Static", SS_ICON | SS_REALSIZEIMAGE, 0, 9, 103, 11, 11);
    g_progress.statusIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, LR_SHARED));
    SendDlgItemMessageW(dialog, IDI_RUN_STATUS, STM_SETICON, reinterpret_cast<WPARAM>(g_progress.statusIcon), 0);

    // Only plain files makes Encrypt the default button and only encrypted ones makes Decrypt it;
    // a mixed or empty split enables both without changing the default.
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
    g_progress.busyCursor = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // From here the buttons, Cancel and the end timer act.
    g_progress.waitingForChoice = true;
    c.ResetIdle();
    SetTimer(dialog, kEndTimer, kEndPollMs, nullptr);
    // The posted click goes through the same WM_COMMAND guard, so a user press handled first turns
    // it into a no-op.
    if (c.cancelRequested == 0 && (g_progress.decidedMode == 1 || g_progress.decidedMode == 2))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(g_progress.decidedMode == 1 ? IDB_RUN_ENCRYPT : IDB_RUN_DECRYPT,
                                                    BN_CLICKED),
                     0);
}

void WorkStage(HWND dialog, int action) {
    ProcessRunContext& c = Ctx();
    c.idleSeconds = 0;
    // While set, the close box asks to cancel and a second button press is refused.
    c.runInProgress = true;
    g_progress.waitingForChoice = false;
    g_progress.action = action;
    KillTimer(dialog, kEndTimer);
    g_progress.busyCursor = true;
    SetCursor(LoadCursorW(nullptr, g_progress.busyKind));
    // The choice controls go and the progress controls are created here on the GUI thread, because
    // DialogView on the worker only sends messages to existing controls.
    for (int id : {IDT_RUN_COUNTLABEL, IDT_RUN_COUNT, IDT_RUN_TOTALLABEL, IDT_RUN_TOTAL, IDB_RUN_ENCRYPT,
                   IDB_RUN_DECRYPT})
        DestroyWindow(GetDlgItem(dialog, id));
    AddControl(dialog, IDC_RUN_FILEBAR, PROGRESS_CLASSW, PBS_SMOOTH, WS_EX_CLIENTEDGE, 10, 53, 264, 6);
    AddControl(dialog, IDC_RUN_PHASEBAR, PROGRESS_CLASSW, PBS_SMOOTH, WS_EX_CLIENTEDGE, 10, 59, 264, 6);
    AddControl(dialog, IDT_RUN_PHASE, L"Static", SS_LEFT | SS_NOPREFIX, 0, 11, 67, 161, 8);
    AddControl(dialog, IDT_RUN_COUNTER, L"Static", SS_RIGHT, 0, 170, 67, 104, 8);
    AddControl(dialog, IDT_RUN_KEYLINE, L"Static", SS_RIGHT | SS_NOPREFIX, 0, 100, 104, 175, 12);
    // The 0 to 100 range matches the percent that SetBar passes.
    for (int id : {IDC_RUN_FILEBAR, IDC_RUN_PHASEBAR}) SendDlgItemMessageW(dialog, id, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, false);
    // A cancel that came between the choice and now ends the dialog before any drive scan.
    if (c.cancelRequested != 0) {
        c.runInProgress = false;
        PostClose(dialog);
        return;
    }
    // Statistics start empty for the drive scan and the crypt loop to fill.
    TheRunStatistics() = {};
    RunScanDrives(dialog);
    // The elapsed time covers only the crypt loop, not the drive scan.
    const std::uint64_t t0 = platform::MonotonicMilliseconds();
    timeBeginPeriod(1);
    RunCryptFiles(dialog, true, action);
    timeEndPeriod(1);
    const std::uint64_t elapsed = platform::MonotonicMilliseconds() - t0;
    if (!ProcessCancelEnabled()) EnableCloseItem(dialog, true);
    SetDlgItemTextW(dialog, IDT_RUN_PHASE, L"");
    MSG m;
    // Drains pending messages so the worker's last control updates show before any report; a
    // WM_QUIT is posted again so the outer loop still sees it.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessageW(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // A cancelled run closes without a report or ready message.
    if (c.cancelRequested != 0) {
        c.runInProgress = false;
        PostClose(dialog);
        return;
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    g_progress.busyCursor = false;
    c.runInProgress = false;
    c.idleSeconds = 0;
    const RunStatistics& s = TheRunStatistics();
    // Refused files count toward the report only when CountRefused is set; e.g. 1 skipped and 2
    // refused with it off gives n = 1.
    const int n = s.skipped + s.failed + s.foreign + (CountRefused() ? s.refused : 0);
    if (n > 0) {
        RunShowCryptError(dialog, 0, action);
    } else if (c.settings->I_VIEWMSGREADY() == 1 && s.done > 0) {
        MessageOn(dialog,
                  T(action == 1 ? 252 : 254) + L"\r\r" + T(29) + FormatByteSize(static_cast<std::uint64_t>(s.bytesDone)) +
                      L"\r" + T(30) + SecondsText(elapsed) + L"s",
                  L"Morvantide", MB_ICONINFORMATION);
    }
    TheRunStatistics() = {};
    PostClose(dialog);
}

void AskCancel(HWND dialog) {
    ProcessRunContext& c = Ctx();
    // runInProgress is cleared while the box is open and set again once it closes;
    // cancelConfirmPending keeps the SC_CLOSE handler from opening a second box.
    c.runInProgress = false;
    c.ResetIdle();
    c.cancelConfirmPending = true;
    const int answer = CenteredMessageBox(dialog, T(268), T(g_progress.action == 1 ? 24 : 25), MB_OKCANCEL | MB_ICONWARNING);
    c.cancelConfirmPending = false;
    c.ResetIdle();
    c.runInProgress = true;
    // Only OK requests the cancel, which the loops see through the shared cancel pointer.
    if (answer == IDOK) c.cancelRequested = 1;
}

}  // namespace

//// Launchers ////

int RunScanParams(HWND dialog, int pathControl, int nameControl, const std::wstring& parameters, bool windowsDriveCheck,
                  bool progress, bool selectedLinks) {
    ProcessRunContext& c = Ctx();
    // One static instance, so the address handed to the scanner stays valid for every call.
    static const C_MVT_SC_ENGINE_CONST engineConst;
    cMvtScanParams scan;
    scan.P_DLG(dialog);
    scan.P_DLGVIEW(progress ? 1 : 0);
    scan.P_CTLPATHNAME(pathControl);
    scan.P_CTLFILENAME(nameControl);
    scan.P_OMVTCONST(&engineConst);
    scan.P_OFAV(c.favorites);
    scan.P_OEX(c.excluded);
    scan.P_OFILEINFO(c.fileInfo);
    scan.P_OOBJECTDATA(&c.objects);
    scan.P_ODRIVEDATA(&c.drives);
    scan.P_PARAMETERS(parameters);
    scan.P_MVTEXEDRIVE(c.programDrive);
    scan.P_WINDRIVE(c.windowsDrive);
    scan.P_DATDIR(c.dataFolder);
    scan.P_WINDRIVECHECK(windowsDriveCheck ? 1 : 0);
    scan.P_SELECTEDLINKS(selectedLinks ? 1 : 0);
    (void)platform::RunWorkerAndPump([&] { scan.ThreadBody(); });
    // Recomputed after every parameter scan from the USB mode and the ADFS setting.
    c.usbAdfs = c.usbMode && c.settings && c.settings->I_ADFS() == 1;
    // The sum of drive errors, object errors and favourite conflicts; any of them returns before
    // the drive evaluation.
    const int refusals = c.drives.P_ERRORCOUNT() + c.objects.P_ERRORCOUNT() + c.objects.P_FAVCONFLICTS();
    if (refusals > 0) return refusals;
    DriveScanRules rules{c.usbAdfs, c.programDrive, c.settings ? c.settings->I_WIPEAFTERENCRYPTHD() : 0,
                         c.settings ? c.settings->I_WIPEAFTERENCRYPTHDPASS() : 0};
    if (c.texts) c.parameterText = EvaluateDriveScan(c.objects, c.drives, rules, *c.texts);
    return 0;
}

int RunScanObjects(HWND dialog, int pathControl, int countControl, int totalControl, bool progress) {
    ProcessRunContext& c = Ctx();
    cMvtScanObjects scan;
    scan.P_OEXCLUDED(c.excluded);
    scan.P_ODATA(&c.files);
    scan.P_DLG(dialog);
    scan.P_DLGVIEW(progress ? 1 : 0);
    scan.P_CTLPATH(pathControl);
    scan.P_CTLCOUNT(countControl);
    scan.P_CTLTOTAL(totalControl);
    scan.P_SYSTEMIGNORE(0);
    scan.P_CANCELPTR(&c.cancelRequested);
    for (std::int32_t i = c.objects.P_LBOUND(); i <= c.objects.P_UBOUND(); ++i) {
        const std::int32_t type = c.objects.GETTYPE(i);
        // Only objects of types 1 to 3 are queued, each with its index in the object data.
        if (type >= 1 && type <= 3) scan.ADDSCANOBJECTS(c.objects.GETPATH(i), type, i);
    }
    (void)platform::RunWorkerAndPump([&] { scan.ThreadBody(); });
    // On cancel the totals are left as they were and 0 is returned; otherwise they are copied from
    // the file list and 1 is returned.
    if (c.cancelRequested != 0) return 0;
    RunTotals& t = TheRunTotals();
    t.files = c.files.P_COUNT();
    t.totalBytes = c.files.P_TOTALBYTES();
    t.errorCount = c.files.P_ERRORCOUNT();
    t.errorBytes = c.files.P_ERRORBYTES();
    return 1;
}

int RunScanDrives(HWND dialog) {
    ProcessRunContext& c = Ctx();
    cMvtScanDrives scan;
    scan.P_DLG(dialog);
    scan.P_OFILEDATA(&c.files);
    scan.P_OOBJECTDATA(&c.objects);
    scan.P_ODRIVEDATA(&c.drives);
    (void)platform::RunWorkerAndPump([&] { scan.ThreadBody(); });
    // Returns the scanner's own result.
    return scan.P_RESULT();
}

int ShowFirstRefusal(HWND owner) {
    ProcessRunContext& c = Ctx();
    // Returns 0 without a texts table or without a refusal; otherwise the message box's result.
    if (!c.texts) return 0;
    const RefusalMessage m = FirstRefusal(c.objects, c.drives, *c.texts);
    if (!m.found) return 0;
    return CenteredMessageBox(owner, m.text, T(45), static_cast<UINT>(m.style) | MB_OK);
}

int RunCryptFiles(HWND dialog, bool progress, int action) {
    ProcessRunContext& c = Ctx();
    DialogView view(dialog);
    CryptRun run;
    run.engine = c.engine;
    run.wipe = c.wipe;
    run.freeSpace = c.freeSpace;
    run.settings = c.settings;
    run.texts = c.texts;
    run.files = &c.files;
    run.objects = &c.objects;
    run.drives = &c.drives;
    run.totals = &TheRunTotals();
    run.stats = &TheRunStatistics();
    // Copied once, so the loop uses the value ScanStage settled on.
    run.countRefused = CountRefused();
    run.cancel = &c.cancelRequested;
    run.idleSeconds = &c.idleSeconds;
    run.programTimerExpired = &c.programTimerExpired;
    run.usbAdfs = c.usbAdfs;
    run.programDrive = c.programDrive;
    // No view without progress or without a dialog; the view lives on this frame and is destroyed,
    // with its last drive icon, when this returns.
    run.view = progress && dialog ? &view : nullptr;
    int fatal = 0;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] { fatal = RunCryptLoop(run, action); });
    // A loop that never ran or threw did not finish its files.
    if (!out.Finished()) fatal = 1;
    return fatal;
}

//// The progress dialog ////

namespace {

INT_PTR ProgressDialogMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    ProcessRunContext& c = Ctx();
    switch (msg) {
        case WM_INITDIALOG: {
            c.currentDialog = dialog;
            c.idleSeconds = 0;
            // An end already requested before the dialog opened becomes a cancel when the
            // PROCESSCANCEL setting is nonzero.
            c.cancelRequested = (c.endRequested && c.settings->I_PROCESSCANCEL() != 0) ? 1 : 0;
            c.runInProgress = true;
            g_progress = {};
            g_progress.busyCursor = true;
            // The arrow with the hourglass where the user may cancel, else the hourglass.
            g_progress.busyKind = ProcessCancelEnabled() ? IDC_APPSTARTING : IDC_WAIT;
            SetDlgItemTextW(dialog, IDT_RUN_PATH, c.parameterText.c_str());
            SetDlgItemTextW(dialog, IDT_RUN_NAME, L"");
            SetDlgItemTextW(dialog, IDT_RUN_TOTALLABEL, T(29).c_str());
            SetDlgItemTextW(dialog, IDT_RUN_COUNTLABEL, T(28).c_str());
            SetDlgItemTextW(dialog, IDT_RUN_CHANNEL, T(267).c_str());
            SetDlgItemTextW(dialog, IDB_RUN_ENCRYPT, T(24).c_str());
            SetDlgItemTextW(dialog, IDB_RUN_DECRYPT, T(25).c_str());
            SendDlgItemMessageW(dialog, IDI_RUN_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_APPLICATION)), 0);
            if (!ProcessCancelEnabled()) EnableCloseItem(dialog, false);
            CenterWindow(dialog);
            // A 12 ms one-shot tick that starts ScanStage.
            SetTimer(dialog, kScanTimer, 12, nullptr);
            return TRUE;
        }
        case WM_SETCURSOR:
            if (g_progress.busyCursor) {
                SetCursor(LoadCursorW(nullptr, g_progress.busyKind));
                // TRUE as the message result keeps the default handling from putting the arrow
                // back.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            break;
        case WM_TIMER:
            if (wp == kScanTimer) ScanStage(dialog);
            // The end timer acts only while the buttons wait; during a run the loops see the
            // cancel themselves.
            if (wp == kEndTimer && g_progress.waitingForChoice && (c.endRequested || c.cancelRequested) &&
                !g_progress.closePosted) {
                g_progress.closePosted = true;
                PostClose(dialog);
            }
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDB_RUN_ENCRYPT:
                case IDB_RUN_DECRYPT:
                    // One run per dialog: a second press (or the automatic press
                    // arriving after the user's) is refused.
                    if (HIWORD(wp) == BN_CLICKED && g_progress.waitingForChoice && !c.runInProgress)
                        WorkStage(dialog, LOWORD(wp) == IDB_RUN_ENCRYPT ? 1 : 2);
                    return TRUE;
                case IDCANCEL:
                    // Cancel and Esc end the dialog only while it waits and nothing runs.
                    if (g_progress.waitingForChoice) {
                        c.idleSeconds = 0;
                        if (!c.runInProgress) EndDialog(dialog, IDCANCEL);
                    }
                    return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off, as Win32 requires for
            // WM_SYSCOMMAND.
            if ((wp & 0xFFF0) == SC_CLOSE) {
                if (c.runInProgress) {
                    if (!c.cancelConfirmPending) AskCancel(dialog);
                } else {
                    EndDialog(dialog, IDCANCEL);
                }
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            break;
        case WM_CLOSE:
            // Ignored during a run, so only the SC_CLOSE path can ask to cancel.
            if (!c.runInProgress) EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_DEVICECHANGE:
            // Removal of the program's own drive requests the end once; the cancel follows the
            // PROCESSCANCEL setting.
            if (!c.endRequested && IsOwnDriveRemoved(wp, lp)) {
                c.endRequested = true;
                c.cancelRequested = c.settings->I_PROCESSCANCEL() != 0 ? 1 : 0;
            }
            // The close is posted only when nothing runs; otherwise the stage closes when it
            // finishes.
            if (!c.runInProgress && (c.endRequested || c.cancelRequested) && !g_progress.closePosted) {
                g_progress.closePosted = true;
                PostClose(dialog);
            }
            return TRUE;
        case WM_DESTROY:
            KillTimer(dialog, kScanTimer);
            KillTimer(dialog, kEndTimer);
            c.ResetIdle();
            // Hands the current-dialog slot back to the main window.
            c.currentDialog = c.mainWindow.load();
            return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK CryptProgressDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // No exception leaves the procedure: out of memory ends the dialog.
    try {
        return ProgressDialogMessage(dialog, msg, wp, lp);
    } catch (...) {
        Ctx().runInProgress = false;
        // Sets the cancel so any loop still polling it stops, and ends with IDABORT.
        Ctx().cancelRequested = 1;
        EndDialog(dialog, IDABORT);
        return TRUE;
    }
}

void ShowCryptProgressDialog(HWND owner) {
    // Modal: returns after EndDialog, with the dialog's own message loop running meanwhile.
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CRYPTPROGRESS), owner, CryptProgressDialogProc, 0);
}

bool TakeHandedInText(HWND mainWindow) {
    std::wstring& text = Ctx().parameterText;
    while (!text.empty() && text.front() == L' ') text.erase(text.begin());
    while (!text.empty() && text.back() == L' ') text.pop_back();
    if (text.empty()) return false;
    if (mainWindow) {
        // Controls 1010 and 1012 of the main window receive the text and a check; a null window
        // skips them.
        SetDlgItemTextW(mainWindow, 1010, text.c_str());
        CheckDlgButton(mainWindow, 1012, BST_CHECKED);
    }
    return true;
}

void ClearHandedInRun(HWND mainWindow) {
    ProcessRunContext& c = Ctx();
    // Also clears the hand-over mark, so the next DecideRunMode sees a text that was not handed
    // over.
    c.parameterText.clear();
    c.handedOver = false;
    if (mainWindow) {
        CheckDlgButton(mainWindow, 1012, BST_UNCHECKED);
        SetDlgItemTextW(mainWindow, 1010, L"");
    }
    // The object, drive and file containers are emptied so the next run starts from nothing.
    c.objects.RESET();
    c.drives.RESET();
    c.files.RESET();
    c.ResetIdle();
}

int ProcessHandedInPath(HWND mainWindow) {
    // Returns 0 in every case; an empty text opens no dialog.
    if (!TakeHandedInText(mainWindow)) return 0;
    ShowCryptProgressDialog(VisibleWindowOrZero(mainWindow));
    ClearHandedInRun(mainWindow);
    return 0;
}
