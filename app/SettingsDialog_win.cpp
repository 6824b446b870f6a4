/*
 * Runs the settings dialog on Windows: a frame with a tab control holds four child pages, one per
 * tab, each made from its own template but all sharing one procedure. The frame works out its
 * facts once at start and only then makes the pages. On its first message, each page fills its
 * controls from the settings object through the portable rules of SettingsDialog.h and sets which
 * controls may be used. A user's change is stored in the settings object at once, marks the
 * frame's result as changed and re-runs that page's enabling; nothing is written to disk here.
 * Switching tabs hides the old page and shows the new one, and F1 shows the tip of the control it
 * was pressed on.
 */
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "app/MainTexts.h"
#include "app/SettingsDialog.h"
#include "app/SettingsDialogIds.h"
#include "app/SettingsDialogWin.h"
#include "engine/PhrFile.h"
#include "engine/ScEngineConst.h"
#include "settings/FileInfo.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "ui/DialogHelpersWin.h"
#include "ui/HtmlHelp.h"
#include "ui/ModalDialogWin.h"

using namespace settingsdlg;

namespace {

// Both tables are indexed by page: 0 Security, 1 USB flash drive, 2 Start, 3 Other. A tab's index
// is therefore also its page's index in pages, pageState and kPageControls.
constexpr int kPageTemplates[kPageCount] = {IDD_SETTINGS_SECURITY, IDD_SETTINGS_USB, IDD_SETTINGS_START,
                                            IDD_SETTINGS_OTHER};
constexpr int kTabTexts[kPageCount] = {txt::kSecurity, txt::kUsbFlashDrive, txt::kStart, txt::kOther};

// The controls of each page in tab order: filled, enabled and disabled together.
constexpr int kSecurityControls[] = {IDT_SET_KEYLENGTH,   IDX_SET_KEY128,      IDX_SET_KILLENCRYPT, IDT_SET_WIPEENCRYPT,
                                     IDC_SET_WIPEENCRYPT, IDX_SET_KILLDECRYPT, IDT_SET_WIPEDECRYPT, IDC_SET_WIPEDECRYPT,
                                     IDX_SET_WIPEDRIVE,   IDC_SET_WIPEDRIVE};
constexpr int kUsbControls[] = {IDX_SET_USBFAVORITES, IDX_SET_ADFS, IDT_SET_STARTERMODE, IDC_SET_STARTERMODE};
constexpr int kStartControls[] = {IDX_SET_SPLASH,      IDX_SET_STARTWINDOW,  IDX_SET_DESKTOPLINK, IDX_SET_DESKTOPDELETE,
                                  IDX_SET_SENDTOLINK,  IDX_SET_SENDTODELETE, IDT_SET_LINKLABEL,   IDE_SET_LINKLABEL};
constexpr int kOtherControls[] = {IDX_SET_TOPMOST,  IDX_SET_NOBUTTONS, IDX_SET_ENDREPORT, IDX_SET_SILENTMB,
                                  IDC_SET_SILENTMB, IDT_SET_LANGUAGE,  IDC_SET_LANGUAGE};
// Fill and ApplyEnables walk only their own page's entry. A control left out of its page's list is
// neither filled nor enabled nor disabled.
constexpr std::span<const int> kPageControls[kPageCount] = {kSecurityControls, kUsbControls, kStartControls,
                                                            kOtherControls};

struct ControlText {
    int id, text;
};
// Every page walks this whole table and sets only the ids its template has, so a text shared by
// two controls (kWipe, kRemoveAtProgramEnd) needs one row per control. The lists, the name field
// and the language controls get their texts elsewhere in Fill.
constexpr ControlText kControlTexts[] = {
    {IDT_SET_KEYLENGTH, txt::kKeyLength},
    {IDX_SET_KEY128, txt::kKey128Bit},
    {IDX_SET_KILLENCRYPT, txt::kDeleteAfterEncryption},
    {IDT_SET_WIPEENCRYPT, txt::kWipe},
    {IDX_SET_KILLDECRYPT, txt::kDeleteAfterDecryption},
    {IDT_SET_WIPEDECRYPT, txt::kWipe},
    {IDX_SET_WIPEDRIVE, txt::kWipeFreeSpaceAfterDriveEncryption},
    {IDX_SET_USBFAVORITES, txt::kOptimizeUsbFavorites},
    {IDX_SET_ADFS, txt::kWipeFreeSpaceAfterEncryption},
    {IDT_SET_STARTERMODE, txt::kStartOption},
    {IDX_SET_SPLASH, txt::kStartPicture},
    {IDX_SET_STARTWINDOW, txt::kDialogInsteadOfTray},
    {IDX_SET_DESKTOPLINK, txt::kDesktopShortcut},
    {IDX_SET_DESKTOPDELETE, txt::kRemoveAtProgramEnd},
    {IDX_SET_SENDTOLINK, txt::kSendToShortcut},
    {IDX_SET_SENDTODELETE, txt::kRemoveAtProgramEnd},
    {IDT_SET_LINKLABEL, txt::kShortcutName},
    {IDX_SET_TOPMOST, txt::kAlwaysOnTop},
    {IDX_SET_NOBUTTONS, txt::kMainWindowWithoutButtons},
    {IDX_SET_ENDREPORT, txt::kAlwaysShowEndReport},
    {IDX_SET_SILENTMB, txt::kSilentEncryptMb},
};

// The language list is left out: Message handles it first by its own id, and Fill fills it from
// the text table instead of ListItems.
bool IsList(int id) {
    return id == IDC_SET_WIPEENCRYPT || id == IDC_SET_WIPEDECRYPT || id == IDC_SET_WIPEDRIVE ||
           id == IDC_SET_STARTERMODE || id == IDC_SET_SILENTMB;
}
// The optional from CheckBoxSetting counts as true when it holds a setting. The three ids named
// here are boxes with rules of their own, which CheckBoxChecked and StoreCheckBox still handle.
bool IsBox(int id) {
    return CheckBoxSetting(id) || id == IDX_SET_USBFAVORITES || id == IDX_SET_SILENTMB || id == IDX_SET_KEY128;
}

// Passed to HelpText as its upper function. It changes the copy in place over its exact length,
// and an empty text is returned unchanged.
std::wstring UpperText(std::wstring s) {
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// The buffer has one more place for the terminator, then shrinks to the count GetDlgItemTextW
// reports. For "Tool", n is 4, the buffer holds 5 and the result keeps 4 characters.
std::wstring ItemText(HWND page, int id) {
    const int n = GetWindowTextLengthW(GetDlgItem(page, id));
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetDlgItemTextW(page, id, text.data(), n + 1)));
    return text;
}

