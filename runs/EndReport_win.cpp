/*
 * Shows the end report as a modal dialog. On init it sets the labels from the run's counts and the
 * summary icon, then lays the controls out in dialog units. Once the dialog is on screen, it fills
 * a list view with the report rows. Each row's background, text colour and key are stored both in
 * hidden columns and in the rows vector, and custom draw colours each item from that vector by
 * index. A right-click menu, and a double-click for Info, look up the selected row's key to show
 * its Info message, open Explorer at its path, or open its shell properties.
 */
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "runs/RunTexts.h"
#include "platform/UniqueHandleWin.h"
#include "runs/EndReportIds.h"
#include "runs/EndReportWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/Language.h"
#include "ui/ModalDialogWin.h"

namespace {


// The dialog's state behind DWLP_USER.
// The dialog's state: the suite's conventions come from SuiteDialog; the
// list is filled once the dialog is on screen (Started).
struct ReportState final : SuiteDialog {
    // A report that faults or is never made leaves the run's outcome untold:
    // the program's unexpected error says so.
    explicit ReportState(EndReportDialog& d)
        : SuiteDialog(*d.dialogs, Options{.faultTold = true}), input(d.input), dialogs(*d.dialogs) {}
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND dialog) override;
    INT_PTR CloseResult() const override { return IDOK; }  // the report was seen
    // Refers into the EndReportDialog that ShowEndReportDialog receives and keeps for the whole
    // modal run.
    const ReportInput& input;
    DialogState& dialogs;
    // One row per list item, in the same order. SelectedKey and custom draw index this vector by
    // item number.
    std::vector<ReportRow> rows;
    HIMAGELIST images = nullptr;  // the list view's: it does not share it (no LVS_SHAREIMAGELISTS)
    // Loaded with LR_SHARED, like the heading icons.
    HICON bigIcon = nullptr;
};

std::wstring T(const ReportState& s, int id) { return s.input.texts->GetText(id); }

LPCWSTR StockIcon(OutcomeIcon icon) {
    switch (icon) {
        case OutcomeIcon::Fatal: return IDI_ERROR;
        case OutcomeIcon::Warning: return IDI_WARNING;
        default: return IDI_INFORMATION;
    }
}

// Measures in pixels with the dialog's own font selected, then restores the previous font.
int MeasureText(HWND dialog, const std::wstring& text) {
    const platform::ScopedWindowDC dc(dialog);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc.get(), old);
    return size.cx;
}

// Coordinates are in dialog units, so MapDialogRect converts them to pixels for the current dialog
// font.
void Place(HWND dialog, int id, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
}

// Converts the client size back to dialog units using the pixel size of a 4 x 8 unit rectangle.
// Example: 6 pixels per 4 units turns a 600-pixel width into 400 units. The OK button sits 79
// units from the right edge, and the list fills everything from 80 units down.
void Layout(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    const int w = MulDiv(client.right, 4, unit.right), h = MulDiv(client.bottom, 8, unit.bottom);
    Place(dialog, IDB_REPORT_OK, w - 79, 55, 63, 15);
    Place(dialog, IDC_REPORT_LIST, 3, 80, w - 6, h - 82);
    HWND list = GetDlgItem(dialog, IDC_REPORT_LIST);
    // Column 1 is autosized first. Column 0 is then widened to fill the rest of the list's width,
    // less 3 pixels, but is never narrowed.
    ListView_SetColumnWidth(list, 1, LVSCW_AUTOSIZE);
    RECT lr;
    GetClientRect(list, &lr);
    const int rest = lr.right - ListView_GetColumnWidth(list, 1) - 3;
    if (ListView_GetColumnWidth(list, 0) < rest) ListView_SetColumnWidth(list, 0, rest);
}

