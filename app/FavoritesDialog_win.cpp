/*
 * Runs the favourites window as a suite dialog: FavoritesWindow holds the state, Message routes
 * the window's messages to its handlers, and the list view is kept in step with the rows vector.
 * The first refill waits until the window shows; it sorts and checks every favourite on a worker
 * under Guard, and fills the list on the window's thread. Manage switches to edit mode, where Add,
 * drops and Remove change only the rows, until Save writes them to the favourites and the settings
 * file or CancelEdits refills from the saved favourites. Continue builds the run text and closes
 * the window, and ShowFavoritesDialog returns that result.
 */
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Favorites.h"
#include "app/FavoritesDialogWin.h"
#include "app/FavoritesIds.h"
#include "app/MainRules.h"
#include "app/MainTexts.h"
#include "engine/PhrFile.h"
#include "engine/ScEngineConst.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"
#include "settings/IniSystem.h"
#include "settings/Language.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"

namespace {

// The program's icon resource, set as the window's small icon in Init.
constexpr int kProgramIconId = 500;
// Room for a folder and many names from the open-file dialog.
constexpr DWORD kChoiceChars = 32768;

const int kNormalButtons[] = {IDB_FAV_MANAGE, IDB_FAV_SELECTALL, IDB_FAV_CONTINUE};
// The edit-mode buttons, shown and hidden together by ShowModeButtons.
const int kEditButtons[] = {IDB_FAV_SAVE, IDB_FAV_CANCEL, IDB_FAV_REMOVE, IDB_FAV_ADD};

// The window's state behind DWLP_USER. The list view mirrors rows: row i
// of the view is rows[i], the path as it is stored ("**" kept). The first
// refill runs once the window shows (Started).
struct FavoritesWindow final : SuiteDialog {
    // The window keeps references to d and s, so both must outlive it; ShowFavoritesDialog's own
    // arguments do, since it returns only after the window has closed.
    FavoritesWindow(const FavoritesDialogData& d, const FavoritesDialogServices& s)
        : SuiteDialog(s.dialogs, Options{.ownDrive = d.programDrive}), data(d), services(s), dialogs(s.dialogs), help(s.help) {}

    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND dialog) override;
    // The program must end: unsaved edits are dropped, nothing is asked.
    void EndForProgram(HWND dialog) override {
        modified = false;
        SuiteDialog::EndForProgram(dialog);
    }
    // With the cancel of processes allowed the list is built under the
    // arrow with the hourglass, which says that the window still answers.
    LPCWSTR BusyCursor() const override {
        return services.settings.I_ENABLEPROCESSCANCEL() == 1 ? IDC_APPSTARTING : IDC_WAIT;
    }

    // A text of the program's language, looked up by its id.
    std::wstring T(int id) const { return services.texts.GetText(id); }
    const std::wstring& Drive() const { return data.programDrive; }
    HWND List(HWND dialog) const { return GetDlgItem(dialog, IDC_FAV_LIST); }

    void Init(HWND dialog);
    // The overload for the window's own favourites; SortAsSaved passes a scratch favourites object
    // instead.
    void GroupRefresh(HWND dialog, bool group, bool refresh) { GroupRefresh(dialog, services.favorites, group, refresh); }
    void GroupRefresh(HWND dialog, C_MVT_INI_FAV& favorites, bool group, bool refresh);
    void SortAsSaved(HWND dialog, const std::vector<std::wstring>& added);
    void FillList(HWND dialog, const fav::Refill& refill);
    void InsertRow(HWND dialog, int index, const std::wstring& stored, int image);
    bool AddFavoriteToList(HWND dialog, const std::wstring& path);
    void AddFromOutside(HWND dialog, const std::vector<std::wstring>& names);
    void ShowModeButtons(HWND dialog);
    void UpdateSelectionButtons(HWND dialog);
    void Layout(HWND dialog);
    fav::Size ClientSize(HWND dialog) const;
    void Manage(HWND dialog);
    void ShowAddMenu(HWND dialog);
    void AddChosen(HWND dialog, bool files);
    void Remove(HWND dialog);
    void Save(HWND dialog);
    void CancelEdits(HWND dialog);
    void SelectAll(HWND dialog);
    void Continue(HWND dialog);
    void Close(HWND dialog);
    // A close with unsaved edits asks whether to save them.
    void OnClose(HWND dialog, CloseBy) override { Close(dialog); }
    void Drop(HWND dialog, HDROP drop);
    std::vector<int> SelectedRows(HWND dialog) const;