struct SettingsFrame;

// One page: its controls show the settings object; a user's change goes
// into it at once.
struct SettingsPage {
    // Set by CreatePages before the page window exists, so every message that reaches Message can
    // use it.
    SettingsFrame* frame = nullptr;
    // Chooses the page's entry in kPageControls and its extra steps in Fill.
    int index = 0;
    // Our own filling raises notifications too (EN_CHANGE for the text we
    // put into the name field): they are no user's change.
    bool filling = false;

    INT_PTR Message(HWND page, UINT msg, WPARAM wp, LPARAM lp);
    void Fill(HWND page);
    void ApplyEnables(HWND page) const;
    // Re-running the enables is needed because one setting can decide whether other controls of
    // the page may be used.
    void Changed(HWND page);
};

// The frame: the tab control and the pages. The suite's conventions (the
// current dialog, the end request, the drive) are the frame's; the pages
// are its children and close with it.
struct SettingsFrame final : SuiteDialog {
    // The frame keeps references only, so data and services must outlive it. ShowSettingsDialog
    // keeps all three alive for the whole modal run.
    SettingsFrame(const SettingsDialogData& d, const SettingsDialogServices& s)
        : SuiteDialog(s.dialogs, Options{.ownDrive = d.programDrive}), data(d), services(s) {}
    INT_PTR Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) override;
    void CreatePages(HWND dialog);
    void ShowTip(HWND owner, int controlId) const;

    const SettingsDialogData& data;
    const SettingsDialogServices& services;
    // Computed once when the frame starts and read by every page. A page made before this would
    // fill and enable its controls from the defaults.
    SettingsFacts facts;
    // Each page gets the address of its element as its creation parameter. Because the array lives
    // in the frame, those addresses stay valid as long as the dialog does.
    std::array<SettingsPage, kPageCount> pageState{};
    std::array<HWND, kPageCount> pages{};
    SettingsDialogResult result;
};

