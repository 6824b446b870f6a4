// A small dialog program that the UI driver's tests start as a child
// process: the caption comes from the command line, the dialog shows its
// working folder, asks a question in a message box and ends with an exit
// code made from what was chosen.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "UiProbeIds.h"

namespace {

// Carries the caption from the command line to the dialog through the WM_INITDIALOG parameter.
struct Probe {
    std::wstring caption;
};

// Adds two columns and three rows with check boxes, and ticks only the second row; the driver
// tests expect exactly these rows and that tick.
void FillFiles(HWND list) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    const wchar_t* headers[] = {L"File", L"Size"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 120;
        col.pszText = const_cast<wchar_t*>(headers[c]);
        ListView_InsertColumn(list, c, &col);
    }
    const wchar_t* rows[][2] = {{L"alpha.txt", L"1 KB"}, {L"beta.doc", L"12 KB"}, {L"gamma.bin", L"3 MB"}};
    for (int i = 0; i < 3; ++i) {
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<wchar_t*>(rows[i][0]);
        ListView_InsertItem(list, &it);
        // The file name goes in with the item; the size is set afterwards as subitem 1.
        ListView_SetItemText(list, i, 1, const_cast<wchar_t*>(rows[i][1]));
    }
    ListView_SetCheckState(list, 1, TRUE);
}

// For example, a ticked box, mode 2 and two ticked files give 100 + 20 + 2 = 122. Mode 0 adds
// nothing, and so does no selection, because CB_ERR is negative.
int ExitCode(HWND dlg) {
    int code = 0;
    if (IsDlgButtonChecked(dlg, IDX_PROBE_AGREE) == BST_CHECKED) code += PROBE_EXIT_AGREE;
    LRESULT mode = SendDlgItemMessageW(dlg, IDC_PROBE_MODE, CB_GETCURSEL, 0, 0);
    if (mode > 0) code += PROBE_EXIT_MODE * static_cast<int>(mode);
    HWND list = GetDlgItem(dlg, IDL_PROBE_FILES);
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i)
        if (ListView_GetCheckState(list, i)) ++code;
    return code;
}

INT_PTR CALLBACK ProbeDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* p = reinterpret_cast<Probe*>(lp);
            // An empty caption keeps the title from the dialog resource.
            if (!p->caption.empty()) SetWindowTextW(dlg, p->caption.c_str());
            wchar_t folder[MAX_PATH] = L"";
            // Shows the working folder the parent chose at start.
            GetCurrentDirectoryW(MAX_PATH, folder);
            SetDlgItemTextW(dlg, IDT_PROBE_FOLDER, folder);
            for (const wchar_t* mode : {L"Encrypt", L"Decrypt", L"Wipe"})
                SendDlgItemMessageW(dlg, IDC_PROBE_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
            SendDlgItemMessageW(dlg, IDC_PROBE_MODE, CB_SETCURSEL, 0, 0);
            FillFiles(GetDlgItem(dlg, IDL_PROBE_FILES));
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDB_PROBE_ASK: {
                    wchar_t name[256] = L"";
                    GetDlgItemTextW(dlg, IDE_PROBE_NAME, name, 256);
                    std::wstring question = L"Keep \"" + std::wstring(name) + L"\"?";
                    // The box is owned by the dialog, so the dialog stays disabled while the box
                    // is open, and this handler waits here for the answer.
                    int answer = MessageBoxW(dlg, question.c_str(), L"UI probe question", MB_YESNO | MB_ICONQUESTION);
                    SetDlgItemTextW(dlg, IDT_PROBE_ANSWER, answer == IDYES ? L"Yes" : L"No");
                    return TRUE;
                }
                case IDOK:
                    // The code is computed before EndDialog, while the controls still exist.
                    EndDialog(dlg, ExitCode(dlg));
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Limits default DLL loading to System32 before any other library is loaded.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The list view class must be registered before the dialog is created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    Probe probe;
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        // Each --caption followed by a value sets the caption, so a later one wins; a final
        // --caption with no value after it is ignored.
        for (int i = 1; i + 1 < argc; ++i)
            if (std::wstring(argv[i]) == L"--caption") probe.caption = argv[i + 1];
        LocalFree(argv);
    }
    INT_PTR code = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), nullptr, ProbeDlgProc,
                                   reinterpret_cast<LPARAM>(&probe));
    return code < 0 ? 255 : static_cast<int>(code);  // 255: the dialog could not be shown
}