    const FavoritesDialogData& data;
    const FavoritesDialogServices& services;
    DialogState& dialogs;
    const cHtmlHelp* help;  // the program's help, for the tips
    // Changed only by InsertRow, FillList and Remove, each of which changes the list view in the
    // same step.
    std::vector<std::wstring> rows;
    fav::Refill shown;  // the last refill, for what normal mode offers
    platform::UniqueImageList images;  // the list view shares it (LVS_SHAREIMAGELISTS)
    // Set by each add and remove, cleared by Save, CancelEdits and EndForProgram; Close asks about
    // saving only while it is set.
    bool modified = false;
    // Decides which buttons show, whether Continue or Remove can be enabled, and whether drops
    // count.
    bool editMode = false;
    bool started = false;  // the first refill is done
    // Filled only by Continue and handed back by ShowFavoritesDialog.
    FavoritesResult result;
};

// The dialog procedure that ShowFavoritesDialog passes along with the window.
constexpr DLGPROC FavoritesDialogProc = SuiteDialogProc<FavoritesWindow>;

// A rectangle given in dialog units, converted to this dialog's pixels by its font.
RECT DialogUnits(HWND dialog, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    return r;
}

// Moves and sizes a control given in dialog units, leaving its z-order and the activation alone.
void Place(HWND dialog, int id, int x, int y, int w, int h) {
    const RECT r = DialogUnits(dialog, x, y, w, h);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowControl(HWND dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }

void SizeColumns(HWND list) {
    // Both columns are first fitted to their content.
    for (int c = 0; c < 2; ++c) FitListColumn(list, c);
    // The last column reaches the list's right edge: the header would
    // otherwise show a third column without a title.
    RECT client{};
    GetClientRect(list, &client);
    const int rest = client.right - ListView_GetColumnWidth(list, 0);
    // Only widens: a client 400 pixels wide with columns of 150 and 200 sets the second to 250; a
    // second column already wider than the rest keeps its width.
    if (rest > ListView_GetColumnWidth(list, 1)) ListView_SetColumnWidth(list, 1, rest);
}

// The window's outer size for a client area of so many dialog units.
SIZE OuterSize(HWND dialog, fav::Size client) {
    // Client dialog units become pixels, then AdjustWindowRectEx adds the frame for the window's
    // current styles; FALSE computes it as for a window without a menu.
    RECT r = DialogUnits(dialog, 0, 0, client.width, client.height);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    return {r.right - r.left, r.bottom - r.top};
}

// The open-file dialog's text: one path, or a folder and names separated
// by NUL; false on cancel, and on a failure, which it tells as the main
// program tells the dialog's failure.
bool ChooseFiles(HWND owner, const FavoritesWindow& w, std::wstring& chosen) {
    // The same request each time: the window's title, the program's file filter, room for
    // kChoiceChars characters, and any extension.
    OpenFilesRequest request;
    request.title = w.T(txt::kFavorites);
    request.filter = FileChoiceFilter(w.services.texts);
    request.bufferChars = kChoiceChars;
    request.defaultExtension = L"*.*";
    const platform::Result<std::wstring> picked = PickOpenFiles(owner, request, w.services.openFiles);
    // Only a failure is told; a cancel ends quietly, and both leave chosen unchanged.
    if (picked.Ended().Is() == platform::Ending::Failed)
        CenteredMessageBox(owner,
                           mainrules::UnexpectedFailureMessage(w.services.texts, L"Favorites.GetOpenFileName",
                                                               picked.Ended()),
                           w.T(txt::kFavorites), MB_ICONERROR);
    if (picked.Ok()) chosen = picked.Value();
    return picked.Ok();
}

// Runs from WM_INITDIALOG: it sets the texts and icons, builds the two empty columns and an image
// list, sizes the window from the settings and centres it, and leaves the first refill to Started.
void FavoritesWindow::Init(HWND dialog) {
    modified = editMode = false;

    // LR_SHARED: the system keeps the icon, so nothing here destroys it.
    if (HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId),
                                                   IMAGE_ICON, SmallIconSize(), SmallIconSize(), LR_SHARED)))
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    // Each button and the conflict text get their label in the program's language.
    const std::pair<int, int> labels[] = {
        {IDB_FAV_MANAGE, txt::kManage}, {IDB_FAV_SELECTALL, txt::kSelectAll}, {IDB_FAV_CONTINUE, txt::kContinue},
        {IDB_FAV_SAVE, txt::kSave},     {IDB_FAV_CANCEL, txt::kCancel},       {IDB_FAV_REMOVE, txt::kRemove},
        {IDB_FAV_ADD, txt::kAdd},       {IDT_FAV_CONFLICT, txt::kNameConflictsFile}};
    for (const auto& [id, text] : labels) SetDlgItemTextW(dialog, id, T(text).c_str());
    // The conflict line's icon is the system's error icon at its default size.
    SendDlgItemMessageW(dialog, IDI_FAV_CONFLICT, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 0, 0,
                                                            LR_SHARED | LR_DEFAULTSIZE)),
                        0);

    HWND list = List(dialog);
    // A click anywhere in a row selects the whole row.
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const std::wstring titles[2] = {T(txt::kFileOrFolder), T(txt::kLocation)};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<wchar_t*>(titles[c].c_str());
        // A starting width of 10 dialog units in pixels; SizeColumns fits the columns once rows
        // are in.
        col.cx = DialogUnits(dialog, 0, 0, 10, 0).right;
        ListView_InsertColumn(list, c, &col);
    }
    // Replaced by a fresh image list at each FillList.
    images.reset(ImageList_Create(SmallIconSize(), SmallIconSize(), ILC_COLOR32 | ILC_MASK, 8, 8));
    ListView_SetImageList(list, images.get(), LVSIL_SMALL);

    // The stored size is clamped before use, so a settings file with an out-of-range size still
    // opens the window within the limits.
    const fav::Size size = fav::ClampSize({services.settings.I_FAVWINWIDTH(), services.settings.I_FAVWINHEIGHT()});
    const SIZE outer = OuterSize(dialog, size);
    // Sets only the size; CenterWindow then places the window.
    SetWindowPos(dialog, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(dialog);
    CenterWindow(dialog);
    SetWindowTextW(dialog, T(txt::kFavorites).c_str());
    StartAfterShow(dialog);
}