constexpr DLGPROC SettingsDialogProc = SuiteDialogProc<SettingsFrame>;

// The pages share one procedure: the page's state behind DWLP_USER knows
// which page it is. A fault on a page ends the whole dialog.
INT_PTR CALLBACK SettingsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that arrive before the page's state is known are left unhandled.
    SettingsPage* p = DialogData<SettingsPage>(page, msg, lp);
    if (!p) return FALSE;
    return DialogBarrier(GetParent(page), [&] { return p->Message(page, msg, wp, lp); });
}
constexpr DLGPROC SecurityPageProc = SettingsPageProc;
constexpr DLGPROC UsbPageProc = SettingsPageProc;
constexpr DLGPROC StartPageProc = SettingsPageProc;
constexpr DLGPROC OtherPageProc = SettingsPageProc;
// Same order as kPageTemplates, so page i pairs template i with procedure i.
constexpr DLGPROC kPageProcs[kPageCount] = {SecurityPageProc, UsbPageProc, StartPageProc, OtherPageProc};

void SettingsPage::Fill(HWND page) {
    const SettingsDialogServices& o = frame->services;
    const C_MVT_INI_DATA& s = o.settings;
    filling = true;
    for (const ControlText& t : kControlTexts)
        if (GetDlgItem(page, t.id)) SetDlgItemTextW(page, t.id, o.texts.GetText(t.text).c_str());
    for (int id : kPageControls[index]) {
        if (IsBox(id)) {
            CheckDlgButton(page, id, CheckBoxChecked(id, s, frame->facts) ? BST_CHECKED : BST_UNCHECKED);
        } else if (IsList(id)) {
            // Emptied first so that filling the list again does not add its items a second time.
            SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
            for (const std::wstring& item : ListItems(id, o.texts, s))
                SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            // When ListItemOf gives -1, it becomes CB_SETCURSEL's "no selection", so the list
            // shows blank instead of a wrong item.
            SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(ListItemOf(id, s)), 0);
        }
    }
    switch (index) {
        case 0: {
            // The option follows its label, whose width depends on the language.
            const int labelWidth = FitControlToText(page, IDT_SET_KEYLENGTH, true);
            // The rect is in dialog units and MapDialogRect turns it into pixels, so labelWidth is
            // added as dialog units. For a label 60 units wide, the box spans 72 to 185 across and
            // 39 to 48 down.
            RECT r{12 + labelWidth, 39, 12 + labelWidth + 113, 39 + 9};
            MapDialogRect(page, &r);
            SetWindowPos(GetDlgItem(page, IDX_SET_KEY128), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case 2:
            // The field takes no more characters than the settings object allows for the name, so
            // a typed name never exceeds that limit.
            SendDlgItemMessageW(page, IDE_SET_LINKLABEL, EM_LIMITTEXT,
                                static_cast<WPARAM>(o.settings.P_LINKLABELMAXLEN()), 0);
            SetDlgItemTextW(page, IDE_SET_LINKLABEL, s.I_LINKLABEL().c_str());
            break;
        case 3:
            // This label is the same fixed text in every language.
            SetDlgItemTextW(page, IDT_SET_LANGUAGE, L"Sprache / Language");
            // The combo box is filled by the text table, which also picks the item of the current
            // language.
            o.texts.FillLanguageCombo(page, IDC_SET_LANGUAGE);
            break;
        default:
            break;
    }
    filling = false;
}

void SettingsPage::ApplyEnables(HWND page) const {
    for (int id : kPageControls[index])
        EnableWindow(GetDlgItem(page, id), ControlEnabled(id, frame->services.settings, frame->facts));
}

void SettingsPage::Changed(HWND page) {
    frame->result.changed = true;
    ApplyEnables(page);
}

INT_PTR SettingsPage::Message(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    const SettingsDialogServices& o = frame->services;
    DialogState& d = o.dialogs;
    C_MVT_INI_DATA& s = o.settings;
    switch (msg) {
        case WM_INITDIALOG:
            d.ResetIdle();
            Fill(page);
            ApplyEnables(page);
            return FALSE;  // the frame keeps the focus on the tabs
        case WM_COMMAND: {
            // View-only: nothing a message asks for reaches the settings.
            if (filling || !frame->facts.changesAllowed) break;
            const int id = LOWORD(wp);
            const int code = HIWORD(wp);
            if (code == BN_CLICKED && IsBox(id)) {
                d.ResetIdle();
                const bool checked = IsDlgButtonChecked(page, id) == BST_CHECKED;
                const bool stored = StoreCheckBox(id, checked, s);
                // Clicking this box always puts its list back on its first item, whether or not
                // the box stored anything.
                if (id == IDX_SET_SILENTMB) SendDlgItemMessageW(page, IDC_SET_SILENTMB, CB_SETCURSEL, 0, 0);
                if (stored) Changed(page);
                return TRUE;
            }
            if (code == CBN_SELCHANGE && id == IDC_SET_LANGUAGE) {
                d.ResetIdle();
                // The text table switches to the chosen language first, and its current language
                // is then what goes into the settings.
                o.texts.SelectLanguageByName(page, IDC_SET_LANGUAGE);
                s.I_LANGUAGE(o.texts.CurrentLanguage());
                Changed(page);
                return TRUE;
            }
            if (code == CBN_SELCHANGE && IsList(id)) {
                d.ResetIdle();
                // CB_ERR means no item is selected, and then nothing is stored.
                const LRESULT item = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
                if (item != CB_ERR && StoreListItem(id, static_cast<int>(item), s)) Changed(page);
                return TRUE;
            }
            if (code == EN_CHANGE && id == IDE_SET_LINKLABEL) {
                d.ResetIdle();
                // EN_CHANGE comes with each edit, so the whole current text replaces the name
                // every time. An empty field stores an empty name.
                s.I_LINKLABEL(ItemText(page, IDE_SET_LINKLABEL));
                Changed(page);
                return TRUE;
            }
            break;
        }
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lp);
            // Only a tip asked for on a control carries its id. A menu's help, or a missing
            // HELPINFO, asks for topic 0.
            frame->ShowTip(page, info && info->iContextType == HELPINFO_WINDOW ? info->iCtrlId : 0);
            return TRUE;
        }
    }
    return FALSE;
}

