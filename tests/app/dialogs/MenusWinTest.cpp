// The menu bar, the tray menu and the accelerators as the main window gets
// them: every text in both built-in languages after a switch of language,
// the greyed PAD item, the tray's default item and the accelerator entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "app/MainMenusWin.h"
#include "app/MainProgram.h"
#include "platform/UniqueHandleWin.h"

namespace {

// Each test gets a fresh text table with its languages set up and its built-in texts loaded.
struct Menus : ::testing::Test {
    C_LANGUAGE texts{kMainLastTextId, MainProgramTexts()};
    void SetUp() override {
        texts.InitLanguages();
        texts.LoadBuiltinTexts();
    }
};

// Yields an empty string for an item that doesn't exist, since the buffer starts zeroed; a text
// longer than 255 characters would be cut.
std::wstring ItemString(HMENU m, UINT item, bool byPosition) {
    wchar_t buf[256] = {};
    GetMenuStringW(m, item, buf, 256, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    return buf;
}

struct Row {
    int command;  // 0: the pop-up title at position `position`
    int position;
    const wchar_t *english, *german;
};

// Command rows are looked up by id anywhere in the bar, and pop-up rows by their position in the
// bar. The texts include the tab and the shortcut shown at the item's right.
const Row kMainRows[] = {
    {0, 0, L"&File", L"&Datei"},
    {40002, 0, L"&Activate passphrase\tCtrl+A", L"Passphrase &aktivieren\tStrg+A"},
    {40003, 0, L"&Passphrase management", L"&Passphrasen verwalten"},
    {40004, 0, L"Encrypt/Decrypt file...", L"Datei ver-/entschlüsseln..."},
    {40005, 0, L"Folder or Drive...", L"Ordner oder Laufwerk..."},
    {40006, 0, L"Favorites\tCtrl+F", L"Favoriten\tStrg+F"},
    {40008, 0, L"&Settings", L"&Einstellungen"},
    {40009, 0, L"E&xit\tAlt+F4", L"&Beenden\tAlt+F4"},
    {0, 1, L"E&xtras", L"E&xtras"},
    {40101, 0, L"&Reference check", L"&Referenzprüfung"},
    {40102, 0, L"Creating &PAD", L"&PAD erzeugen"},
    {40103, 0, L"&Save program files", L"Programmdateien &sichern"},
    {40105, 0, L"Delete file permanently...", L"Datei sicher löschen..."},
    {40106, 0, L"Folder or Drive...", L"Ordner oder Laufwerk..."},
    {0, 2, L"&?", L"&?"},
    {40201, 0, L"&Help Topics\tF1", L"&Hilfethemen\tF1"},
    {40202, 0, L"&License", L"&Lizenz"},
    {40203, 0, L"&About", L"&Info"},
};

// The tray items carry no ampersands and no shortcut texts.
const Row kTrayRows[] = {
    {41000, 0, L"Open Morvantide", L"Morvantide öffnen"},
    {41001, 0, L"Activate passphrase", L"Passphrase aktivieren"},
    {41002, 0, L"Encrypt/Decrypt file...", L"Datei ver-/entschlüsseln..."},
    {41003, 0, L"Folder or Drive...", L"Ordner oder Laufwerk..."},
    {41004, 0, L"Favorites", L"Favoriten"},
    {41014, 0, L"Exit", L"Beenden"},
};

// Reads each row by command id, or by position when the command is 0, and compares it with the
// column of the chosen language.
void ExpectTexts(HMENU m, const std::vector<Row>& rows, bool german) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command ? std::to_wstring(r.command) : L"pop-up " + std::to_wstring(r.position));
        const std::wstring got = r.command ? ItemString(m, static_cast<UINT>(r.command), false)
                                           : ItemString(m, static_cast<UINT>(r.position), true);
        EXPECT_EQ(got, german ? r.german : r.english);
    }
}

// Commands and separators in order, as the user sees the list.
std::vector<int> Layout(HMENU m) {
    // GetMenuItemID gives 0 for a separator and -1 for a pop-up, so the cast keeps -1 visible in
    // the list.
    std::vector<int> ids;
    for (int i = 0; i < GetMenuItemCount(m); ++i) ids.push_back(static_cast<int>(GetMenuItemID(m, i)));
    return ids;
}