// The first refill, once the window shows: sorting and checking the
// favourites touches the disk for each of them.
void FavoritesWindow::Started(HWND dialog) {
    // Grouping is asked only when there are favourites; the refresh always runs, so an empty list
    // also gets its buttons.
    GroupRefresh(dialog, services.favorites.P_FAVCOUNT() > 0, true);
    // Set before ShowModeButtons, so that Manage is enabled and the list takes the focus.
    started = true;
    ShowModeButtons(dialog);
}

// Sorting and the disk checks run on a worker; the rows are put into the
// list here, on the window's own thread.
void FavoritesWindow::GroupRefresh(HWND dialog, C_MVT_INI_FAV& favorites, bool group, bool refresh) {
    // The drive and the encrypted extension are read here, on the window's thread, before the
    // worker starts.
    const std::wstring drive = Drive();
    const std::wstring ext = [] {
        // The engine gives the extension as a narrow string; each char is copied into a wchar_t.
        const std::string e = C_MVT_SC_ENGINE_CONST::GetEncryptedExt();
        return std::wstring(e.begin(), e.end());
    }();
    const std::wstring reading = T(txt::kFavorites) + L" - ";
    const cFileInfo& files = services.files;
    fav::Refill refill;
    const platform::Outcome outcome = Guard().Run([&] {
        if (group) favorites.FAVSORT_GROUPTYPE(drive, ext);
        // With refresh false only the grouping runs, and the list keeps its rows.
        if (!refresh) return;
        refill = fav::BuildRows(favorites, drive, [&](const std::wstring& path) {
            // The caption shows which favourite is being read (a message
            // to the window's thread, which pumps meanwhile).
            SetWindowTextW(dialog, (reading + path).c_str());
            // A drive root counts as present without asking FileExists.
            return files.IsDriveRoot(path) || files.FileExists(path);
        });
    });
    // Any outcome other than a successful one throws, leaving the list and shown as they were.
    if (!outcome.Ok()) throw std::runtime_error("favourites refill");
    if (refresh) {
        // shown changes only on a refresh, so ShowModeButtons goes on reading the last filled
        // list's conflict state.
        shown = std::move(refill);
        FillList(dialog, shown);
    }
    // Puts back the caption that the existence checks overwrote.
    SetWindowTextW(dialog, T(txt::kFavorites).c_str());
}