void SettingsFrame::ShowTip(HWND owner, int controlId) const {
    DialogState& d = services.dialogs;
    const C_LANGUAGE& texts = services.texts;
    d.ResetIdle();
    ShowHelpOrInfo(services.help, texts.IsKoreanLanguage(), owner, HelpText(HelpTopicOf(controlId), texts, UpperText),
                   -1, -1);
    d.ResetIdle();
}

void SettingsFrame::CreatePages(HWND frameWindow) {
    HWND tab = GetDlgItem(frameWindow, IDC_SET_TAB);
    // The page starts one unit above the bottom of the tab headers, which
    // the tab control reports in pixels of its own client area.
    RECT header{};
    TabCtrl_GetItemRect(tab, 0, &header);
    POINT tabOrigin{0, 0};
    MapWindowPoints(tab, frameWindow, &tabOrigin, 1);
    // The page box in dialog units: 6 from the left, 303 wide, down to 182. Only its top is
    // replaced by the tab-based value.
    RECT box{6, 1, 6 + 303, 182};
    MapDialogRect(frameWindow, &box);
    // Worked example: with the tab at y 10, headers ending at 24 and one unit mapping to 2 pixels,
    // the page starts at 32 and is box.bottom - 32 pixels tall.
    const int top = tabOrigin.y + header.bottom - box.top;
    for (int i = 0; i < kPageCount; ++i) {
        pageState[static_cast<std::size_t>(i)].frame = this;
        pageState[static_cast<std::size_t>(i)].index = i;
        HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPageTemplates[i]), frameWindow,
                                       kPageProcs[i], reinterpret_cast<LPARAM>(&pageState[static_cast<std::size_t>(i)]));
        // A page that cannot be made ends the start with an exception, so pages never holds a null
        // window.
        if (!page) throw std::runtime_error("settings page");
        // Above the tab control, which was made first and would paint over it.
        SetWindowPos(page, HWND_TOP, box.left, top, box.right - box.left, box.bottom - top, SWP_NOACTIVATE);
        pages[static_cast<std::size_t>(i)] = page;
    }
}

