#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>

#include "runs/RunTexts.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/WorkerThread.h"
#include "runs/FreeSpaceRoute.h"
#include "runs/ProgressViewWin.h"
#include "runs/RunDecisions.h"
#include "runs/RunSessionWin.h"
#include "runs/SecDeleteIds.h"
#include "runs/SecDeleteWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"
#include "settings/IniFile.h"
#include "settings/Language.h"

namespace {

// One deletion run of the session, shown in dialog (null: nothing shown).
// What it tells the user ends the run's hold first: the dialog may close
// from then on.
class Deletion {
  public:
    Deletion(RunSession& s, HWND dialog, DialogState::RunHold* hold)
        : s_(s), c_(s.dialogs), dialog_(dialog), hold_(hold), view_(dialog) {}
    platform::Outcome FileRoute();
    platform::Outcome FreeSpaceRoute(const std::wstring& root);
    platform::Outcome WholeDriveRoute(const std::wstring& root);

  private:
    std::wstring T(int id) const { return s_.Text(id); }
    bool Cancelled() const { return c_.CancelRequested.load() != 0; }
    void EndHold() {
        if (hold_) hold_->End();
    }
    void Message(const std::wstring& text, const std::wstring& caption, UINT style) {
        EndHold();
        c_.ResetIdle();
        CenteredMessageBox(dialog_, text, caption, style);
    }
    platform::Outcome Work(const std::function<platform::Outcome()>& step);
    int Passes() const {
        const int n = s_.bound.settings ? s_.bound.settings->I_SAVEKILLMENUROUND() : 1;
        return n == 1 || n == 3 ? n : 7;
    }
    SecDeleteRun MakeRun();

    RunSession& s_;
    DialogState& c_;
    HWND dialog_;
    DialogState::RunHold* hold_;
    DialogProgressView view_;
};

// The step on its worker. A worker that did not start or threw stays a
// failure after a cancel too: nothing says how far it came, nor what it
// left behind on the drive.
platform::Outcome Deletion::Work(const std::function<platform::Outcome()>& step) {
    platform::Outcome r = platform::Outcome::WorkerFailed();
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] { r = step(); });
    if (!out.Finished()) return platform::ToOutcome(out);
    if (Cancelled()) return platform::Outcome::Cancelled();
    return r;
}

SecDeleteRun Deletion::MakeRun() {
    SecDeleteRun run;
    run.wipe = s_.bound.wipe;
    run.texts = s_.bound.texts;
    run.files = &s_.files;
    run.objects = &s_.objects;
    run.drives = &s_.drives;
    run.stats = &s_.stats;
    run.passes = Passes();
    run.cancel = &c_.CancelRequested;
    run.idleSeconds = &c_.IdleSeconds;
    run.programTimerExpired = &c_.ProgramTimerExpired;
    run.view = dialog_ ? &view_ : nullptr;
    if (const cFileInfo* fi = s_.bound.fileInfo) run.longPath = [fi](const std::wstring& p) { return fi->LongPath(p); };
    return run;
}

platform::Outcome Deletion::FreeSpaceRoute(const std::wstring& root) {
    if ((!s_.bound.freeSpace && !s_.bound.wipeFreeSpace) || !s_.bound.texts) return platform::Outcome::Refused(0, root);
    const platform::Outcome r = Work([&] {
        if (s_.bound.wipeFreeSpace) return s_.bound.wipeFreeSpace(root, Passes());
        return WipeDriveAndFreeSpace(*s_.bound.freeSpace, *s_.bound.texts, dialog_ ? &view_ : nullptr,
                                     {0, IDC_SEC_BAR, IDT_SEC_COUNTER, IDT_SEC_STATUS}, root, Passes(),
                                     c_.CancelRequested, &c_.IdleSeconds);
    });
    if (r.Is() == platform::Ending::Cancelled) return r;
    if (!r.Ok()) {
        Message(T(txt::kDrive) + L" " + root.substr(0, 2) + L"\r\r" + T(txt::kFreeSpaceWipeError), T(txt::kError),
                MB_OK | MB_ICONWARNING);
        return r;
    }
    // Deleted sources that a broken-off run left readable on this volume are
    // gone now. A file that cannot be written keeps the drive: the next
    // start asks again.
    C_MVT_INI_DATA* settings = s_.bound.settings;
    const std::int32_t d = s_.objects.GETDRIVEINDEX(s_.objects.P_LBOUND());
    if (settings && settings->RemoveUnwipedDrive(root, s_.drives.GETVOLUMESERIAL(d)) && s_.bound.iniFile)
        platform::Ignore(s_.bound.iniFile->WriteIniFile());
    return r;
}