// The list item goes in first, and the stored path then goes into rows at the index the view
// actually used, so rows stays aligned with the view wherever the view places the item.
void FavoritesWindow::InsertRow(HWND dialog, int index, const std::wstring& stored, int image) {
    const fav::RowText text = fav::SplitRowPath(stored);
    HWND list = List(dialog);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.iImage = image;
    item.pszText = const_cast<wchar_t*>(text.name.c_str());
    const int at = ListView_InsertItem(list, &item);
    // The folder column is set on the item that was inserted.
    ListView_SetItemText(list, at, 1, const_cast<wchar_t*>(text.folder.c_str()));
    rows.insert(rows.begin() + at, stored);
}

// The shell's icon of the path in the image list, or no image.
int ShellImage(const std::wstring& path, HIMAGELIST images) {
    // The return is read as the image list's new count, so the icon just added sits at count - 1:
    // a list of 3 icons returning 4 gives image 3; zero or less means no image.
    const int count = PathSmallIcon(path, images);
    return count > 0 ? count - 1 : I_IMAGENONE;
}

void FavoritesWindow::FillList(HWND dialog, const fav::Refill& refill) {
    HWND list = List(dialog);
    // A fresh image list at each fill keeps the icons of earlier fills from piling up; the view
    // gets it before images takes it over from the old one.
    HIMAGELIST fresh = ImageList_Create(SmallIconSize(), SmallIconSize(), ILC_COLOR32 | ILC_MASK, 8, 8);
    ListView_SetImageList(list, fresh, LVSIL_SMALL);
    images.reset(fresh);
    ListView_DeleteAllItems(list);
    rows.clear();
    // All conflict rows share one error icon, added at the first conflict row only.
    int conflictImage = I_IMAGENONE;
    for (const fav::Row& row : refill.rows) {
        int image = I_IMAGENONE;
        if (row.icon == fav::RowIcon::Conflict) {
            if (conflictImage == I_IMAGENONE) {
                HICON icon = static_cast<HICON>(
                    LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, SmallIconSize(), SmallIconSize(), LR_SHARED));
                const int at = icon ? ImageList_AddIcon(images.get(), icon) : -1;
                // An icon that cannot be loaded or added leaves that row without an image, and the
                // next conflict row tries again.
                if (at >= 0) conflictImage = at;
            }
            image = conflictImage;
        } else if (row.icon == fav::RowIcon::Shell) {
            image = ShellImage(row.iconPath, images.get());
        }
        // Appended at the end, so the list keeps the refill's order.
        InsertRow(dialog, static_cast<int>(rows.size()), row.path, image);
    }
    SizeColumns(list);
}

// False, and nothing added, when the path is listed or lies inside a listed folder or drive; the
// new row goes to the end in its stored form, its icon taken from the full path.
bool FavoritesWindow::AddFavoriteToList(HWND dialog, const std::wstring& path) {
    if (fav::IsListedOrInside(path, rows, Drive())) return false;
    HWND list = List(dialog);
    const int at = static_cast<int>(rows.size());
    InsertRow(dialog, at, fav::StoredRowPath(path, data.usbMode, Drive()), ShellImage(path, images.get()));
    SizeColumns(list);
    return true;
}

// Save groups the rows by kind: the list takes that order at each Add, so
// that nothing moves when the user saves. The rows just added are the
// selected ones.
void FavoritesWindow::SortAsSaved(HWND dialog, const std::vector<std::wstring>& added) {
    // A scratch favourites object: grouping the rows here leaves the saved favourites untouched
    // until Save.
    C_MVT_INI_FAV sorted;
    sorted.FAVINIT();
    for (const std::wstring& row : rows) sorted.ADDFAVORIT(row);
    // Groups and refills the list from the scratch copy, which replaces rows in the order Save
    // would give them.
    GroupRefresh(dialog, sorted, true, true);
    HWND list = List(dialog);
    // Index -1 clears the selection of every item.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row is matched against the added stored paths regardless of case; every match is
        // selected, and the first one is also focused and scrolled into view.
        const bool isNew = std::any_of(added.begin(), added.end(),
                                       [&](const std::wstring& a) { return LowerPath(a) == LowerPath(rows[i]); });
        if (!isNew) continue;
        const int at = static_cast<int>(i);
        ListView_SetItemState(list, at, LVIS_SELECTED, LVIS_SELECTED);
        if (first) {
            ListView_SetItemState(list, at, LVIS_FOCUSED, LVIS_FOCUSED);
            ListView_EnsureVisible(list, at, FALSE);
            first = false;
        }
    }
    UpdateSelectionButtons(dialog);
}