void SetLabels(HWND dialog, ReportState& s) {
    const RunStatistics& st = *s.input.stats;
    const std::wstring l1 = T(s, txt::kTotalFiles) + L":";
    const std::wstring l2 = T(s, s.input.action == 1   ? txt::kEncryptedFiles
                                 : s.input.action == 2 ? txt::kDecryptedFiles
                                                       : txt::kDeletedFiles) +
                            L":";
    const std::wstring l3 = T(s, txt::kNotProcessed) + L":";
    int widest = 0;
    for (const auto* t : {&l1, &l2, &l3}) widest = std::max(widest, MeasureText(dialog, *t));
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    // Two thirds of the pixel width is the label width in dialog units for
    // the usual font; a wider font still gets room for its text.
    const int L = std::max((2 * widest + 1) / 3, MulDiv(widest, 4, unit.right) + 1);
    SetDlgItemTextW(dialog, IDT_REPORT_TOTALLABEL, l1.c_str());
    SetDlgItemTextW(dialog, IDT_REPORT_DONELABEL, l2.c_str());
    SetDlgItemTextW(dialog, IDT_REPORT_NOTLABEL, l3.c_str());
    Place(dialog, IDT_REPORT_TOTALLABEL, 45, 14, L + 4, 10);
    Place(dialog, IDT_REPORT_DONELABEL, 45, 26, L + 4, 10);
    Place(dialog, IDT_REPORT_NOTLABEL, 45, 44, L + 4, 10);
    Place(dialog, IDT_REPORT_TOTAL, 50 + L, 14, 200, 10);
    Place(dialog, IDT_REPORT_DONE, 50 + L, 26, 60, 10);
    Place(dialog, IDT_REPORT_NOT, 50 + L, 44, 60, 10);
    SetDlgItemTextW(dialog, IDT_REPORT_TOTAL, ReportTotalText(s.input).c_str());
    SetDlgItemTextW(dialog, IDT_REPORT_DONE, std::to_wstring(st.done).c_str());
    // Not processed is entries minus done minus already done.
    SetDlgItemTextW(dialog, IDT_REPORT_NOT, std::to_wstring(st.entries - st.done - st.alreadyDone).c_str());
    SetDlgItemTextW(dialog, IDB_REPORT_OK, T(s, txt::kOk).c_str());
    s.bigIcon = static_cast<HICON>(LoadImageW(nullptr, StockIcon(ReportSummaryIcon(st)), IMAGE_ICON, 0, 0,
                                              LR_SHARED | LR_DEFAULTSIZE));
    SendDlgItemMessageW(dialog, IDI_REPORT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(s.bigIcon), 0);
}

void FillReportList(HWND dialog, ReportState& s) {
    HWND list = GetDlgItem(dialog, IDC_REPORT_LIST);
    // The state owns this image list. Adding an icon returns the index that an item's iImage uses.
    s.images = ImageList_Create(SmallIconSize(), SmallIconSize(), ILC_COLOR32 | ILC_MASK, 8, 8);
    ListView_SetImageList(list, s.images, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    // Columns 2 to 4 are one pixel wide and hold the row's background, text colour and key as
    // decimal text.
    const int widths[5] = {200, 100, 1, 1, 1};
    for (int c = 0; c < 5; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH | LVCF_FMT;
        col.fmt = c >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = widths[c];
        ListView_InsertColumn(list, c, &col);
    }
    s.rows = BuildReportRows(s.input);
    const RunStatistics& st = *s.input.stats;
    const std::wstring notProcessed = std::to_wstring(st.entries - st.done - st.alreadyDone);
    int n = 0;
    for (const ReportRow& r : s.rows) {
        int image = -1;
        if (r.kind == ReportRowKind::Heading) {
            HICON icon = static_cast<HICON>(
                LoadImageW(nullptr, StockIcon(r.icon), IMAGE_ICON, SmallIconSize(), SmallIconSize(), LR_SHARED));
            image = icon ? ImageList_AddIcon(s.images, icon) : -1;
        } else if (r.kind == ReportRowKind::File || r.kind == ReportRowKind::Drive) {
            // Subtracting one from the returned count gives the index of the last added image, or
            // -1 when none was added.
            image = PathSmallIcon(r.iconPath, s.images) - 1;  // a count: 0 when no icon was added
            // During the fill, each file row writes its key against the not-processed total into
            // the count label and its text into the status. Started overwrites both afterwards.
            if (r.key && *r.key >= 0) {
                SetDlgItemTextW(dialog, IDT_REPORT_NOT, (std::to_wstring(*r.key) + L" / " + notProcessed).c_str());
                SetDlgItemTextW(dialog, IDT_REPORT_STATUS, r.text.c_str());
            }
        }
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = n;
        // A row without an image shows none, rather than image 0.
        item.iImage = image >= 0 ? image : I_IMAGENONE;
        item.pszText = const_cast<wchar_t*>(r.text.c_str());
        ListView_InsertItem(list, &item);
        const std::wstring cells[3] = {std::to_wstring(r.background), std::to_wstring(r.textColor),
                                       r.key ? std::to_wstring(*r.key) : std::wstring()};
        for (int c = 0; c < 3; ++c) ListView_SetItemText(list, n, c + 2, const_cast<wchar_t*>(cells[c].c_str()));
        ++n;
    }
    // Column 0 is autosized to its longest text. Layout then widens it if the list has room to
    // spare.
    ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE);
    Layout(dialog);
}

