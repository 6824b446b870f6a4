// The settings dialog's rules without its windows: what each list shows for
// a stored value and stores for a chosen item, the boxes' rules, when a
// control may be used, the tips and the Settings command's note.
#include <gtest/gtest.h>

#include "app/MainTexts.h"
#include "app/SettingsDialog.h"
#include "app/SettingsDialogIds.h"
#include "platform/Path.h"
#include "settings/Language.h"

using namespace settingsdlg;

namespace {

// Fresh settings with the constants and defaults applied. Each case takes its own copy, so no case
// sees another's changes.
C_MVT_INI_DATA Defaults() {
    C_MVT_INI_DATA s;
    s.SETCONST(L"Morvantide", -1, 6, 64);
    s.SetDefaults();
    return s;
}

// Language texts for the tests. t is built from the main program's texts, then the languages are
// set up, the built-in texts are loaded and English is chosen, in that order.
struct Texts {
    Texts() {
        t.InitLanguages();
        t.LoadBuiltinTexts();
        t.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    }
    C_LANGUAGE t{kMainLastTextId, MainProgramTexts()};
};

// Stored value -> shown item, and chosen item -> stored value, for every list.
TEST(SettingsLists, StoredValuesSelectTheirItemsAndChosenItemsStoreTheirValues) {
    // Each row holds a list's control id, the setting behind it, a stored value and the item index
    // that list must show for that value.
    const struct {
        int list;
        IniSetting setting;
        std::int32_t stored;
        int item;
    } shown[] = {
        {IDC_SET_WIPEENCRYPT, IniSetting::I_WIPEAFTERENCRYPTFILEPASS, 0, 0},
        {IDC_SET_WIPEENCRYPT, IniSetting::I_WIPEAFTERENCRYPTFILEPASS, 1, 1},
        {IDC_SET_WIPEENCRYPT, IniSetting::I_WIPEAFTERENCRYPTFILEPASS, 3, 2},
        {IDC_SET_WIPEENCRYPT, IniSetting::I_WIPEAFTERENCRYPTFILEPASS, 7, 3},
        {IDC_SET_WIPEDECRYPT, IniSetting::I_WIPEAFTERDECRYPTFILEPASS, 0, 0},
        {IDC_SET_WIPEDECRYPT, IniSetting::I_WIPEAFTERDECRYPTFILEPASS, 3, 2},
        {IDC_SET_WIPEDRIVE, IniSetting::I_WIPEAFTERENCRYPTHDPASS, 1, 0},
        {IDC_SET_WIPEDRIVE, IniSetting::I_WIPEAFTERENCRYPTHDPASS, 3, 1},
        {IDC_SET_WIPEDRIVE, IniSetting::I_WIPEAFTERENCRYPTHDPASS, 7, 2},
        {IDC_SET_STARTERMODE, IniSetting::I_STARTERMODE, 0, 0},
        {IDC_SET_STARTERMODE, IniSetting::I_STARTERMODE, 1, 1},
        {IDC_SET_STARTERMODE, IniSetting::I_STARTERMODE, 2, 2},
        {IDC_SET_SILENTMB, IniSetting::I_VIEWSTATUSMB, 0, 0},  // box off: "1"
        {IDC_SET_SILENTMB, IniSetting::I_VIEWSTATUSMB, 1, 0},
        {IDC_SET_SILENTMB, IniSetting::I_VIEWSTATUSMB, 10, 9},
        {IDC_SET_SILENTMB, IniSetting::I_VIEWSTATUSMB, 11, -1},  // beyond the list: no item
        {IDC_SET_SILENTMB, IniSetting::I_VIEWSTATUSMB, 20, -1},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(testing::Message() << c.list << " stored " << c.stored);
        C_MVT_INI_DATA s = Defaults();
        // The assertion confirms the value is kept as given, so a value such as 20 reaches
        // ListItemOf unchanged.
        s.Set(c.setting, c.stored);
        ASSERT_EQ(s.Get(c.setting), c.stored);
        // Pass lists map stored counts to positions: 0, 1, 3 and 7 give items 0 to 3. The drive
        // list has no "no" item, so 1, 3 and 7 give 0, 1 and 2. The MB list shows n as item n - 1
        // and has no item above 10.
        EXPECT_EQ(ListItemOf(c.list, s), c.item);
        // The round trip runs only where an item exists and maps back uniquely. Stored 0 in the MB
        // list shows item 0, yet item 0 stores 1.
        if (c.item >= 0 && !(c.list == IDC_SET_SILENTMB && c.stored == 0)) {
            C_MVT_INI_DATA back = Defaults();
            if (c.list == IDC_SET_STARTERMODE) back.I_STARTERMODE(c.stored);  // the third item exists only then
            // Storing into fresh defaults shows that the value comes from the item alone; true
            // means the value was stored.
            EXPECT_TRUE(StoreListItem(c.list, c.item, back));
            EXPECT_EQ(back.Get(c.setting), c.stored);
        }
    }
}

TEST(SettingsLists, ItemsFollowTheLanguageAndTheStoredStarterMode) {
    Texts texts;
    C_MVT_INI_DATA s = Defaults();
    EXPECT_EQ(ListItems(IDC_SET_WIPEENCRYPT, texts.t, s),
              (std::vector<std::wstring>{L"no", L"1-pass", L"3-pass", L"7-pass"}));
    EXPECT_EQ(ListItems(IDC_SET_WIPEDRIVE, texts.t, s), (std::vector<std::wstring>{L"1-pass", L"3-pass", L"7-pass"}));
    // The MB list holds ten items, the last being "10", which matches the item n - 1 mapping
    // above.
    EXPECT_EQ(ListItems(IDC_SET_SILENTMB, texts.t, s).size(), 10u);
    EXPECT_EQ(ListItems(IDC_SET_SILENTMB, texts.t, s).back(), L"10");

    // Modes 0 and 1 offer only those two; "2 - USB flash drive encrypt"
    // is shown only when it is stored.
    s.I_STARTERMODE(1);
    EXPECT_EQ(ListItems(IDC_SET_STARTERMODE, texts.t, s).size(), 2u);
    // Item 2 does not exist while mode 1 is stored, so the store is refused and the mode stays 1.
    EXPECT_FALSE(StoreListItem(IDC_SET_STARTERMODE, 2, s));
    EXPECT_EQ(s.I_STARTERMODE(), 1);
    s.I_STARTERMODE(2);
    EXPECT_EQ(ListItems(IDC_SET_STARTERMODE, texts.t, s).size(), 3u);

    // ListItems reads the current language, so the same settings give German texts after the
    // switch.
    texts.t.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    EXPECT_EQ(ListItems(IDC_SET_WIPEDECRYPT, texts.t, s)[0], L"nein");
    EXPECT_EQ(ListItems(IDC_SET_WIPEDECRYPT, texts.t, s)[3], L"7-fach");
}

// A translation may put anything at the start of an item: the mode is the
// item's position, so a text that begins with another digit (or none)
// changes nothing.
TEST(SettingsLists, TheStarterModeComesFromThePositionNotTheText) {
    Texts texts;
    // The parsed French text gives the first starter item a wording that starts with "1". A return
    // of 0 is required before the test goes on.
    ASSERT_EQ(texts.t.ParseLanguageText(C_LANGUAGE::FrenchIndex(), L"<64>1 - Lecteur requis</64><65>Normal</65>"), 0);
    texts.t.FillMissingTexts();
    texts.t.SetCurrentLanguage(C_LANGUAGE::FrenchIndex());
    C_MVT_INI_DATA s = Defaults();
    s.I_STARTERMODE(1);
    ASSERT_EQ(ListItems(IDC_SET_STARTERMODE, texts.t, s)[0], L"1 - Lecteur requis");
    // Storing item 0 after mode 1 and then item 1 checks that the stored mode changes in both
    // directions.
    ASSERT_TRUE(StoreListItem(IDC_SET_STARTERMODE, 0, s));
    EXPECT_EQ(s.I_STARTERMODE(), 0);
    ASSERT_TRUE(StoreListItem(IDC_SET_STARTERMODE, 1, s));
    EXPECT_EQ(s.I_STARTERMODE(), 1);
}

TEST(SettingsBoxes, BoxesStoreTheirSettingsWithTheirOwnRules) {
    // Three flags. The USB favourites checks below show that the second flag alone decides that
    // box.
    const SettingsFacts usb{true, true, true};
    const struct {
        int box;
        IniSetting setting;
    } plain[] = {
        {IDX_SET_KILLENCRYPT, IniSetting::I_KILLAFTERENCRYPTFILE},
        {IDX_SET_KILLDECRYPT, IniSetting::I_KILLAFTERDECRYPTFILE},
        {IDX_SET_WIPEDRIVE, IniSetting::I_WIPEAFTERENCRYPTHD},
        {IDX_SET_ADFS, IniSetting::I_ADFS},
        {IDX_SET_SPLASH, IniSetting::I_VIEWSPLASH},
        {IDX_SET_STARTWINDOW, IniSetting::I_STARTWINMODE},
        {IDX_SET_DESKTOPLINK, IniSetting::I_DESKTOPLINK},
        {IDX_SET_SENDTOLINK, IniSetting::I_SENDTOLINK},
        {IDX_SET_TOPMOST, IniSetting::I_WINTOPMOST},
        {IDX_SET_NOBUTTONS, IniSetting::I_MAINWITHOUTBUTTONS},
        {IDX_SET_ENDREPORT, IniSetting::I_VIEWMSGREADY},
    };
    // Plain boxes store 1 for on and 0 for off and read back as stored. The on, off, on order
    // catches a store that only sets or only clears.
    for (const auto& c : plain) {
        SCOPED_TRACE(c.box);
        C_MVT_INI_DATA s = Defaults();
        for (bool on : {true, false, true}) {
            EXPECT_TRUE(StoreCheckBox(c.box, on, s));
            EXPECT_EQ(s.Get(c.setting), on ? 1 : 0);
            EXPECT_EQ(CheckBoxChecked(c.box, s, usb), on);
        }
    }

    // "Remove by program end" is stored only while its shortcut is kept.
    C_MVT_INI_DATA s = Defaults();
    // With the defaults neither shortcut is kept, so both stores are refused and the remove
    // settings stay 0.
    EXPECT_FALSE(StoreCheckBox(IDX_SET_DESKTOPDELETE, true, s));
    EXPECT_FALSE(StoreCheckBox(IDX_SET_SENDTODELETE, true, s));
    EXPECT_EQ(s.I_DESKTOPLINKDELETE(), 0);
    EXPECT_EQ(s.I_SENDTOLINKDELETE(), 0);
    s.I_SENDTOLINK(1);
    // Turning the Send to shortcut on lets its own remove box store, while the desktop remove
    // setting is unaffected.
    EXPECT_TRUE(StoreCheckBox(IDX_SET_SENDTODELETE, true, s));
    EXPECT_EQ(s.I_SENDTOLINKDELETE(), 1);
    EXPECT_EQ(s.I_DESKTOPLINKDELETE(), 0);

    // The silent-run box: on is 1 MB, off is 0; a value above the list still shows checked.
    EXPECT_TRUE(StoreCheckBox(IDX_SET_SILENTMB, true, s));
    EXPECT_EQ(s.I_VIEWSTATUSMB(), 1);
    EXPECT_TRUE(StoreCheckBox(IDX_SET_SILENTMB, false, s));
    EXPECT_EQ(s.I_VIEWSTATUSMB(), 0);
    // 15 is above the MB list, which then shows no item, yet the box stays checked.
    s.I_VIEWSTATUSMB(15);
    EXPECT_TRUE(CheckBoxChecked(IDX_SET_SILENTMB, s, usb));

    // The key length: 8 is the only one, stored only when it differs.
    EXPECT_TRUE(CheckBoxChecked(IDX_SET_KEY128, s, usb));
    // The box already shows checked with the defaults, so storing checked changes nothing and
    // returns false.
    EXPECT_FALSE(StoreCheckBox(IDX_SET_KEY128, true, s));

    // The USB favourites box shows the mode and stores nothing.
    EXPECT_FALSE(CheckBoxChecked(IDX_SET_USBFAVORITES, s, SettingsFacts{true, false, true}));
    EXPECT_TRUE(CheckBoxChecked(IDX_SET_USBFAVORITES, s, usb));
    EXPECT_FALSE(StoreCheckBox(IDX_SET_USBFAVORITES, true, s));
}

TEST(SettingsEnabling, ControlsFollowTheRulesOfTheirPages) {
    // Every control on the dialog's pages, used for the view-only sweep.
    const int everyControl[] = {
        IDT_SET_KEYLENGTH,    IDX_SET_KEY128,      IDX_SET_KILLENCRYPT,   IDT_SET_WIPEENCRYPT, IDC_SET_WIPEENCRYPT,
        IDX_SET_KILLDECRYPT,  IDT_SET_WIPEDECRYPT, IDC_SET_WIPEDECRYPT,   IDX_SET_WIPEDRIVE,   IDC_SET_WIPEDRIVE,
        IDX_SET_USBFAVORITES, IDX_SET_ADFS,        IDT_SET_STARTERMODE,   IDC_SET_STARTERMODE, IDX_SET_SPLASH,
        IDX_SET_STARTWINDOW,  IDX_SET_DESKTOPLINK, IDX_SET_DESKTOPDELETE, IDX_SET_SENDTOLINK,  IDX_SET_SENDTODELETE,
        IDT_SET_LINKLABEL,    IDE_SET_LINKLABEL,   IDX_SET_TOPMOST,       IDX_SET_NOBUTTONS,   IDX_SET_ENDREPORT,
        IDX_SET_SILENTMB,     IDC_SET_SILENTMB,    IDT_SET_LANGUAGE,      IDC_SET_LANGUAGE};

    // View-only: nothing can be used, whatever the settings say.
    C_MVT_INI_DATA on = Defaults();
    // Both shortcuts and the MB box are turned on, so the sweep shows view-only overriding even
    // the settings that enable controls.
    on.I_DESKTOPLINK(1);
    on.I_SENDTOLINK(1);
    on.I_VIEWSTATUSMB(5);
    for (int id : everyControl) {
        SCOPED_TRACE(id);
        // A false first flag disables every control.
        EXPECT_FALSE(ControlEnabled(id, on, SettingsFacts{false, true, true}));
    }

    const SettingsFacts allowed{true, false, false};
    const SettingsFacts usb{true, true, true};
    // off clears the three boxes that gate the pass lists and stores starter mode 2, which locks
    // the mode list even in USB mode.
    C_MVT_INI_DATA off = Defaults();
    off.I_KILLAFTERENCRYPTFILE(0);
    off.I_KILLAFTERDECRYPTFILE(0);
    off.I_WIPEAFTERENCRYPTHD(0);
    off.I_STARTERMODE(2);
    // The kill boxes stay usable when off; only the lists that depend on them are disabled.
    const struct {
        int id;
        const C_MVT_INI_DATA* s;
        SettingsFacts f;
        bool enabled;
    } cases[] = {
        // A pass list and its label follow their box; the stored count stays.
        {IDC_SET_WIPEENCRYPT, &on, allowed, true},
        {IDT_SET_WIPEENCRYPT, &off, allowed, false},
        {IDC_SET_WIPEENCRYPT, &off, allowed, false},
        {IDC_SET_WIPEDECRYPT, &off, allowed, false},
        {IDC_SET_WIPEDRIVE, &off, allowed, false},
        {IDX_SET_KILLENCRYPT, &off, allowed, true},
        {IDX_SET_KEY128, &on, allowed, true},
        {IDX_SET_KEY128, &on, SettingsFacts{true, false, false, 8, 16}, false},
        // Outside USB mode the USB page cannot be changed; a stored 2 is locked.
        {IDX_SET_ADFS, &on, allowed, false},
        {IDC_SET_STARTERMODE, &on, allowed, false},
        {IDX_SET_ADFS, &on, usb, true},
        {IDC_SET_STARTERMODE, &on, usb, true},
        {IDT_SET_STARTERMODE, &off, usb, false},
        {IDC_SET_STARTERMODE, &off, usb, false},
        {IDX_SET_USBFAVORITES, &on, usb, false},
        // The start picture needs mvt.bmp.
        {IDX_SET_SPLASH, &on, allowed, false},
        {IDX_SET_SPLASH, &on, usb, true},
        // The shortcut name needs one of the shortcuts; each remove box its own.
        {IDE_SET_LINKLABEL, &off, allowed, false},
        {IDT_SET_LINKLABEL, &off, allowed, false},
        {IDE_SET_LINKLABEL, &on, allowed, true},
        {IDX_SET_DESKTOPDELETE, &off, allowed, false},
        {IDX_SET_SENDTODELETE, &on, allowed, true},
        // The MB list needs its box.
        {IDC_SET_SILENTMB, &off, allowed, false},
        {IDC_SET_SILENTMB, &on, allowed, true},
        {IDC_SET_LANGUAGE, &off, allowed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ControlEnabled(c.id, *c.s, c.f), c.enabled);
    }
    // One shortcut is enough to enable the name field, while the desktop remove box still needs
    // the desktop shortcut.
    C_MVT_INI_DATA one = Defaults();
    one.I_SENDTOLINK(1);
    EXPECT_TRUE(ControlEnabled(IDE_SET_LINKLABEL, one, allowed));
    EXPECT_FALSE(ControlEnabled(IDX_SET_DESKTOPDELETE, one, allowed));
}

TEST(SettingsHelp, EachControlHasItsTip) {
    Texts texts;
    const C_LANGUAGE& t = texts.t;
    const struct {
        int id;
        int text;
    } tips[] = {
        {IDX_SET_KEY128, txt::kTipKeyLength},
        {IDT_SET_KEYLENGTH, txt::kTipKeyLength},
        {IDX_SET_ADFS, txt::kTipWipeAfterEncryption},
        {IDX_SET_USBFAVORITES, txt::kTipUsbFavorites},
        {IDX_SET_SPLASH, txt::kTipStartPicture},
        {IDX_SET_STARTWINDOW, txt::kTipDialogInsteadOfTray},
        {IDX_SET_DESKTOPLINK, txt::kTipDesktopShortcut},
        {IDX_SET_SENDTOLINK, txt::kTipSendToShortcut},
        {IDX_SET_DESKTOPDELETE, txt::kTipRemoveShortcut},
        {IDX_SET_SENDTODELETE, txt::kTipRemoveShortcut},
        {IDX_SET_ENDREPORT, txt::kTipEndReport},
        {IDX_SET_SILENTMB, txt::kTipSilentEncrypt},
        {IDC_SET_SILENTMB, txt::kTipSilentEncrypt},
        {IDX_SET_TOPMOST, txt::kTipAlwaysOnTop},
        // No topic of their own: the name field, the buttons box, the language.
        {IDE_SET_LINKLABEL, txt::kNoHelpTopic},
        {IDX_SET_NOBUTTONS, txt::kNoHelpTopic},
        {IDC_SET_LANGUAGE, txt::kNoHelpTopic},
        {IDX_SET_KILLENCRYPT, txt::kNoHelpTopic},
        {IDC_SET_TAB, txt::kNoHelpTopic},
        {0, txt::kNoHelpTopic},
    };
    // Controls with a topic show exactly its text. The others, including id 0 and the tab, give
    // the no-topic text.
    for (const auto& c : tips) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(HelpText(HelpTopicOf(c.id), t, UpperPath), t.GetText(c.text));
    }
    // The secure-deletion topic appends a carriage return and then the internet note passed
    // through the given function, here UpperPath.
    const std::wstring deletion =
        t.GetText(txt::kTipSecureDeletion) + L"\r" + UpperPath(t.GetText(txt::kMoreOnInternet));
    for (int id : {IDT_SET_WIPEENCRYPT, IDC_SET_WIPEENCRYPT, IDT_SET_WIPEDECRYPT, IDC_SET_WIPEDECRYPT,
                   IDX_SET_WIPEDRIVE, IDC_SET_WIPEDRIVE})
        EXPECT_EQ(HelpText(HelpTopicOf(id), t, UpperPath), deletion) << id;
    const std::wstring starter = HelpText(HelpTopicOf(IDC_SET_STARTERMODE), t, UpperPath);
    // No "##" marker may remain in the starter help, and the start option text must appear in it.
    EXPECT_EQ(starter.find(L"##"), std::wstring::npos);
    EXPECT_NE(starter.find(t.GetText(txt::kStartOption)), std::wstring::npos);
    // The label and the list share one topic.
    EXPECT_EQ(HelpText(HelpTopicOf(IDT_SET_STARTERMODE), t, UpperPath), starter);
}

TEST(SettingsCommand, TheNoteSaysWhySettingsCanOnlyBeViewed) {
    Texts texts;
    const C_LANGUAGE& t = texts.t;
    const std::wstring path = L"D:\\DATA\\mvt.ini";
    // Both flags set gives no note. A false first flag gives the masterphrase note whatever the
    // second flag says. Only the first flag set with the second clear gives the path, a blank line
    // and the read-only note.
    EXPECT_EQ(SettingsNote(true, true, path, t), L"");
    EXPECT_EQ(SettingsNote(false, true, path, t), t.GetText(txt::kSettingsNeedMasterphrase));
    EXPECT_EQ(SettingsNote(false, false, path, t), t.GetText(txt::kSettingsNeedMasterphrase));
    EXPECT_EQ(SettingsNote(true, false, path, t),
              L"D:\\DATA\\mvt.ini\r\rThe file is readonly. You can only see the settings.");
}

}  // namespace