// Names from a dialog or a drop: a shortcut stands for its target, and
// every path is made full and canonical before it is tested or listed.
void FavoritesWindow::AddFromOutside(HWND dialog, const std::vector<std::wstring>& names) {
    // Paths already listed set refused, and paths a run or the settings file cannot take go into
    // unusable; both are told once at the end, after the list is resorted.
    bool refused = false;
    std::vector<std::wstring> added;  // as stored
    std::wstring unusable;  // the paths no run could be handed, one a line
    for (const std::wstring& name : names) {
        std::wstring path = name;
        // Compared in lower case, so ".LNK" counts too.
        if (LowerPath(ExtensionOf(path)) == L".lnk") {
            path = services.files.ReadShortcutTarget(path);
            if (path.empty()) continue;  // nothing to add for an empty or unreadable link
        }
        // Tested before the path is made full, on a shortcut's target as well.
        if (fav::BreaksParameterText(path)) {
            unusable += path + L"\r";
            continue;
        }
        // ini::FullPathName is the system's full-path rule handed to the portable function.
        path = fav::FavoriteFromOutside(path, ini::FullPathName);
        if (path.empty()) continue;
        // Tested after, on the full form that would be stored.
        if (fav::HasUnkeepableCharacter(path)) {
            unusable += path + L"\r";
            continue;
        }
        if (AddFavoriteToList(dialog, path)) {
            modified = true;
            // rows.back() is the stored form just appended, "**" included in USB mode.
            added.push_back(rows.back());
        } else {
            refused = true;
        }
    }
    // Resorted once for the whole batch, not once per name.
    if (!added.empty()) SortAsSaved(dialog, added);
    if (!unusable.empty())
        CenteredMessageBox(dialog, unusable + L"\r" + T(txt::kPathCharactersRefused), T(txt::kFavorites),
                           MB_ICONINFORMATION);
    if (refused) CenteredMessageBox(dialog, T(txt::kAlreadyInList), T(txt::kFavorites), MB_ICONINFORMATION);
}

// Every control is shown or hidden for the current mode; Manage stays disabled until the first
// refill has finished.
void FavoritesWindow::ShowModeButtons(HWND dialog) {
    const fav::NormalButtons normal = fav::NormalModeButtons(shown);
    for (int id : kEditButtons) ShowControl(dialog, id, editMode);
    ShowControl(dialog, IDB_FAV_MANAGE, !editMode);
    EnableWindow(GetDlgItem(dialog, IDB_FAV_MANAGE), started);
    ShowControl(dialog, IDB_FAV_SELECTALL, !editMode && normal.selectAll);
    ShowControl(dialog, IDB_FAV_CONTINUE, !editMode && normal.continueButton);
    ShowControl(dialog, IDI_FAV_CONFLICT, !editMode && normal.conflictShown);
    ShowControl(dialog, IDT_FAV_CONFLICT, !editMode && normal.conflictShown);
    // The selection-dependent enabling comes next, then Layout places every control again.
    UpdateSelectionButtons(dialog);
    Layout(dialog);
    // The button that had the focus may just have gone.
    if (started) SetFocus(List(dialog));
}

void FavoritesWindow::UpdateSelectionButtons(HWND dialog) {
    const bool selected = ListView_GetSelectedCount(List(dialog)) > 0;
    // Continue needs normal mode and a selection; Remove needs edit mode and a selection.
    EnableWindow(GetDlgItem(dialog, IDB_FAV_CONTINUE), !editMode && selected);
    EnableWindow(GetDlgItem(dialog, IDB_FAV_REMOVE), editMode && selected);
}

// The client area goes back from pixels to dialog units by measuring 4 by 8 dialog units in
// pixels: a client 500 pixels wide with 7 pixels per 4 units gives MulDiv(500, 4, 7) = 286.
fav::Size FavoritesWindow::ClientSize(HWND dialog) const {
    RECT client;
    GetClientRect(dialog, &client);
    const RECT unit = DialogUnits(dialog, 0, 0, 4, 8);
    // A zero measure would divide by zero; the minimum size is taken then.
    if (unit.right <= 0 || unit.bottom <= 0) return fav::kMinSize;
    return {MulDiv(client.right, 4, unit.right), MulDiv(client.bottom, 8, unit.bottom)};
}