std::optional<std::int32_t> SelectedKey(HWND dialog, const ReportState& s) {
    const int i = ListView_GetNextItem(GetDlgItem(dialog, IDC_REPORT_LIST), -1, LVNI_SELECTED);
    // Spacers and headings have no key, so they return nullopt just as an empty selection does.
    if (i < 0 || static_cast<std::size_t>(i) >= s.rows.size()) return std::nullopt;
    return s.rows[static_cast<std::size_t>(i)].key;
}

void ShowMenu(HWND dialog, const ReportState& s) {
    HWND list = GetDlgItem(dialog, IDC_REPORT_LIST);
    // The menu appears only for exactly one selected row. Its items are greyed when that row has
    // no key.
    if (ListView_GetSelectedCount(list) != 1) return;
    const UINT grey = SelectedKey(dialog, s) ? 0 : MF_GRAYED;
    const platform::UniqueMenu owned(CreatePopupMenu());
    const HMENU menu = owned.get();
    AppendMenuW(menu, MF_STRING | grey, IDM_REPORT_INFO, T(s, txt::kInfo).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | grey, IDM_REPORT_OPEN, T(s, txt::kOpenFolderLocation).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | grey, IDM_REPORT_PROPERTIES, T(s, txt::kProperties).c_str());
    // Info is the default item, matching what a double-click does.
    SetMenuDefaultItem(menu, IDM_REPORT_INFO, FALSE);
    POINT p;
    GetCursorPos(&p);
    SetForegroundWindow(dialog);
    // Without TPM_RETURNCMD, the chosen item arrives at Message as a WM_COMMAND with the item's
    // id.
    TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, p.x, p.y, dialog, nullptr);
}

// Explorer by its full path in the Windows folder, never found by search.
void OpenFolderLocation(HWND dialog, const std::wstring& path) {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // If the Windows directory is unavailable or does not fit MAX_PATH, nothing opens.
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring explorer(windows, n);
    if (explorer.back() != L'\\') explorer += L'\\';
    explorer += L"explorer.exe";
    // Explorer that does not come up is said by the shell in a box of its own.
    platform::Ignore(
        ShellExecuteVerb(dialog, L"open", explorer, L"/e,/select,\"" + path + L"\"", L"", SW_SHOWNORMAL));
}

// Reached after the dialog shows, through StartAfterShow. Filling the list overwrote the count
// label and the status, so both are restored here before the OK button and the list are enabled.
void ReportState::Started(HWND dialog) {
    FillReportList(dialog, *this);
    const RunStatistics& st = *input.stats;
    SetDlgItemTextW(dialog, IDT_REPORT_NOT, std::to_wstring(st.entries - st.done - st.alreadyDone).c_str());
    SetDlgItemTextW(dialog, IDT_REPORT_STATUS, T(*this, txt::kMoreInfoInList).c_str());
    EnableWindow(GetDlgItem(dialog, IDB_REPORT_OK), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_REPORT_LIST), TRUE);
}