platform::Outcome Deletion::WholeDriveRoute(const std::wstring& root) {
    const RunBindings& b = s_.bound;
    const std::wstring drive = root.substr(0, 2);
    auto fail = [&] {
        Message(T(txt::kDrive) + L" " + drive + L"\r\r" + T(txt::kWipeError) + L"\r\r" + T(txt::kDriveInUse),
                T(txt::kError), MB_OK | MB_ICONWARNING);
    };
    // Refused before anything is touched, whatever the scan let through.
    if (!b.wipe || IsProtectedWipeDrive(root, b.windowsDrive, b.programDrive, b.dataFolder)) {
        fail();
        return platform::Outcome::Refused(0, root);
    }
    EmptyRecycleBin(dialog_, root.substr(0, 2) + L"\\", b.recycleBin);
    ULARGE_INTEGER total{};
    GetDiskFreeSpaceExW((drive + L"\\").c_str(), nullptr, &total, nullptr);
    if (dialog_) {
        SetDlgItemTextW(dialog_, IDT_SEC_COUNTER, FormatByteSize(total.QuadPart).c_str());
        SetDlgItemTextW(dialog_, IDT_SEC_STATUS, T(txt::kDelete).c_str());
    }
    SecDeleteRun run = MakeRun();
    const platform::Outcome r =
        Work([&] { return SecDeleteWholeDrive(run, drive, b.windowsDrive, b.programDrive, b.dataFolder); });
    if (r.Is() == platform::Ending::Cancelled) return r;
    if (!r.Ok()) {
        fail();
        return r;
    }
    EndHold();
    // The wipe is done; the format dialog is an offer, and whatever the
    // user does there tells its own story on the screen.
    platform::Ignore(FormatDrive(dialog_, DriveLetterOf(drive), 0, false, b.format));
    return r;
}

platform::Outcome Deletion::FileRoute() {
    if (dialog_) SetDlgItemTextW(dialog_, IDT_SEC_STATUS, T(txt::kPreparing).c_str());
    if (platform::Outcome listed = RunScanObjects(s_, dialog_, IDT_SEC_PATH, IDT_SEC_COUNTER, IDT_SEC_NAME, true, true);
        !listed.Ok()) {
        if (listed.Is() == platform::Ending::WorkerFailed)
            Message(T(txt::kUnexpectedError), L"Morvantide", MB_OK | MB_ICONERROR);
        return listed;
    }
    if (Cancelled()) return platform::Outcome::Cancelled();
    if (dialog_) SetDlgItemTextW(dialog_, IDT_SEC_STATUS, T(txt::kDelete).c_str());
    if (s_.totals.files <= 0) {
        Message(T(txt::kNoFilesFound), T(txt::kNote), MB_OK | MB_ICONINFORMATION);
        return platform::Outcome::Refused(txt::kNoFilesFound);
    }
    s_.stats = {};
    c_.ResetIdle();
    SecDeleteRun run = MakeRun();
    const platform::Outcome r = Work([&] { return SecDeleteFileList(run); });
    // A list that was not finished has its report too: it shows what became of each entry.
    if (r.Is() == platform::Ending::WorkerFailed) s_.stats.fatal = 1;
    if (r.Is() != platform::Ending::Cancelled && !r.Ok()) {
        EndHold();
        c_.ResetIdle();
        // Refused entries belong to this run: the report lists every file that stayed.
        s_.countRefused = true;
        // The deletion is over whatever became of its report; one that failed
        // is told as the program's unexpected error.
        platform::Ignore(ShowEndReport(dialog_, s_, 0, 3));
        s_.stats = {};
    }
    return r;
}

}  // namespace

platform::Outcome SecDelete_class::Launch() {
    DialogState& c = s_.dialogs;
    c.ResetIdle();
    Deletion run(s_, dialog_, hold_);
    platform::Outcome ended = platform::Outcome::Done();
    if (s_.objects.GETTYPE(s_.objects.P_LBOUND()) == 3) {
        const std::wstring root = s_.objects.GETPATH(s_.objects.P_LBOUND()).substr(0, 3);
        if (dialog_ && s_.bound.texts)
            SetDlgItemTextW(dialog_, IDT_SEC_COUNTER, (s_.bound.texts->GetText(txt::kDrive) + L" " + root).c_str());
        ended = freeSpace_ ? run.FreeSpaceRoute(root) : run.WholeDriveRoute(root);
    } else {
        ended = run.FileRoute();
    }
    c.ResetIdle();
    s_.ClearFigures();
    s_.files.RESET();
    return ended;
}

platform::Outcome RunSecDelete(RunSession& session, HWND dialog, int wipeFreeSpace,
                               DialogState::RunHold* hold) {
    SecDelete_class run(session);
    run.P_DLG(dialog);
    run.P_FWIPEFREESPACE(wipeFreeSpace);
    run.P_RUNHOLD(hold);
    return run.Launch();
}