// The menus are built once in German, then relabelled in place by SetMainMenuTexts and
// SetTrayMenuTexts. The same handles carry each language's texts, and switching back to German
// restores them.
TEST_F(Menus, EveryTextFollowsTheLanguageWithoutRebuilding) {
    texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    const platform::UniqueMenu bar(BuildMainMenu(texts, false));
    const platform::UniqueMenu tray(BuildTrayMenu(texts, true));
    ASSERT_TRUE(bar && tray);
    const std::vector<Row> main(std::begin(kMainRows), std::end(kMainRows));
    const std::vector<Row> trayRows(std::begin(kTrayRows), std::end(kTrayRows));
    ExpectTexts(bar.get(), main, true);
    ExpectTexts(tray.get(), trayRows, true);

    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    SetMainMenuTexts(bar.get(), texts);
    SetTrayMenuTexts(tray.get(), texts);
    ExpectTexts(bar.get(), main, false);
    ExpectTexts(tray.get(), trayRows, false);

    texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    SetMainMenuTexts(bar.get(), texts);
    ExpectTexts(bar.get(), main, true);
}

TEST_F(Menus, ItemsStandInTheirOrderWithSeparators) {
    const platform::UniqueMenu bar(BuildMainMenu(texts, false));
    const platform::UniqueMenu tray(BuildTrayMenu(texts, false));
    // The bar holds just the three pop-ups, whose layouts follow.
    ASSERT_EQ(GetMenuItemCount(bar.get()), 3);
    // A separator has id 0 in a menu; GetMenuItemID gives -1 only for pop-ups.
    EXPECT_EQ(Layout(GetSubMenu(bar.get(), 0)),
              (std::vector<int>{40002, 40003, 0, 40004, 40005, 40006, 0, 40008, 0, 40009}));
    EXPECT_EQ(Layout(GetSubMenu(bar.get(), 1)), (std::vector<int>{40101, 40102, 0, 40103, 0, 40105, 40106}));
    EXPECT_EQ(Layout(GetSubMenu(bar.get(), 2)), (std::vector<int>{40201, 0, 40202, 40203}));
    EXPECT_EQ(Layout(tray.get()), (std::vector<int>{41000, 41001, 0, 41002, 41003, 41004, 0, 41014}));
}

// BuildMainMenu's flag says the PAD program is missing. It greys only the PAD item 40102, while
// the reference check 40101 stays enabled either way.
TEST_F(Menus, PadItemGreyedOnlyWithoutThePadProgram) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        const platform::UniqueMenu bar(BuildMainMenu(texts, missing));
        const UINT state = GetMenuState(bar.get(), 40102, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, missing);
        EXPECT_EQ(GetMenuState(bar.get(), 40101, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
}

// BuildTrayMenu's flag decides whether the Open item becomes the default item; without it,
// GetMenuDefaultItem gives -1.
TEST_F(Menus, TrayOpenIsTheDefaultItemOnlyWhereTheSystemShowsIt) {
    const platform::UniqueMenu marked(BuildTrayMenu(texts, true));
    const platform::UniqueMenu plain(BuildTrayMenu(texts, false));
    EXPECT_EQ(GetMenuDefaultItem(marked.get(), FALSE, 0), 41000u);
    EXPECT_EQ(GetMenuDefaultItem(plain.get(), FALSE, 0), static_cast<UINT>(-1));
}

TEST_F(Menus, AcceleratorTableHasItsFourEntriesInOrder) {
    const HACCEL table = BuildAccelerators();
    ASSERT_TRUE(table);
    // Room for eight entries, so a table longer than four would show in n instead of being cut to
    // four.
    ACCEL got[8] = {};
    const int n = CopyAcceleratorTableW(table, got, 8);
    // The table is destroyed before the assertions, so a failing assertion doesn't leave it
    // behind.
    DestroyAcceleratorTable(table);
    ASSERT_EQ(n, 4);
    struct {
        BYTE flags;
        WORD key, command;
    } const want[] = {{11, 'A', 40002}, {11, 'F', 40006}, {19, VK_F4, 40009}, {3, VK_F1, 40201}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The system may mark the last entry; only the flags we set count.
        EXPECT_EQ(got[i].fVirt & 0x7F, want[i].flags);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].cmd, want[i].command);
    }
    // Alt+F4 reaches the same command as the Exit item.
    EXPECT_EQ(got[2].cmd, menu::kExit);
}

}  // namespace
