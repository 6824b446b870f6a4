/*
 * Runs the modal dialog that copies the existing installation files into a new dated folder and
 * shows each file's outcome. Once the dialog is shown, Started fills the list, sizing nothing yet
 * and finding files and icons on a worker through the guard. "Save as..." picks a parent and dates
 * a folder beneath it. OK calls Save, which greys the controls and pauses; SaveProgramFiles then
 * sizes each file and runs the copier while a timer polls ShowProgress. The copy pointer is set
 * only while the copier runs, so Aborted and ShowProgress reach it only then, and the row texts
 * are written after it returns.
 */
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/CopyFiles.h"
#include "app/MainStateWin.h"
#include "app/MainTexts.h"
#include "app/SaveProgramFiles.h"
#include "app/SaveProgramFilesIds.h"
#include "app/SaveProgramFilesWin.h"
#include "platform/File.h"
#include "settings/Language.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "resources/version/Version.h"

namespace {

// Message handles timer ticks only for this id, and WM_DESTROY kills it as well, in case the
// dialog goes while a copy runs.
constexpr UINT_PTR kProgressTimer = 4003;
constexpr UINT kProgressMs = 250;

// The dialog's state behind DWLP_USER. The backup folder lives here, not in
// the program's parameter text, which belongs to the runs.
struct SaveFilesState final : SuiteDialog {
    SaveFilesState(const SaveProgramFilesData& d, DialogState& state, const C_LANGUAGE& t)
        : SuiteDialog(state, Options{.ownDrive = d.programDrive}), in(d), texts(t), dialogs(state) {}
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    // The list is filled once the dialog is on screen.
    void Started(HWND dialog) override;
    // With a copy running, asks the copier to cancel; between copies copy is null and an abort has
    // nothing to stop.
    void Aborted() override {
        if (copy) copy->P_CANCEL(1);
    }

    std::wstring T(int id) const { return texts.GetText(id); }
    void FillList(HWND dialog);
    int SaveProgramFiles(HWND dialog, const std::wstring& folder);
    void Save(HWND dialog);
    void ShowProgress(HWND dialog);

    // References to the caller's data, state and texts; ShowSaveProgramFilesDialog keeps these
    // alive for the whole modal run.
    const SaveProgramFilesData& in;
    const C_LANGUAGE& texts;
    DialogState& dialogs;
    std::vector<std::wstring> files;  // the rows of the list, in order
    // One icon index per row, as PathSmallIcon returned it (1-based), parallel to files.
    std::vector<int> icons;
    HIMAGELIST images = nullptr;  // the list view's: it does not share it (no LVS_SHAREIMAGELISTS)
    // parent is the last folder picked and where the next browse starts; backupFolder is the dated
    // folder beneath it and stays empty until the first pick, which makes OK do nothing.
    std::wstring parent, backupFolder;
    cCopyFilesMain* copy = nullptr;  // while the copy runs
    std::int64_t totalBytes = 0;
    // What the bar and the selection last showed, so ShowProgress sends only changes; -1 means
    // nothing has been shown yet.
    int shownPercent = -1, shownIndex = -1;
};

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on ? TRUE : FALSE); }