void FavoritesWindow::Layout(HWND dialog) {
    // Every position below is in dialog units from the layout base: a client of 284 by 120 gives
    // base 279 by 96, a list 265 wide and 68 high, and the button row at y 77.
    const fav::LayoutBase b = fav::LayoutBaseOf(ClientSize(dialog));
    const int y = b.ch - 19;
    Place(dialog, IDC_FAV_LIST, 4, 4, b.cw - 14, b.ch - 28);
    // The conflict icon and text sit between Manage and the buttons on the right.
    Place(dialog, IDI_FAV_CONFLICT, 80, b.ch - 22, 21, 19);
    Place(dialog, IDT_FAV_CONFLICT, 105, b.ch - 16, 200, 14);
    Place(dialog, IDB_FAV_MANAGE, 4, y, 63, 15);
    Place(dialog, IDB_FAV_SELECTALL, b.cw - 144, y, 63, 15);
    Place(dialog, IDB_FAV_CONTINUE, b.cw - 74, y, 63, 15);
    // The edit buttons share the row of the normal ones; Save takes Manage's place, and only one
    // set shows at a time.
    Place(dialog, IDB_FAV_SAVE, 4, y, 63, 15);
    Place(dialog, IDB_FAV_CANCEL, 74, y, 63, 15);
    Place(dialog, IDB_FAV_REMOVE, 144, y, 63, 15);
    Place(dialog, IDB_FAV_ADD, 214, y, 63, 15);
    SizeColumns(List(dialog));
    // The whole window is erased, so controls that moved leave no traces.
    InvalidateRect(dialog, nullptr, TRUE);
}

// Editing is offered only with a master channel active and a settings file that can be opened;
// otherwise a message tells why and the mode stays as it is.
void FavoritesWindow::Manage(HWND dialog) {
    dialogs.ResetIdle();
    if (!services.phraseFile.IsMasterActive()) {
        CenteredMessageBox(dialog, T(txt::kNeedMasterphrase), T(txt::kFavorites), MB_ICONINFORMATION);
        return;
    }
    const std::wstring& settingsFile = data.settingsFilePath;
    if (!services.files.CanOpenFile(settingsFile)) {
        CenteredMessageBox(dialog, settingsFile + L"\r\r" + T(txt::kReadOnly), T(txt::kFavorites), MB_ICONINFORMATION);
        return;
    }
    // Drops count only from here on; Save, CancelEdits and WM_DESTROY turn them off again.
    DragAcceptFiles(dialog, TRUE);
    editMode = true;
    ShowModeButtons(dialog);
}

void FavoritesWindow::ShowAddMenu(HWND dialog) {
    // owned releases the menu when the function returns; TrackPopupMenuEx returns only once the
    // menu has closed.
    const platform::UniqueMenu owned(CreatePopupMenu());
    AppendMenuW(owned.get(), MF_STRING, IDM_FAV_ADDFILE, T(txt::kAddFile).c_str());
    AppendMenuW(owned.get(), MF_STRING, IDM_FAV_ADDFOLDER, T(txt::kAddFolder).c_str());
    POINT p;
    GetCursorPos(&p);
    // The window comes to the foreground first, so that the menu closes when the user clicks
    // elsewhere.
    SetForegroundWindow(dialog);
    // The chosen item arrives as a WM_COMMAND with IDM_FAV_ADDFILE or IDM_FAV_ADDFOLDER.
    TrackPopupMenuEx(owned.get(), TPM_RIGHTBUTTON, p.x, p.y, dialog, nullptr);
}

void FavoritesWindow::AddChosen(HWND dialog, bool files) {
    // ResetIdle is called both before and after the choice, which can take as long as the user
    // likes.
    dialogs.ResetIdle();
    std::wstring chosen;
    bool ok = false;
    if (files) {
        ok = ChooseFiles(dialog, *this, chosen);
    } else {
        // A folder choice gives a single path, which FileChoicePaths returns as it is.
        ok = BrowseForFolder(dialog, L"", T(txt::kFavorites), BrowseFolderRequest{}, chosen);
    }
    dialogs.ResetIdle();
    // The program must end: whatever was chosen counts as cancelled.
    if (!ok || dialogs.EndRequested) return;
    // Both kinds of choice reach the same checks and adding path as a drop.
    AddFromOutside(dialog, fav::FileChoicePaths(chosen));
}

