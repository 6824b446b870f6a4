/*
 * Maps the settings dialog's controls to the stored settings without a window. It decides which
 * setting each check box mirrors, which items each list offers, which item shows a stored value,
 * how a choice is written back, when a control is enabled and which help text it shows. Check
 * boxes go through the kBoxes table unless a control has its own rule, and lists translate between
 * item positions and stored values through the pass tables and the starter-mode count.
 * WindowSettingsOf captures four values before and after editing, and FollowUpOf compares the two
 * captures to say what must be redone.
 */
#include "app/SettingsDialog.h"

#include <iterator>
#include <span>

#include "app/MainTexts.h"
#include "app/SettingsDialogIds.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"

namespace settingsdlg {

namespace {

// The pass lists offer these counts, in this order.
constexpr std::int32_t kFilePasses[] = {0, 1, 3, 7};
// Drive wiping has no "no" item: its list starts at 1 pass.
constexpr std::int32_t kDrivePasses[] = {1, 3, 7};
constexpr int kSilentMbItems = 10;  // "1" to "10"

// Ties a check box to the setting it shows and stores as 0 or 1; controls with a rule of their own
// are not in the table.
struct BoxBinding {
    int id;
    IniSetting setting;
};
constexpr BoxBinding kBoxes[] = {
    {IDX_SET_KILLENCRYPT, IniSetting::I_KILLAFTERENCRYPTFILE},
    {IDX_SET_KILLDECRYPT, IniSetting::I_KILLAFTERDECRYPTFILE},
    {IDX_SET_WIPEDRIVE, IniSetting::I_WIPEAFTERENCRYPTHD},
    {IDX_SET_ADFS, IniSetting::I_ADFS},
    {IDX_SET_SPLASH, IniSetting::I_VIEWSPLASH},
    {IDX_SET_STARTWINDOW, IniSetting::I_STARTWINMODE},
    {IDX_SET_DESKTOPLINK, IniSetting::I_DESKTOPLINK},
    {IDX_SET_DESKTOPDELETE, IniSetting::I_DESKTOPLINKDELETE},
    {IDX_SET_SENDTOLINK, IniSetting::I_SENDTOLINK},
    {IDX_SET_SENDTODELETE, IniSetting::I_SENDTOLINKDELETE},
    {IDX_SET_TOPMOST, IniSetting::I_WINTOPMOST},
    {IDX_SET_NOBUTTONS, IniSetting::I_MAINWITHOUTBUTTONS},
    {IDX_SET_ENDREPORT, IniSetting::I_VIEWMSGREADY},
};

// Any count the list does not offer shows as its last item.
int PassItem(std::int32_t passes, std::span<const std::int32_t> offered) {
    // The last item is never compared, because it is the fallback: with {0,1,3,7}, a stored 7 and
    // a stored 5 both give item 3, while a stored 1 gives item 1.
    for (std::size_t i = 0; i + 1 < offered.size(); ++i)
        if (offered[i] == passes) return static_cast<int>(i);
    return static_cast<int>(offered.size()) - 1;
}

// Rejects negative items such as -1, and any item past the end.
bool InList(int item, std::size_t count) { return item >= 0 && static_cast<std::size_t>(item) < count; }

// A stored 2 lets the list offer "2 - USB flash drive encrypt"; otherwise
// only the first two modes can be chosen here.
int StarterModeItems(const C_MVT_INI_DATA& s) { return s.I_STARTERMODE() > 1 ? 3 : 2; }

}  // namespace

// A linear search of kBoxes; a control that is not in it gives nullopt.
std::optional<IniSetting> CheckBoxSetting(int controlId) {
    for (const BoxBinding& b : kBoxes)
        if (b.id == controlId) return b.setting;
    return std::nullopt;
}

bool CheckBoxChecked(int controlId, const C_MVT_INI_DATA& s, const SettingsFacts& f) {
    // These three have their own rule: USB favourites shows the mode, the silent box is checked
    // for any count above 0, and the key box is checked only for a stored length code of 8.
    if (controlId == IDX_SET_USBFAVORITES) return f.usbMode;
    if (controlId == IDX_SET_SILENTMB) return s.I_VIEWSTATUSMB() > 0;
    if (controlId == IDX_SET_KEY128) return s.I_ENCRYPTKEYLEN() == 8;
    const auto setting = CheckBoxSetting(controlId);
    // Any other table setting counts as checked only at exactly 1.
    return setting && s.Get(*setting) == 1;
}

bool StoreCheckBox(int controlId, bool checked, C_MVT_INI_DATA& s) {
    const std::int32_t v = checked ? 1 : 0;
    switch (controlId) {
        case IDX_SET_KEY128:
            // The one key length there is: stored only when the file held another.
            if (!checked || s.I_ENCRYPTKEYLEN() == 8) return false;
            s.I_ENCRYPTKEYLEN(8);
            return true;
        case IDX_SET_SILENTMB:
            // Unchecking stores 0, which greys the count list; checking stores 1, the list's first
            // item.
            s.I_VIEWSTATUSMB(v);  // checked starts at "1"
            return true;
        case IDX_SET_DESKTOPDELETE:
            // The delete boxes are stored only while their shortcut setting is 1; otherwise the
            // choice is dropped and false is returned.
            if (s.I_DESKTOPLINK() != 1) return false;
            break;
        case IDX_SET_SENDTODELETE:
            if (s.I_SENDTOLINK() != 1) return false;
            break;
        default:
            break;
    }
    // A control that is neither special nor in the table stores nothing.
    const auto setting = CheckBoxSetting(controlId);
    if (!setting) return false;
    s.Set(*setting, v);
    return true;
}

std::vector<std::wstring> ListItems(int controlId, const C_LANGUAGE& texts, const C_MVT_INI_DATA& s) {
    std::vector<std::wstring> items;
    const std::wstring pass = texts.GetText(txt::kPassSuffix);
    switch (controlId) {
        case IDC_SET_WIPEENCRYPT:
        case IDC_SET_WIPEDECRYPT:
            items.push_back(texts.GetText(txt::kNo));
            // These counts match kFilePasses after its 0, which the "no" item stands for, so item
            // positions line up with that table.
            for (std::int32_t n : {1, 3, 7}) items.push_back(std::to_wstring(n) + pass);
            break;
        case IDC_SET_WIPEDRIVE:
            for (std::int32_t n : kDrivePasses) items.push_back(std::to_wstring(n) + pass);
            break;
        case IDC_SET_STARTERMODE: {
            const int ids[] = {txt::kStartOptionAsk, txt::kStartOptionNormal, txt::kStartOptionEncryptUsb};
            // Only the first StarterModeItems texts are added, which is two or three.
            for (int i = 0; i < StarterModeItems(s); ++i) items.push_back(texts.GetText(ids[i]));
            break;
        }
        case IDC_SET_SILENTMB:
            for (int n = 1; n <= kSilentMbItems; ++n) items.push_back(std::to_wstring(n));
            break;
        default:
            break;
    }
    return items;
}

int ListItemOf(int controlId, const C_MVT_INI_DATA& s) {
    switch (controlId) {
        case IDC_SET_WIPEENCRYPT: return PassItem(s.I_WIPEAFTERENCRYPTFILEPASS(), kFilePasses);
        case IDC_SET_WIPEDECRYPT: return PassItem(s.I_WIPEAFTERDECRYPTFILEPASS(), kFilePasses);
        case IDC_SET_WIPEDRIVE: return PassItem(s.I_WIPEAFTERENCRYPTHDPASS(), kDrivePasses);
        case IDC_SET_STARTERMODE: {
            const int mode = s.I_STARTERMODE();
            // A stored 3 gives three items but is not among them, so -1 selects nothing; a
            // negative mode does the same.
            return InList(mode, static_cast<std::size_t>(StarterModeItems(s))) ? mode : -1;
        }
        case IDC_SET_SILENTMB: {
            // Above the list's range the box is checked and no item is chosen.
            const std::int32_t mb = s.I_VIEWSTATUSMB();
            // Zero or below still shows the first item, "1", in the greyed list; a stored 4 shows
            // item 3, and a stored 12 shows no item.
            if (mb <= 0) return 0;
            return mb <= kSilentMbItems ? mb - 1 : -1;
        }
        default: return -1;
    }
}

bool StoreListItem(int controlId, int item, C_MVT_INI_DATA& s) {
    switch (controlId) {
        case IDC_SET_WIPEENCRYPT:
        case IDC_SET_WIPEDECRYPT:
            // The item indexes kFilePasses, so item 0 stores 0 passes and item 3 stores 7.
            if (!InList(item, std::size(kFilePasses))) return false;
            (controlId == IDC_SET_WIPEENCRYPT ? s.I_WIPEAFTERENCRYPTFILEPASS(kFilePasses[item])
                                              : s.I_WIPEAFTERDECRYPTFILEPASS(kFilePasses[item]));
            return true;
        case IDC_SET_WIPEDRIVE:
            if (!InList(item, std::size(kDrivePasses))) return false;
            s.I_WIPEAFTERENCRYPTHDPASS(kDrivePasses[item]);
            return true;
        case IDC_SET_STARTERMODE:
            // The items are the modes in order, so the position is the mode
            // whatever a translation puts at the start of its text.
            if (!InList(item, static_cast<std::size_t>(StarterModeItems(s)))) return false;
            s.I_STARTERMODE(item);
            return true;
        case IDC_SET_SILENTMB:
            if (!InList(item, kSilentMbItems)) return false;
            // Item 0 stores 1 and item 9 stores 10; values above 10 are never stored from here.
            s.I_VIEWSTATUSMB(item + 1);
            return true;
        default:
            return false;
    }
}

bool ControlEnabled(int controlId, const C_MVT_INI_DATA& s, const SettingsFacts& f) {
    // While changes are not allowed, every control is disabled, whatever its own rule says.
    if (!f.changesAllowed) return false;
    switch (controlId) {
        case IDT_SET_KEYLENGTH:
        case IDX_SET_KEY128:
            // The key box can be changed only when the allowed key-length codes run from exactly 8
            // to 8.
            return f.keyLenCodeMin == 8 && f.keyLenCodeMax == 8;
        case IDT_SET_WIPEENCRYPT:
        case IDC_SET_WIPEENCRYPT: return s.I_KILLAFTERENCRYPTFILE() == 1;
        case IDT_SET_WIPEDECRYPT:
        case IDC_SET_WIPEDECRYPT: return s.I_KILLAFTERDECRYPTFILE() == 1;
        case IDC_SET_WIPEDRIVE: return s.I_WIPEAFTERENCRYPTHD() == 1;
        case IDX_SET_USBFAVORITES: return false;  // shows the mode, never a choice
        case IDX_SET_ADFS: return f.usbMode;
        case IDT_SET_STARTERMODE:
        // The list is greyed whenever the stored mode is 2 or higher, even though mode 2 is then
        // shown.
        case IDC_SET_STARTERMODE: return f.usbMode && s.I_STARTERMODE() < 2;
        case IDX_SET_SPLASH: return f.splashExists;
        case IDX_SET_DESKTOPDELETE: return s.I_DESKTOPLINK() == 1;
        case IDX_SET_SENDTODELETE: return s.I_SENDTOLINK() == 1;
        case IDT_SET_LINKLABEL:
        case IDE_SET_LINKLABEL: return s.I_DESKTOPLINK() == 1 || s.I_SENDTOLINK() == 1;
        case IDC_SET_SILENTMB: return s.I_VIEWSTATUSMB() > 0;
        // Controls without a rule, unknown ids included, are enabled.
        default: return true;
    }
}

HelpTopic HelpTopicOf(int controlId) {
    switch (controlId) {
        case IDT_SET_WIPEENCRYPT:
        case IDC_SET_WIPEENCRYPT:
        case IDT_SET_WIPEDECRYPT:
        case IDC_SET_WIPEDECRYPT:
        case IDX_SET_WIPEDRIVE:
        // Each topic is the text id, a placeholder id and an upper-case suffix id, with 0 meaning
        // none; this is how HelpText reads them.
        case IDC_SET_WIPEDRIVE: return {txt::kTipSecureDeletion, txt::kMoreOnInternet, 0};
        case IDT_SET_KEYLENGTH:
        case IDX_SET_KEY128: return {txt::kTipKeyLength, 0, 0};
        case IDX_SET_ADFS: return {txt::kTipWipeAfterEncryption, 0, 0};
        case IDX_SET_USBFAVORITES: return {txt::kTipUsbFavorites, 0, 0};
        case IDT_SET_STARTERMODE:
        case IDC_SET_STARTERMODE: return {txt::kTipStartOption, 0, txt::kStartOption};
        case IDX_SET_SPLASH: return {txt::kTipStartPicture, 0, 0};
        case IDX_SET_STARTWINDOW: return {txt::kTipDialogInsteadOfTray, 0, 0};
        case IDX_SET_DESKTOPLINK: return {txt::kTipDesktopShortcut, 0, 0};
        case IDX_SET_SENDTOLINK: return {txt::kTipSendToShortcut, 0, 0};
        case IDX_SET_DESKTOPDELETE:
        case IDX_SET_SENDTODELETE: return {txt::kTipRemoveShortcut, 0, 0};
        case IDX_SET_ENDREPORT: return {txt::kTipEndReport, 0, 0};
        case IDX_SET_SILENTMB:
        case IDC_SET_SILENTMB: return {txt::kTipSilentEncrypt, 0, 0};
        case IDX_SET_TOPMOST: return {txt::kTipAlwaysOnTop, 0, 0};
        default: return {txt::kNoHelpTopic, 0, 0};
    }
}

std::wstring HelpText(const HelpTopic& topic, const C_LANGUAGE& texts, std::wstring (*upper)(std::wstring)) {
    std::wstring text = texts.GetText(topic.text);
    // A nonzero placeholder id fills the text's placeholders with that entry.
    if (topic.placeholder) text = FillPlaceholders(text, texts.GetText(topic.placeholder));
    // The suffix goes on a new line after a carriage return, upper-cased by the function passed
    // in.
    if (topic.upperSuffix) text += L"\r" + upper(texts.GetText(topic.upperSuffix));
    return text;
}

std::wstring SettingsNote(bool masterActive, bool canOpenSettingsFile, const std::wstring& settingsPath,
                          const C_LANGUAGE& texts) {
    // Without an active master phrase, the note says only that, and the read-only note is not
    // shown.
    if (!masterActive) return texts.GetText(txt::kSettingsNeedMasterphrase);
    if (!canOpenSettingsFile)
        return settingsPath + L"\r\r" + texts.GetText(txt::kReadOnly) + L" " + texts.GetText(txt::kSettingsViewOnly);
    return {};
}

WindowSettings WindowSettingsOf(const C_MVT_INI_DATA& s) {
    return {s.I_LANGUAGE(), s.I_ENCRYPTKEYLEN(), s.I_WINTOPMOST(), s.I_MAINWITHOUTBUTTONS()};
}

FollowUp FollowUpOf(const WindowSettings& before, const WindowSettings& after, bool helpOpen) {
    const bool language = before.language != after.language;
    // In order: the language changed while help is open; the language or the key length changed;
    // topmost changed; the button mode changed.
    return {language && helpOpen, language || before.keyLength != after.keyLength, before.topmost != after.topmost,
            before.withoutButtons != after.withoutButtons};
}

}  // namespace settingsdlg
