#include "runs/RunSessionWin.h"

#include "runs/RunTexts.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "platform/WorkerThread.h"
#include "runs/EndReportWin.h"
#include "runs/RunDecisions.h"
#include "runs/ScanDrives.h"
#include "runs/ScanObjects.h"
#include "runs/ScanParams.h"
#include "ui/DialogHelpersWin.h"
#include "settings/IniData.h"
#include "settings/Language.h"

platform::Outcome RunScanParams(RunSession& s, HWND dialog, int pathControl, int nameControl,
                                const std::wstring& parameters, bool windowsDriveCheck, bool progress,
                                bool selectedLinks) {
    const RunBindings& b = s.bound;
    static const C_MVT_SC_ENGINE_CONST engineConst;
    cMvtScanParams scan;
    scan.P_DLG(dialog);
    scan.P_DLGVIEW(progress ? 1 : 0);
    scan.P_CTLPATHNAME(pathControl);
    scan.P_CTLFILENAME(nameControl);
    scan.P_OMVTCONST(&engineConst);
    scan.P_OFAV(b.favorites);
    scan.P_OEX(b.excluded);
    scan.P_OFILEINFO(b.fileInfo);
    scan.P_OOBJECTDATA(&s.objects);
    scan.P_ODRIVEDATA(&s.drives);
    scan.P_PARAMETERS(parameters);
    scan.P_MVTEXEDRIVE(b.programDrive);
    scan.P_WINDRIVE(b.windowsDrive);
    scan.P_DATDIR(b.dataFolder);
    scan.P_WINDRIVECHECK(windowsDriveCheck ? 1 : 0);
    scan.P_SELECTEDLINKS(selectedLinks ? 1 : 0);
    if (platform::Outcome out = platform::ToOutcome(platform::RunWorkerAndPump([&] { scan.ThreadBody(); }));
        !out.Ok()) {
        s.objects.RESET();
        s.drives.RESET();
        return out;
    }
    s.usbAdfs = b.usbMode && b.settings && b.settings->I_ADFS() == 1;
    const int refusals = s.drives.P_ERRORCOUNT() + s.objects.P_ERRORCOUNT() + s.objects.P_FAVCONFLICTS();
    if (refusals > 0) return platform::Outcome::Refused();
    DriveScanRules rules{s.usbAdfs, b.programDrive, b.settings ? b.settings->I_WIPEAFTERENCRYPTHD() : 0,
                         b.settings ? b.settings->I_WIPEAFTERENCRYPTHDPASS() : 0};
    if (b.texts) s.parameterText = EvaluateDriveScan(s.objects, s.drives, rules, *b.texts);
    return platform::Outcome::Done();
}

platform::Outcome RunScanObjects(RunSession& s, HWND dialog, int pathControl, int countControl, int totalControl,
                                 bool progress, bool listRunTemps) {
    cMvtScanObjects scan;
    scan.P_OEXCLUDED(s.bound.excluded);
    scan.P_ODATA(&s.files);
    scan.P_DLG(dialog);
    scan.P_DLGVIEW(progress ? 1 : 0);
    scan.P_CTLPATH(pathControl);
    scan.P_CTLCOUNT(countControl);
    scan.P_CTLTOTAL(totalControl);
    scan.P_SYSTEMIGNORE(0);
    scan.P_LISTRUNTEMPS(listRunTemps ? 1 : 0);
    scan.P_CANCELPTR(&s.dialogs.CancelRequested);
    scan.SetListingStop(s.bound.listingStop);
    for (std::int32_t i = s.objects.P_LBOUND(); i <= s.objects.P_UBOUND(); ++i) {
        const std::int32_t type = s.objects.GETTYPE(i);
        if (type >= 1 && type <= 3) scan.ADDSCANOBJECTS(s.objects.GETPATH(i), type, i);
    }
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        if (s.bound.listObjects)
            s.bound.listObjects(scan);
        else
            scan.ThreadBody();
    });
    if (!out.Finished()) {
        // Nothing half-listed may be processed; the caller tells the user.
        s.files.RESET();
        return platform::ToOutcome(out);
    }
    if (s.dialogs.CancelRequested != 0) return platform::Outcome::Cancelled();
    RunTotals& t = s.totals;
    t.files = s.files.P_COUNT();
    t.totalBytes = s.files.P_TOTALBYTES();
    t.errorCount = s.files.P_ERRORCOUNT();
    t.errorBytes = s.files.P_ERRORBYTES();
    return platform::Outcome::Done();
}

platform::Outcome RunScanDrives(RunSession& s, HWND dialog) {
    cMvtScanDrives scan;
    scan.P_DLG(dialog);
    scan.P_OFILEDATA(&s.files);
    scan.P_OOBJECTDATA(&s.objects);
    scan.P_ODRIVEDATA(&s.drives);
    return platform::ToOutcome(platform::RunWorkerAndPump([&] { scan.ThreadBody(); }));
}

platform::Outcome ShowFirstRefusal(RunSession& s, HWND owner) {
    if (!s.bound.texts) return platform::Outcome::Refused(0);
    const RefusalMessage m = FirstRefusal(s.objects, s.drives, *s.bound.texts);
    if (!m.found) return platform::Outcome::Refused(0);
    if (CenteredMessageBox(owner, m.text, s.bound.texts->GetText(txt::kNote), static_cast<UINT>(m.style) | MB_OK) == 0)
        return platform::Outcome::Failed(0, platform::SystemError(GetLastError()));
    return platform::Outcome::Done();
}

platform::Outcome RunCryptFiles(RunSession& s, CryptView* view, int action) {
    CryptRun run = MakeCryptRun(s);
    run.view = view;
    platform::Outcome ended = platform::Outcome::Done();
    const std::function<void()> loop = [&] { ended = RunCryptLoop(run, action); };
    const platform::WorkerOutcome out =
        s.bound.cryptWorker ? s.bound.cryptWorker(run, loop) : platform::RunWorkerAndPump(loop);
    // A loop that never ran or threw did not finish its files. One that
    // threw has wiped its buffers itself; one that never ran has nothing
    // to protect but them.
    if (!out.Finished()) {
        s.stats.fatal = 1;
        if (out.end == platform::WorkerEnd::NotStarted && s.bound.engine) s.bound.engine->ClearBuffers();
        return platform::Outcome::WorkerFailed(platform::SystemError(out.win32));
    }
    return ended;
}

platform::Outcome ShowEndReport(HWND owner, RunSession& s, int all, int action) {
    if (!s.bound.texts) return platform::Outcome::Refused(0);
    EndReportDialog d{ReportInput{&s.files, &s.drives, &s.stats, s.bound.texts, action, all != 0, s.countRefused},
                      &s.dialogs};
    return ShowEndReportDialog(owner, d).Ended();
}