std::vector<int> FavoritesWindow::SelectedRows(HWND dialog) const {
    std::vector<int> out;
    HWND list = List(dialog);
    // Walks the selection in ascending index order.
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        out.push_back(i);
    return out;
}

void FavoritesWindow::Remove(HWND dialog) {
    const std::vector<int> selected = SelectedRows(dialog);
    if (selected.empty()) return;
    const UINT ask = MB_OKCANCEL | MB_ICONWARNING;
    if (CenteredMessageBox(dialog, T(txt::kRemoveSelected), T(txt::kFavorites), ask) != IDOK) return;
    HWND list = List(dialog);
    // Deleted from the highest index down, so the lower indexes stay valid in both the view and
    // rows.
    for (auto i = selected.rbegin(); i != selected.rend(); ++i) {
        ListView_DeleteItem(list, *i);
        rows.erase(rows.begin() + *i);
    }
    SizeColumns(list);
    modified = true;
    UpdateSelectionButtons(dialog);
}

// The rows become the favourites, sorted and grouped, and reach the
// settings file with the window's size.
void FavoritesWindow::Save(HWND dialog) {
    // The favourites are replaced by the rows, then grouped and refilled from, so the list shows
    // the order in which they were saved.
    DragAcceptFiles(dialog, FALSE);
    C_MVT_INI_FAV& favorites = services.favorites;
    favorites.FAVINIT();
    for (const std::wstring& row : rows) favorites.ADDFAVORIT(row);
    GroupRefresh(dialog, true, true);
    editMode = false;
    ShowModeButtons(dialog);
    // The client size itself, so that the window opens as large as it
    // was left.
    const fav::Size size = fav::ClampSize(ClientSize(dialog));
    services.settings.I_FAVWINWIDTH(size.width);
    services.settings.I_FAVWINHEIGHT(size.height);
    // A failed write is told but not retried; modified is cleared either way, so Close does not
    // ask again.
    if (!services.iniFile.WriteIniFile().Ok())
        CenteredMessageBox(dialog, T(txt::kChangesNotSaved), T(txt::kFavorites), MB_ICONINFORMATION);
    modified = false;
}

// Refills from the saved favourites without regrouping, which drops every add and remove since
// Manage.
void FavoritesWindow::CancelEdits(HWND dialog) {
    DragAcceptFiles(dialog, FALSE);
    GroupRefresh(dialog, false, true);
    editMode = false;
    ShowModeButtons(dialog);
    ListView_SetItemState(List(dialog), -1, 0, LVIS_SELECTED);
    modified = false;
    UpdateSelectionButtons(dialog);
}