void SetCell(HWND list, int row, int column, const std::wstring& text) {
    ListView_SetItemText(list, row, column, const_cast<wchar_t*>(text.c_str()));
}
void Select(HWND list, int row, bool on) {
    ListView_SetItemState(list, row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// The list's rows: which files exist and their icons are found on a worker
// (slow media answer late); the rows are added here, on the GUI thread.
void SaveFilesState::FillList(HWND dialog) {
    HWND list = Item(dialog, IDC_SAVEFILES_LIST);
    // Starts with room for 8 icons and grows by 8; PathSmallIcon adds the icons to it on the
    // worker.
    images = ImageList_Create(SmallIconSize(), SmallIconSize(), ILC_COLOR32 | ILC_MASK, 8, 8);
    ListView_SetImageList(list, images, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const std::wstring title = T(txt::kFile);
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH | LVCF_TEXT;
        // A placeholder width; the columns are fitted after the rows are in.
        col.cx = 10;
        col.pszText = const_cast<wchar_t*>(c == 0 ? title.c_str() : L"");
        ListView_InsertColumn(list, c, &col);
    }
    std::vector<std::wstring> found;
    std::vector<int> foundIcons;
    // Results go to locals first, so a run that fails leaves files and icons empty and the list
    // shows no rows.
    const platform::Outcome out = Guard().Run([&] {
        found = BackupCandidates(in.files, [](const std::wstring& f) { return platform::FileExists(f); });
        for (const std::wstring& f : found) foundIcons.push_back(PathSmallIcon(f, images));
    });
    if (out.Ok()) {
        files = std::move(found);
        icons = std::move(foundIcons);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        // PathSmallIcon counts from 1; 0 is no icon.
        item.iImage = i < icons.size() && icons[i] > 0 ? icons[i] - 1 : I_IMAGENONE;
        item.pszText = const_cast<wchar_t*>(files[i].c_str());
        ListView_InsertItem(list, &item);
    }
    for (int c = 0; c < 2; ++c) FitListColumn(list, c);
    ListView_SetColumnWidth(list, 2, LVSCW_AUTOSIZE_USEHEADER);  // the last one fills the list
}

// Polled while the copy runs: the bar and the row being copied.
void SaveFilesState::ShowProgress(HWND dialog) {
    if (!copy) return;
    // The bar only moves forward: a reading below the last one shown is ignored.
    const int percent = BackupPercent(copy->P_STATUS_BYTES(), totalBytes);
    if (percent > shownPercent) {
        shownPercent = percent;
        SendDlgItemMessageW(dialog, IDC_SAVEFILES_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
    // The row the copier is on; the previous row is deselected, so only the row being copied stays
    // highlighted.
    const int index = copy->P_STATUS_INDEX();
    if (index != shownIndex) {
        HWND list = Item(dialog, IDC_SAVEFILES_LIST);
        if (shownIndex >= 0) Select(list, shownIndex, false);
        Select(list, index, true);
        ListView_EnsureVisible(list, index, FALSE);
        shownIndex = index;
    }
}

// 0 when every file was copied and verified, 1 after any failure.
int SaveFilesState::SaveProgramFiles(HWND dialog, const std::wstring& folder) {
    HWND list = Item(dialog, IDC_SAVEFILES_LIST);
    const int n = static_cast<int>(files.size());
    // No rows means nothing to copy, which counts as success.
    if (n == 0) return 0;
    std::vector<std::wstring> targets(files.size());
    std::vector<std::int64_t> bytes(files.size());
    std::vector<std::int32_t> errors(files.size(), 0), verified(files.size(), 0);
    totalBytes = 0;
    for (int i = 0; i < n; ++i) {
        // Each row is highlighted while its target path and size are worked out.
        Select(list, i, true);
        SetCell(list, i, 1, L"");
        SetCell(list, i, 2, L"");
        targets[i] = BackupTargetPath(folder, files[i]);
        // Opens existing files only: asking for a size creates nothing.
        const std::int64_t size = GetFileSize64(files[i]);
        // A size below 1 counts as 0 bytes; for example, sizes 100, 0 and 300 give a total of 400.
        bytes[i] = size < 1 ? 0 : size;
        totalBytes += bytes[i];
        Select(list, i, false);
    }

    cCopyFilesData data;
    // The copier is given these vectors' data pointers, so none of them may be resized before Run
    // returns; errors and verified are read per row afterwards.
    data.DIMAT(files.data(), targets.data(), bytes.data(), errors.data(), verified.data(), 0, n - 1);
    cCopyFilesMain copier;
    copier.P_DATA(&data);
    copier.P_VERIFY(1);
    copier.P_FORCE(0);
    copier.P_SHAREMODE(1);
    SendDlgItemMessageW(dialog, IDC_SAVEFILES_PROGRESS, PBM_SETPOS, 0, 0);
    shownPercent = 0;
    shownIndex = -1;
    // copy points at this stack object only while Run lasts; the timer is killed and the pointer
    // cleared right after, so later ticks and aborts find it null.
    copy = &copier;
    SetTimer(dialog, kProgressTimer, kProgressMs, nullptr);
    // A fault inside Run makes the outcome fail, and that alone sets the result to 1.
    const platform::Outcome out = Guard().Run([&] { copier.Run(); });
    KillTimer(dialog, kProgressTimer);
    copy = nullptr;
    if (shownIndex >= 0) Select(list, shownIndex, false);
    SendDlgItemMessageW(dialog, IDC_SAVEFILES_PROGRESS, PBM_SETPOS, 100, 0);

    // Any row whose status is not the OK text also sets the result to 1. Only rows with an error
    // code are selected again, so a row that failed only its verify shows its status but is not
    // highlighted.
    int result = out.Ok() ? 0 : 1;
    const std::wstring ok = T(txt::kOk);
    for (int i = 0; i < n; ++i) {
        const std::wstring status = BackupRowStatus(errors[i], verified[i], ok);
        if (status != ok) {
            result = 1;
            if (errors[i] != 0) Select(list, i, true);
        }
        // The status goes in the second column and the target path in the third, each after an
        // arrow.
        SetCell(list, i, 1, L" -> " + status);
        SetCell(list, i, 2, L" -> " + targets[i]);
    }
    FitListColumn(list, 1);
    FitListColumn(list, 2);
    return result;
}

void SaveFilesState::Started(HWND dialog) {
    FillList(dialog);
    // With no existing files, Save as and Close stay grey.
    const bool any = !files.empty();
    Enable(dialog, IDB_SAVEFILES_SAVEAS, any);
    Enable(dialog, IDB_SAVEFILES_CLOSE, any);
    dialogs.ResetIdle();
}

void SaveFilesState::Save(HWND dialog) {
    int r = 0;
    {
        // The busy hold covers this whole block, copy included; the warning after the block shows
        // only when the copy failed and no end was requested.
        const BusyGuard::Hold busy(Guard());
        EnableCloseItem(dialog, false);
        ShowWindow(Item(dialog, IDC_SAVEFILES_PROGRESS), SW_SHOW);
        Enable(dialog, IDB_SAVEFILES_SAVEAS, false);
        Enable(dialog, IDB_SAVEFILES_CLOSE, false);
        Enable(dialog, IDB_SAVEFILES_OK, false);
        // The bar and the greyed buttons show before the copy begins; the
        // guard holds the end request meanwhile.
        PauseWithMessages(in.pauseBeforeCopyMs);
        // An end that came meanwhile starts no copy.
        r = dialogs.EndRequested ? 1 : SaveProgramFiles(dialog, backupFolder);
        // After a failure the user may retry this folder; a new backup
        // always needs a new "Save as...", which dates a new folder.
        Enable(dialog, IDB_SAVEFILES_SAVEAS, true);
        Enable(dialog, IDB_SAVEFILES_OK, r != 0);
        Enable(dialog, IDB_SAVEFILES_CLOSE, true);
        EnableCloseItem(dialog, true);
    }
    if (r != 0 && !dialogs.EndRequested)
        CenteredMessageBox(dialog, T(txt::kUnexpectedError), suite::kProduct, MB_ICONWARNING);
}

INT_PTR SaveFilesState::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    INT_PTR result = FALSE;
    switch (msg) {
        // Every button and the close item start grey, and the bar stays hidden until a copy;
        // Started enables the buttons once the list is filled.
        case WM_INITDIALOG:
            CenterWindow(dialog);
            SetWindowTextW(dialog, T(txt::kSaveProgramFilesTitle).c_str());
            SetDlgItemTextW(dialog, IDT_SAVEFILES_FRAME, T(txt::kFilesStored).c_str());
            SetDlgItemTextW(dialog, IDB_SAVEFILES_SAVEAS, T(txt::kSaveAs).c_str());
            SetDlgItemTextW(dialog, IDB_SAVEFILES_CLOSE, T(txt::kClose).c_str());
            SetDlgItemTextW(dialog, IDB_SAVEFILES_OK, T(txt::kOk).c_str());
            SetFocus(Item(dialog, IDB_SAVEFILES_SAVEAS));
            SetFocus(Item(dialog, IDC_SAVEFILES_LIST));
            SendDlgItemMessageW(dialog, IDC_SAVEFILES_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            ShowWindow(Item(dialog, IDC_SAVEFILES_PROGRESS), SW_HIDE);
            Enable(dialog, IDB_SAVEFILES_OK, false);
            Enable(dialog, IDB_SAVEFILES_SAVEAS, false);
            Enable(dialog, IDB_SAVEFILES_CLOSE, false);
            EnableCloseItem(dialog, false);
            StartAfterShow(dialog, 12);
            // FALSE because focus was set here; returning TRUE would let the system move focus to
            // the dialog's first control.
            return FALSE;
        case WM_TIMER:
            if (wp == kProgressTimer) ShowProgress(dialog);
            result = TRUE;
            break;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDB_SAVEFILES_SAVEAS: {
                    dialogs.ResetIdle();
                    std::wstring chosen;
                    // A cancelled choice keeps the folder chosen before.
                    if (BrowseForFolder(dialog, parent, T(txt::kSaveProgramFilesTitle), BrowseFolderRequest{},
                                        chosen) &&
                        !chosen.empty()) {
                        parent = chosen;
                        // Each pick takes a new timestamp, so picking the same parent twice gives
                        // two different folders.
                        backupFolder = BackupFolderName(chosen, TimestampText(), in.programVersion);
                        SetDlgItemTextW(dialog, IDE_SAVEFILES_FOLDER, backupFolder.c_str());
                        Enable(dialog, IDB_SAVEFILES_OK, true);
                    }
                    return TRUE;
                }
                case IDB_SAVEFILES_OK:
                    // OK before any folder was chosen does nothing.
                    if (backupFolder.empty()) return TRUE;
                    dialogs.ResetIdle();
                    Save(dialog);
                    break;
                case IDB_SAVEFILES_CLOSE:
                    // Close goes through WM_SYSCOMMAND with SC_CLOSE, so it ends the dialog the
                    // same way the close box does.
                    SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return TRUE;
            }
            break;
        case WM_DESTROY: KillTimer(dialog, kProgressTimer); return TRUE;
    }
    return result;
}

// The shared dialog procedure, instantiated for this state type.
constexpr DLGPROC SaveProgramFilesDialogProc = SuiteDialogProc<SaveFilesState>;

}  // namespace

platform::Outcome ShowSaveProgramFilesDialog(HWND owner, const SaveProgramFilesData& data, DialogState& dialogs,
                                             const C_LANGUAGE& texts) {
    SaveFilesState state(data, dialogs, texts);
    // The state lives in this stack frame for the whole modal run; Ended turns the dialog's result
    // into the outcome.
    return ShowSuiteDialog(owner, IDD_SAVEFILES, state, SaveProgramFilesDialogProc).Ended();
}
