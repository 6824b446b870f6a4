#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwctype>

#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "platform/WorkerThread.h"
#include "runs/ProcessRunWin.h"
#include "runs/RunDecisions.h"
#include "runs/SecDeleteIds.h"
#include "runs/SecDeleteWin.h"
#include "settings/DialogHelpers.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"
#include "settings/Language.h"

using namespace secctl;

namespace {

ProcessRunContext& Ctx() { return TheProcessRun(); }
std::wstring T(int id) { return Ctx().texts ? Ctx().texts->GetText(id) : std::wstring(); }
bool Cancelled() { return Ctx().cancelRequested.load() != 0; }

// The run writes the dialog's controls from the worker: messages only.
class SecDeleteView final : public CryptView {
  public:
    explicit SecDeleteView(HWND dialog) : dialog_(dialog) {}
    void SetText(int control, const std::wstring& text) override {
        if (dialog_) SetDlgItemTextW(dialog_, control, text.c_str());
    }
    void SetBar(int control, int percent) override {
        if (dialog_) SendDlgItemMessageW(dialog_, control, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }

  private:
    HWND dialog_;
};

void Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    ProcessRunContext& c = Ctx();
    c.runInProgress = false;
    c.ResetIdle();
    CenteredMessageBox(owner, text, caption, style);
}

int Passes() {
    const int n = Ctx().settings ? Ctx().settings->I_SAVEKILLMENUROUND() : 1;
    return n == 1 || n == 3 ? n : 7;
}

SecDeleteRun MakeRun(HWND dialog, SecDeleteView& view) {
    ProcessRunContext& c = Ctx();
    SecDeleteRun run;
    run.wipe = c.wipe;
    run.texts = c.texts;
    run.files = &c.files;
    run.objects = &c.objects;
    run.drives = &c.drives;
    run.stats = &TheRunStatistics();
    run.passes = Passes();
    run.cancel = &c.cancelRequested;
    run.idleSeconds = &c.idleSeconds;
    run.programTimerExpired = &c.programTimerExpired;
    run.view = dialog ? &view : nullptr;
    if (c.fileInfo) run.longPath = [fi = c.fileInfo](const std::wstring& p) { return fi->LongPath(p); };
    return run;
}

void FreeSpaceRoute(HWND dialog, const std::wstring& root) {
    ProcessRunContext& c = Ctx();
    if (!c.freeSpace || !c.texts) return;
    SecDeleteView view(dialog);
    int r = -1;
    (void)platform::RunWorkerAndPump([&] {
        r = WipeDriveAndFreeSpace(*c.freeSpace, *c.texts, dialog ? &view : nullptr, {0, kBar, kCounter, kStatus},
                                  root, Passes(), c.cancelRequested, &c.idleSeconds);
    });
    if (!Cancelled() && r != 0)
        Message(dialog, T(40) + L" " + root.substr(0, 2) + L"\r\r" + T(189), T(49), MB_OK | MB_ICONWARNING);
}

void WholeDriveRoute(HWND dialog, const std::wstring& root) {
    ProcessRunContext& c = Ctx();
    const std::wstring drive = root.substr(0, 2);
    auto fail = [&] {
        Message(dialog, T(40) + L" " + drive + L"\r\r" + T(188) + L"\r\r" + T(192), T(49), MB_OK | MB_ICONWARNING);
    };
    // Refused before anything is touched, whatever the scan let through.
    if (!c.wipe || IsProtectedWipeDrive(root, c.windowsDrive, c.programDrive, c.dataFolder)) {
        fail();
        return;
    }
    EmptyRecycleBin(dialog, root.substr(0, 2) + L"\\", TheSecDeleteSeams().recycleBin);
    ULARGE_INTEGER total{};
    GetDiskFreeSpaceExW((drive + L"\\").c_str(), nullptr, &total, nullptr);
    if (dialog) {
        SetDlgItemTextW(dialog, kCounter, FormatByteSize(total.QuadPart).c_str());
        SetDlgItemTextW(dialog, kStatus, T(47).c_str());
    }
    SecDeleteView view(dialog);
    SecDeleteRun run = MakeRun(dialog, view);
    int r = -1;
    (void)platform::RunWorkerAndPump(
        [&] { r = SecDeleteWholeDrive(run, drive, c.windowsDrive, c.programDrive, c.dataFolder); });
    if (Cancelled()) return;
    if (r != 0) {
        fail();
        return;
    }
    c.runInProgress = false;
    FormatDrive(dialog, std::towupper(drive[0]), 0, false, TheSecDeleteSeams().format);
}

void FileRoute(HWND dialog) {
    ProcessRunContext& c = Ctx();
    if (dialog) SetDlgItemTextW(dialog, kStatus, T(267).c_str());
    RunScanObjects(dialog, kPath, kCounter, kName, true);
    if (Cancelled()) return;
    if (dialog) SetDlgItemTextW(dialog, kStatus, T(47).c_str());
    if (TheRunTotals().files <= 0) {
        Message(dialog, T(187), T(45), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TheRunStatistics() = {};
    c.ResetIdle();
    SecDeleteView view(dialog);
    SecDeleteRun run = MakeRun(dialog, view);
    int r = 0;
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] { r = SecDeleteFileList(run); });
    if (!out.Finished()) r = -51;
    if (!Cancelled() && r != 0) {
        c.runInProgress = false;
        c.ResetIdle();
        // Refused entries belong to this run: the report lists every file that stayed.
        CountRefused() = true;
        ShowEndReport(dialog, 0, 3);
        TheRunStatistics() = {};
    }
}

}  // namespace

SecDeleteSeams& TheSecDeleteSeams() {
    static SecDeleteSeams seams;
    return seams;
}

void SecDelete_class::Launch() {
    ProcessRunContext& c = Ctx();
    c.ResetIdle();
    if (c.objects.GETTYPE(c.objects.P_LBOUND()) == 3) {
        const std::wstring root = c.objects.GETPATH(c.objects.P_LBOUND()).substr(0, 3);
        if (dialog_) SetDlgItemTextW(dialog_, kCounter, (T(40) + L" " + root).c_str());
        if (freeSpace_)
            FreeSpaceRoute(dialog_, root);
        else
            WholeDriveRoute(dialog_, root);
    } else {
        FileRoute(dialog_);
    }
    c.ResetIdle();
    TheRunStatistics() = {};
    TheRunTotals() = {};
    CountRefused() = false;
    c.files.RESET();
}

int RunSecDelete(HWND dialog, int wipeFreeSpace) {
    SecDelete_class run;
    run.P_DLG(dialog);
    run.P_FWIPEFREESPACE(wipeFreeSpace);
    run.Launch();
    return run.P_RESULT();
}