INT_PTR SettingsFrame::Message(HWND frameWindow, UINT msg, WPARAM, LPARAM lp) {
    const SettingsDialogServices& o = services;
    DialogState& d = o.dialogs;
    INT_PTR handled = FALSE;
    switch (msg) {
        case WM_INITDIALOG: {
            // Only the value 1 from IsMasterActive counts as active.
            facts.changesAllowed =
                ChangesAllowed(o.phraseFile.IsMasterActive() == 1, o.files.CanOpenFile(o.iniFile.IniPath()));
            facts.usbMode = data.usbMode;
            facts.splashExists = o.files.FileExists(data.splashBitmapPath);
            facts.keyLenCodeMin = C_MVT_SC_ENGINE_CONST::GetKeyLenCodeMin();
            facts.keyLenCodeMax = C_MVT_SC_ENGINE_CONST::GetKeyLenCodeMax();
            SetWindowTextW(frameWindow, o.texts.GetText(txt::kSettings).c_str());
            HWND tab = GetDlgItem(frameWindow, IDC_SET_TAB);
            TabCtrl_SetPadding(tab, 4, 4);
            for (int i = 0; i < kPageCount; ++i) {
                const std::wstring text = o.texts.GetText(kTabTexts[i]);
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = const_cast<wchar_t*>(text.c_str());
                TabCtrl_InsertItem(tab, i, &item);
            }
            TabCtrl_SetCurSel(tab, 0);
            // The pages come after the facts and the tabs because each page reads the facts as
            // soon as it is made.
            CreatePages(frameWindow);
            // Only the first page is shown, matching the tab selected on the line before.
            ShowWindow(pages[0], SW_SHOW);
            CenterWindow(frameWindow);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (h->idFrom != IDC_SET_TAB) break;
            // While TCN_SELCHANGING is handled, the selection is still the old tab, and while
            // TCN_SELCHANGE is handled it is already the new one. Moving from tab 0 to tab 2
            // therefore hides pages[0] and then shows pages[2].
            const int current = TabCtrl_GetCurSel(h->hwndFrom);
            if (current < 0 || current >= kPageCount) break;
            if (h->code == TCN_SELCHANGING) {
                ShowWindow(pages[static_cast<std::size_t>(current)], SW_HIDE);
            } else if (h->code == TCN_SELCHANGE) {
                ShowWindow(pages[static_cast<std::size_t>(current)], SW_SHOW);
                d.ResetIdle();
            }
            // Repaints the frame and all its children at once, so no trace of the hidden page
            // stays on screen.
            RedrawWindow(frameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            SetWindowLongPtrW(frameWindow, DWLP_MSGRESULT, FALSE);  // the change may go ahead
            handled = TRUE;
            break;
        }
        case WM_HELP:
            // The tab control and the frame itself have no topic.
            ShowTip(frameWindow, 0);
            handled = TRUE;
            break;
    }
    return handled;
}

}  // namespace

SettingsDialogResult ShowSettingsDialog(HWND owner, const SettingsDialogData& data,
                                        const SettingsDialogServices& services) {
    // Registers the tab control and the standard control classes before any template that uses
    // them is made.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    SettingsFrame frame(data, services);
    // What the window did is in its result, which a window that faulted or
    // was never made leaves as it was.
    platform::Ignore(ShowSuiteDialog(owner, IDD_SETTINGS, frame, SettingsDialogProc));
    // The dialog's result is ignored; only the frame's own record of a change is returned.
    return frame.result;
}