INT_PTR ReportState::Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    DialogState& c = dialogs;
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // The caption is a fixed string, not a language text.
            SetWindowTextW(dialog, L"Morvantide");
            SetLabels(dialog, *this);
            Layout(dialog);
            CenterWindow(dialog);
            // Filling the list waits until the dialog is on screen, when Started runs.
            StartAfterShow(dialog, 50);
            return TRUE;
        case WM_SIZE:
            Layout(dialog);
            break;
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (h->idFrom != IDC_REPORT_LIST) break;
            // At prepaint, asks for item and subitem notifications. For each subitem, it sets the
            // colours from rows[i] and returns CDRF_NEWFONT so they take effect. A dialog
            // procedure passes its answer through DWLP_MSGRESULT.
            if (h->code == NM_CUSTOMDRAW) {
                auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
                LRESULT r = CDRF_DODEFAULT;
                if (cd->nmcd.dwDrawStage == CDDS_PREPAINT || cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                    r = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW;
                } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
                    const std::size_t i = cd->nmcd.dwItemSpec;
                    if (i < rows.size()) {
                        cd->clrTextBk = rows[i].background;
                        cd->clrText = rows[i].textColor;
                    }
                    r = CDRF_NEWFONT;
                }
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, r);
                return TRUE;
            }
            // A selection change counts as activity and resets the idle time.
            if (h->code == LVN_ITEMCHANGED) c.ResetIdle();
            // A double-click reuses the Info command.
            if (h->code == NM_DBLCLK) SendMessageW(dialog, WM_COMMAND, IDM_REPORT_INFO, 0);
            if (h->code == NM_RCLICK) ShowMenu(dialog, *this);
            break;
        }
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDM_REPORT_INFO:
                    // Shows nothing for a row without a key or for a key outside both lists.
                    if (auto key = SelectedKey(dialog, *this))
                        if (auto info = ReportInfoMessage(input, *key))
                            CenteredMessageBox(dialog, info->text, L"Morvantide", info->style);
                    return TRUE;
                case IDM_REPORT_OPEN:
                    if (auto key = SelectedKey(dialog, *this)) {
                        const std::wstring p = ReportSelectPath(input, *key);
                        // An empty path means the key was out of range, and nothing opens.
                        if (!p.empty()) OpenFolderLocation(dialog, p);
                    }
                    return TRUE;
                case IDM_REPORT_PROPERTIES:
                    if (auto key = SelectedKey(dialog, *this)) {
                        const std::wstring p = ReportKeyPath(input, *key, false);
                        if (!p.empty()) {
                            SHELLEXECUTEINFOW info{};
                            info.cbSize = sizeof(info);
                            // SEE_MASK_INVOKEIDLIST lets the properties verb open the shell's
                            // properties sheet for the path.
                            info.fMask = SEE_MASK_INVOKEIDLIST;
                            info.hwnd = dialog;
                            info.lpVerb = L"properties";
                            info.lpFile = p.c_str();
                            info.nShow = SW_SHOW;
                            ShellExecuteExW(&info);
                        }
                    }
                    return TRUE;
                case IDB_REPORT_OK:
                    c.ResetIdle();
                    // OK and closing the window both end with IDOK (see CloseResult).
                    EndWindow(dialog, IDOK);
                    return TRUE;
            }
            break;
        case WM_HELP:
            c.ResetIdle();
            // The report has no help topic, so the no-help text is passed instead.
            ShowHelpOrInfo(nullptr, false, dialog, T(*this, txt::kNoHelpTopic), -1, -1);
            return TRUE;
    }
    return result;
}

constexpr DLGPROC ReportListProc = SuiteDialogProc<ReportState>;

}  // namespace

DialogEnd ShowEndReportDialog(HWND owner, EndReportDialog& report) {
    // Without language texts or dialog state the dialog is not made, and ERROR_INVALID_PARAMETER
    // is returned.
    if (!report.input.texts || !report.dialogs) return DialogEnd::NotMade(ERROR_INVALID_PARAMETER);
    // state lives in this frame throughout the modal run, so the references it holds stay valid
    // while the dialog shows.
    ReportState state(report);
    return ShowSuiteDialog(owner, IDD_ENDREPORT, state, ReportListProc);
}