// Only rows whose expanded path is a drive root or exists are selected, and the rest are
// deselected, so Continue is offered no missing paths.
void FavoritesWindow::SelectAll(HWND dialog) {
    HWND list = List(dialog);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::wstring path = fav::ExpandDriveMarker(rows[i], Drive());
        const bool there = services.files.IsDriveRoot(path) || services.files.FileExists(path);
        ListView_SetItemState(list, static_cast<int>(i), there ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

void FavoritesWindow::Continue(HWND dialog) {
    std::vector<std::wstring> selected;
    // The stored forms, "**" kept; ContinueText expands them.
    for (int i : SelectedRows(dialog)) selected.push_back(rows[static_cast<std::size_t>(i)]);
    // With nothing selected the window stays open.
    if (selected.empty()) return;
    result.runText = fav::ContinueText(selected, Drive());
    result.runRequested = true;
    // The close is posted, not done here, so it goes the usual close way once this command has
    // returned.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FavoritesWindow::Close(HWND dialog) {
    // Cancel keeps the window open; No closes and drops the edits; Yes saves first.
    if (modified) {
        const int answer =
            CenteredMessageBox(dialog, T(txt::kSaveChanges), T(txt::kFavorites), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) Save(dialog);
    }
    EndWindow(dialog, IDOK);
}

void FavoritesWindow::Drop(HWND dialog, HDROP drop) {
    // DragFinish runs on every return, the early ones included, so the drop's handle is always
    // released.
    struct Finish {
        HDROP h;
        ~Finish() { DragFinish(h); }
    } finish{drop};
    // Drops count only in edit mode, and never while the list is rebuilt.
    if (!editMode || Guard().Busy()) return;
    // The drop point comes in client coordinates and is made screen-relative to test it against
    // the list's window rectangle.
    POINT p{};
    DragQueryPoint(drop, &p);
    ClientToScreen(dialog, &p);
    RECT listRect;
    GetWindowRect(List(dialog), &listRect);
    if (!PtInRect(&listRect, p)) return;
    std::vector<std::wstring> names;
    // Index 0xFFFFFFFF asks for the number of names.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Each name's length first, then a buffer one longer for the NUL; the copied length trims
        // it back.
        const UINT n = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(n + 1, L'\0');
        const UINT got = DragQueryFileW(drop, i, name.data(), n + 1);
        name.resize(got);
        if (!name.empty()) names.push_back(name);
    }
    AddFromOutside(dialog, names);
}

INT_PTR FavoritesWindow::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR handled = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            Init(dialog);
            handled = TRUE;
            break;
        case WM_HELP: {
            // Only the list has a tip of its own; any other control gets the no-topic text.
            const auto* info = reinterpret_cast<const HELPINFO*>(lp);
            const int text = info && info->iCtrlId == IDC_FAV_LIST ? static_cast<int>(txt::kTipFavoriteSymbols)
                                                                   : static_cast<int>(txt::kNoHelpTopic);
            ShowHelpOrInfo(help, services.texts.IsKoreanLanguage(), dialog, T(text), -1, -1);
            return TRUE;
        }
        case WM_GETMINMAXINFO: {
            // The track limits are the outer sizes of the smallest and largest client sizes, so
            // resizing stays within the settings' limits.
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            const SIZE least = OuterSize(dialog, fav::kMinSize), most = OuterSize(dialog, fav::kMaxSize);
            info->ptMinTrackSize = {least.cx, least.cy};
            info->ptMaxTrackSize = {most.cx, most.cy};
            return TRUE;
        }
        case WM_SIZE:
            // Every size change places the controls again and refits the columns.
            Layout(dialog);
            break;
        case WM_CTLCOLORSTATIC:
            // Only the conflict text is drawn transparently on the button-face brush.
            if (reinterpret_cast<HWND>(lp) == GetDlgItem(dialog, IDT_FAV_CONFLICT)) {
                SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            // Each change of the list's items resets the idle state and updates the buttons that
            // depend on the selection.
            if (h->idFrom == IDC_FAV_LIST && h->code == LVN_ITEMCHANGED) {
                dialogs.ResetIdle();
                UpdateSelectionButtons(dialog);
            }
            break;
        }
        case WM_DROPFILES:
            Drop(dialog, reinterpret_cast<HDROP>(wp));
            handled = TRUE;
            break;
        case WM_COMMAND:
            // Buttons and add-menu items arrive alike; every WM_COMMAND counts as handled.
            switch (LOWORD(wp)) {
                case IDB_FAV_MANAGE: Manage(dialog); break;
                case IDB_FAV_ADD: ShowAddMenu(dialog); break;
                case IDM_FAV_ADDFILE: AddChosen(dialog, true); break;
                case IDM_FAV_ADDFOLDER: AddChosen(dialog, false); break;
                case IDB_FAV_REMOVE: Remove(dialog); break;
                case IDB_FAV_SAVE: Save(dialog); break;
                case IDB_FAV_CANCEL: CancelEdits(dialog); break;
                case IDB_FAV_SELECTALL: SelectAll(dialog); break;
                case IDB_FAV_CONTINUE: Continue(dialog); break;
            }
            handled = TRUE;
            break;
        case WM_DESTROY:
            // Drops stop when the window is destroyed, whatever mode it was in.
            DragAcceptFiles(dialog, FALSE);
            return TRUE;
    }
    return handled;
}

}  // namespace

FavoritesResult ShowFavoritesDialog(HWND owner, const FavoritesDialogData& data,
                                    const FavoritesDialogServices& services) {
    // The window lives on this stack, so the references in it stay valid for the whole dialog.
    FavoritesWindow window(data, services);
    // What the window did is in its result, which a window that faulted or
    // was never made leaves as it was.
    platform::Ignore(ShowSuiteDialog(owner, IDD_FAVORITES, window, FavoritesDialogProc));
    // Without Continue, runRequested stays false.
    return window.result;
}
