// The settings dialog and the Settings command in this process, bound as
// start-up binds the main program to a data folder of the test's own, and
// driven like a user: tabs, boxes, lists, the name field, Esc and the close
// box. The dialog alone is given only its data and services. mvt.ini is
// read back after the command to see what reached it.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "app/MainCallsWin.h"
#include "app/MainTexts.h"
#include "app/SettingsDialogIds.h"
#include "app/SettingsDialogWin.h"
#include "platform/UniqueHandleWin.h"
#include "ui/UiDriver.h"
#include "util/BoundProgram.h"
#include "util/TestFiles.h"

namespace {

using maincalls::MainWindowHooks;
using maincalls::RunSettingsCommand;
using testutil::Bytes;

// Message boxes break lines as they were given: compare them by lines.
std::wstring Lines(std::wstring text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        out += text[i] == L'\r' ? L'\n' : text[i];
    }
    return out;
}

// A file the way a person may have left it: a comment, ANSI, keys in
// another order. Any write of the program turns it into its own UTF-16
// form, so an unchanged file proves that nothing was written.
const char kHandMadeIni[] =
    "; my settings\r\n[Morvantide]\r\nLanguage=1\r\nSaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=3\r\n"
    "SaveDelAfterDecrypt=0\r\nSaveDelAfterEncryptHD=1\r\nSaveDelAfterEncryptHDRound=7\r\nDesktopLink=1\r\n"
    "DesktopLinkDelete=1\r\nSendToLink=0\r\nLinkLabel=My Tool\r\nViewStatusMB=4\r\nStarterMode=1\r\nADFS=0\r\n"
    "WinTopMost=0\r\nMainWithoutButtons=0\r\nViewSplash=1\r\nStartWinMode=1\r\nViewMsgReady=0\r\n";

struct SettingsFixture : ::testing::Test {
    testutil::TempDir dir;
    std::unique_ptr<MainProgram> program =
        testutil::BindProgram(dir.path, dir / L"mvt.exe", [](MainState& s) { s.Paths.ProgramDrive = L"R:"; });
    MainState& state = program->State;
    MainObjects& o = program->Objects;
    std::thread gui;
    std::atomic<bool> guiDone{false};
    SettingsDialogResult result;  // what the last dialog gave, once it is done
    std::wstring iniPath;

    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        // The resource languages as start-up loads them.
        o.Texts.SetResourceModule(GetModuleHandleW(nullptr));
        ASSERT_EQ(o.Texts.LoadResourceLanguages(), 1);
        o.Texts.FillMissingTexts();
        iniPath = o.IniFile.IniPath();
        ASSERT_TRUE(testutil::WriteBytes(iniPath, testutil::AsBytes(kHandMadeIni)));
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(o.IniFile.ReadIniFile()));
        o.Texts.SetCurrentLanguage(o.Settings.I_LANGUAGE());
        o.PhraseFile.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());
    }
    void TearDown() override {
        if (gui.joinable()) {
            // A failed test may leave a box or the dialog open: close them until the thread is done.
            ui::WaitUntil([&] {
                for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_CLOSE, 0, 0);
                return guiDone.load();
            });
            gui.join();
        }
    }

    void OpenDialog() {
        gui = std::thread([this] {
            const SettingsDialogData data{L"R:", state.Paths.SplashBitmapPath, state.UsbMode};
            const SettingsDialogServices services{o.Settings,   o.Texts,    state.Dialogs, o.IniFile,
                                                  o.PhraseFile, o.FileInfo, nullptr};
            result = ShowSettingsDialog(nullptr, data, services);
            guiDone = true;
        });
    }
    void RunCommand(const MainWindowHooks& hooks) {
        gui = std::thread([this, hooks] {
            result = RunSettingsCommand(nullptr, *program, hooks);
            guiDone = true;
        });
    }
    bool Finish() {
        if (!ui::WaitUntil([&] { return guiDone.load(); })) return false;
        gui.join();
        return true;
    }

    HWND WaitDialog(const std::wstring& caption = L"Settings") {
        HWND d = nullptr;
        ui::WaitUntil([&] {
            d = ui::FindTopWindow({L"#32770", caption, GetCurrentProcessId()});
            return d && ui::FindControl(d, IDC_SET_LANGUAGE);
        });
        return d;
    }
    // The tab as a user picks it: the page before is hidden, this one shown.
    static void ShowTab(HWND d, int index) {
        ui::SendBounded(ui::FindControl(d, IDC_SET_TAB), TCM_SETCURFOCUS, static_cast<WPARAM>(index));
    }
    static HWND Item(HWND d, int id) { return ui::FindControl(d, id); }
    // A message box of this caption: its text, answered with OK.
    std::wstring AnswerBox(const std::wstring& caption) {
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), caption);
        auto info = box ? ui::ReadMessageBox(box) : std::nullopt;
        if (!info) return L"<no box>";
        ui::ClickById(box, IDOK);
        ui::WaitForWindowGone(box);
        return info->text;
    }
    static void CloseByEsc(HWND d) {
        // Esc reaches the frame as IDCANCEL through the dialog manager.
        PostMessageW(ui::FindControl(d, IDC_SET_TAB), WM_KEYDOWN, VK_ESCAPE, 0);
    }
    C_MVT_INI_DATA ReadBack() {
        C_MVT_INI_DATA s;
        C_MVT_INIFILE f;
        f.SetSettingsObject(&s);
        f.InitIniFile(iniPath, 1);
        s.SETCONST(L"Morvantide", -1, 6, 64);
        EXPECT_TRUE(C_MVT_INIFILE::WasRead(f.ReadIniFile()));
        return s;
    }
    std::vector<ui::Control> PageControls(HWND d) {
        std::vector<ui::Control> out;
        for (const ui::Control& c : ui::EnumerateControls(d))
            if (c.id != IDC_SET_TAB && c.className != L"#32770" && GetParent(c.hwnd) != d) out.push_back(c);
        return out;
    }
};

// Every page shows what the settings object holds; a user's change on each
// page goes into the object at once and, through the command, into mvt.ini.
TEST_F(SettingsFixture, EveryPageShowsTheSettingsAndAChangeReachesTheFile) {
    state.UsbMode = true;
    ASSERT_TRUE(testutil::WriteBytes(state.Paths.SplashBitmapPath, testutil::AsBytes("BM")));
    int refreshed = 0;
    MainWindowHooks hooks;
    hooks.refreshShortcuts = [&](HWND, MainProgram& p) {
        ++refreshed;
        EXPECT_EQ(&p, program.get());
    };
    RunCommand(hooks);
    HWND d = WaitDialog();
    ASSERT_TRUE(d);

    // What the file said, as the controls show it.
    const struct {
        int id;
        int check;  // BST_*, or -1 for a list
        int item;
    } shown[] = {
        {IDX_SET_KEY128, BST_CHECKED, 0},
        {IDX_SET_KILLENCRYPT, BST_CHECKED, 0},
        {IDC_SET_WIPEENCRYPT, -1, 2},
        {IDX_SET_KILLDECRYPT, BST_UNCHECKED, 0},
        {IDC_SET_WIPEDECRYPT, -1, 0},
        {IDC_SET_WIPEDRIVE, -1, 2},
        {IDX_SET_USBFAVORITES, BST_CHECKED, 0},
        {IDX_SET_ADFS, BST_UNCHECKED, 0},
        {IDC_SET_STARTERMODE, -1, 1},
        {IDX_SET_SPLASH, BST_CHECKED, 0},
        {IDX_SET_DESKTOPLINK, BST_CHECKED, 0},
        {IDX_SET_DESKTOPDELETE, BST_CHECKED, 0},
        {IDX_SET_SENDTOLINK, BST_UNCHECKED, 0},
        {IDX_SET_SILENTMB, BST_CHECKED, 0},
        {IDC_SET_SILENTMB, -1, 3},
        {IDC_SET_LANGUAGE, -1, 1},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(c.id);
        if (c.check >= 0) {
            EXPECT_EQ(ui::GetCheck(Item(d, c.id)), c.check);
        } else {
            EXPECT_EQ(ui::ComboSelection(Item(d, c.id)), c.item);
        }
    }
    EXPECT_EQ(ui::GetText(Item(d, IDE_SET_LINKLABEL)), L"My Tool");
    EXPECT_EQ(ui::ComboItems(Item(d, IDC_SET_STARTERMODE))->size(), 2u);
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SET_WIPEDECRYPT)));  // its box is off

    // One change per kind of control on every page, made on its own tab.
    enum Kind { Box, List, Text };
    const struct {
        int tab;
        Kind kind;
        int id;
        int value;  // box state or list item
        IniSetting setting;
        std::int32_t stored;
    } changes[] = {
        {0, Box, IDX_SET_KILLDECRYPT, 1, IniSetting::I_KILLAFTERDECRYPTFILE, 1},
        {0, List, IDC_SET_WIPEDECRYPT, 3, IniSetting::I_WIPEAFTERDECRYPTFILEPASS, 7},
        {0, List, IDC_SET_WIPEENCRYPT, 0, IniSetting::I_WIPEAFTERENCRYPTFILEPASS, 0},
        {0, List, IDC_SET_WIPEDRIVE, 1, IniSetting::I_WIPEAFTERENCRYPTHDPASS, 3},
        {0, Box, IDX_SET_WIPEDRIVE, 0, IniSetting::I_WIPEAFTERENCRYPTHD, 0},
        {1, Box, IDX_SET_ADFS, 1, IniSetting::I_ADFS, 1},
        {1, List, IDC_SET_STARTERMODE, 0, IniSetting::I_STARTERMODE, 0},
        {2, Box, IDX_SET_SPLASH, 0, IniSetting::I_VIEWSPLASH, 0},
        {2, Box, IDX_SET_STARTWINDOW, 0, IniSetting::I_STARTWINMODE, 0},
        {2, Box, IDX_SET_DESKTOPDELETE, 0, IniSetting::I_DESKTOPLINKDELETE, 0},
        {2, Box, IDX_SET_SENDTOLINK, 1, IniSetting::I_SENDTOLINK, 1},
        {2, Box, IDX_SET_SENDTODELETE, 1, IniSetting::I_SENDTOLINKDELETE, 1},
        {2, Text, IDE_SET_LINKLABEL, 0, IniSetting::Count, 0},
        {3, Box, IDX_SET_ENDREPORT, 1, IniSetting::I_VIEWMSGREADY, 1},
        {3, List, IDC_SET_SILENTMB, 9, IniSetting::I_VIEWSTATUSMB, 10},
        {3, Box, IDX_SET_SILENTMB, 0, IniSetting::I_VIEWSTATUSMB, 0},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.id);
        ShowTab(d, c.tab);
        HWND item = Item(d, c.id);
        ASSERT_TRUE(IsWindowVisible(item));
        switch (c.kind) {
            case Box:
                ASSERT_TRUE(ui::SetCheck(item, c.value == 1));
                break;
            case List:
                ASSERT_TRUE(ui::SelectComboItem(item, c.value));
                break;
            case Text:
                ASSERT_TRUE(ui::SetText(item, L"  Safe: Tool?  "));
                break;
        }
        if (c.kind == Text) {
            // A sent WM_SETTEXT stores the name before it returns.
            EXPECT_EQ(o.Settings.I_LINKLABEL(), L"Safe_ Tool_");
        } else {
            EXPECT_TRUE(ui::WaitUntil([&] { return o.Settings.Get(c.setting) == c.stored; }));
        }
    }
    // Turning the box off disabled its list; the count stays.
    ShowTab(d, 0);
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SET_WIPEDRIVE)));
    EXPECT_EQ(o.Settings.I_WIPEAFTERENCRYPTHDPASS(), 3);
    // Off, the MB box disables its list and shows "1" again.
    ShowTab(d, 3);
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SET_SILENTMB)));
    EXPECT_EQ(ui::ComboSelection(Item(d, IDC_SET_SILENTMB)), 0);
    // Only one page is visible, and every page kept its state.
    int visible = 0;
    for (const ui::Control& c : ui::EnumerateControls(d))
        if (c.className == L"#32770" && c.visible) ++visible;
    EXPECT_EQ(visible, 1);
    ShowTab(d, 1);
    EXPECT_EQ(ui::GetCheck(Item(d, IDX_SET_ADFS)), BST_CHECKED);

    CloseByEsc(d);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(state.Run.usbAdfs);  // recomputed for the next run
    const C_MVT_INI_DATA file = ReadBack();
    for (const auto& c : changes)
        if (c.kind != Text) {
            EXPECT_EQ(file.Get(c.setting), o.Settings.Get(c.setting)) << c.id;
        }
    EXPECT_EQ(file.I_LINKLABEL(), L"Safe_ Tool_");
    EXPECT_EQ(file.I_WIPEAFTERENCRYPTHDPASS(), 3);
}

// Each kind of control marks the change on its own: a box, a list or the
// name field changed alone still reaches mvt.ini.
TEST_F(SettingsFixture, EachKindOfControlAloneMarksItsChange) {
    state.UsbMode = true;  // the starter's list shows
    const struct {
        const char* kind;
        int tab;
        int id;
        void (*change)(HWND item);
        bool (*stored)(const C_MVT_INI_DATA& file);
    } cases[] = {
        {"box", 1, IDX_SET_ADFS, [](HWND item) { ASSERT_TRUE(ui::SetCheck(item, true)); },
         [](const C_MVT_INI_DATA& f) { return f.I_ADFS() == 1; }},
        {"list", 1, IDC_SET_STARTERMODE, [](HWND item) { ASSERT_TRUE(ui::SelectComboItem(item, 0)); },
         [](const C_MVT_INI_DATA& f) { return f.I_STARTERMODE() == 0; }},
        {"name field", 2, IDE_SET_LINKLABEL, [](HWND item) { ASSERT_TRUE(ui::SetText(item, L"Other Tool")); },
         [](const C_MVT_INI_DATA& f) { return f.I_LINKLABEL() == L"Other Tool"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_FALSE(c.stored(ReadBack()));
        guiDone = false;
        RunCommand(MainWindowHooks{});
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        ShowTab(d, c.tab);
        c.change(Item(d, c.id));
        CloseByEsc(d);
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(result.changed);
        EXPECT_TRUE(c.stored(ReadBack()));
    }
}

// Filling the controls raises notifications (the name field's EN_CHANGE):
// none of them is a change, so looking at every page and closing, by each
// way out, leaves mvt.ini as it was.
TEST_F(SettingsFixture, OpeningAndClosingWritesNothing) {
    const Bytes before = testutil::ReadBytes(iniPath);
    const struct {
        const char* how;
        void (*close)(HWND);
    } ways[] = {
        {"Esc", CloseByEsc},
        {"Cancel", [](HWND d) { ui::PostCommand(d, IDCANCEL); }},
        {"close box", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        int calls = 0;
        MainWindowHooks hooks;
        hooks.refreshShortcuts = [&](HWND, MainProgram&) { ++calls; };
        hooks.retext = [&] { ++calls; };
        hooks.setTopmost = [&](bool) { ++calls; };
        hooks.relayout = [&](bool) { ++calls; };
        guiDone = false;
        RunCommand(hooks);
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        for (int tab : {1, 2, 3, 0}) ShowTab(d, tab);
        way.close(d);
        ASSERT_TRUE(Finish());
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(testutil::FileHolds(iniPath, before));
        EXPECT_EQ(state.Dialogs.CurrentDialog.load(), state.Dialogs.MainWindow.load());
    }
}

// Without a master channel, or when mvt.ini cannot be opened for writing,
// the command says why and the dialog only shows: every control is
// disabled, and even a message that reaches a page's handler changes
// nothing.
TEST_F(SettingsFixture, ViewOnlyModeChangesNothing) {
    const Bytes before = testutil::ReadBytes(iniPath);
    const struct {
        const char* why;
        bool locked;
        int channel;
        std::wstring note;
    } cases[] = {
        {"channel C", false, C_MVT_PHRFILE::PHR_SLOT_C(),
         L"You are not allowed to change these settings! Master passphrase (A or B) is inactive."},
        {"mvt.ini not writable", true, C_MVT_PHRFILE::PHR_SLOT_B(),
         iniPath + L"\n\nThe file is readonly. You can only see the settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        state.UsbMode = true;
        o.PhraseFile.SetActiveSlot(c.channel);
        // Another program holds mvt.ini open for reading only. (A read-only
        // attribute does the same on Windows, but Wine running as root opens
        // such a file for writing all the same.)
        platform::UniqueHandle holder;
        if (c.locked) {
            holder.reset(
                CreateFileW(iniPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder.get());
        }
        guiDone = false;
        RunCommand({});
        EXPECT_EQ(Lines(AnswerBox(L"Morvantide - Settings")), c.note);
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        const auto controls = PageControls(d);
        EXPECT_GE(controls.size(), 29u);
        for (const ui::Control& ctl : controls) EXPECT_FALSE(ctl.enabled) << ctl.id;
        for (const ui::Control& ctl : controls) {
            HWND page = GetParent(ctl.hwnd);
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(ctl.id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl.hwnd));
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(ctl.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ctl.hwnd));
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(ctl.id, EN_CHANGE), reinterpret_cast<LPARAM>(ctl.hwnd));
        }
        // The tabs still work: the settings can be looked at.
        ShowTab(d, 2);
        EXPECT_TRUE(IsWindowVisible(Item(d, IDE_SET_LINKLABEL)));
        CloseByEsc(d);
        ASSERT_TRUE(Finish());
        EXPECT_FALSE(result.changed);
        holder.reset();
        EXPECT_TRUE(testutil::FileHolds(iniPath, before));
    }
}

// A write that fails says so, and the program works on with the changed
// settings; the shortcuts still follow them.
TEST_F(SettingsFixture, AFailedWriteKeepsTheChangedSettings) {
    const Bytes before = testutil::ReadBytes(iniPath);
    o.IniFile.SetWriter([](const std::wstring&, std::span<const std::uint8_t>, std::uint32_t& err) {
        err = ERROR_DISK_FULL;
        return false;
    });
    int refreshed = 0;
    MainWindowHooks hooks;
    hooks.refreshShortcuts = [&](HWND, MainProgram&) { ++refreshed; };
    RunCommand(hooks);
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ShowTab(d, 3);
    ASSERT_TRUE(ui::SetCheck(Item(d, IDX_SET_ENDREPORT), true));
    ASSERT_TRUE(ui::WaitUntil([&] { return o.Settings.I_VIEWMSGREADY() == 1; }));
    CloseByEsc(d);
    EXPECT_EQ(Lines(AnswerBox(L"Morvantide")),
              L"The modifications could not be saved.\n\nYou can work with the changed settings temporarily.");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(o.Settings.I_VIEWMSGREADY(), 1);
    EXPECT_TRUE(testutil::FileHolds(iniPath, before));
}

// After a change of language the main window is re-texted (and an open help
// file closed); after topmost or buttons it follows those; nothing else.
TEST_F(SettingsFixture, TheMainWindowFollowsWhatChanged) {
    int retexted = 0, topmostCalls = 0, layoutCalls = 0;
    bool topmost = false, withoutButtons = false;
    MainWindowHooks hooks;
    hooks.retext = [&] {
        ++retexted;
        // The passphrase file has its texts in the new language first.
        EXPECT_EQ(o.PhraseFile.GetNoSlotText(), L"Keine aktive Passphrase");
    };
    hooks.setTopmost = [&](bool on) {
        ++topmostCalls;
        topmost = on;
    };
    hooks.relayout = [&](bool without) {
        ++layoutCalls;
        withoutButtons = without;
    };
    bool helpOpen = true;
    hooks.helpOpen = &helpOpen;
    RunCommand(hooks);
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ShowTab(d, 3);
    HWND languages = Item(d, IDC_SET_LANGUAGE);
    const auto names = ui::ComboItems(languages);
    ASSERT_TRUE(names && names->size() == 6u);
    EXPECT_EQ((*names)[0], L"Deutsch");
    ASSERT_TRUE(ui::SelectComboItem(languages, 0));
    ASSERT_TRUE(ui::WaitUntil([&] { return o.Settings.I_LANGUAGE() == C_LANGUAGE::GermanIndex(); }));
    CloseByEsc(d);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(o.Settings.I_LANGUAGE(), C_LANGUAGE::GermanIndex());
    EXPECT_EQ(o.Texts.CurrentLanguage(), C_LANGUAGE::GermanIndex());
    EXPECT_EQ(ReadBack().I_LANGUAGE(), C_LANGUAGE::GermanIndex());
    EXPECT_EQ(retexted, 1);
    EXPECT_FALSE(helpOpen);
    EXPECT_EQ(topmostCalls + layoutCalls, 0);

    guiDone = false;
    RunCommand(hooks);
    d = WaitDialog(L"Einstellungen");
    ASSERT_TRUE(d);
    ShowTab(d, 3);
    ASSERT_TRUE(ui::SetCheck(Item(d, IDX_SET_TOPMOST), true));
    ASSERT_TRUE(ui::SetCheck(Item(d, IDX_SET_NOBUTTONS), true));
    CloseByEsc(d);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(retexted, 1);
    EXPECT_EQ(topmostCalls, 1);
    EXPECT_TRUE(topmost);
    EXPECT_EQ(layoutCalls, 1);
    EXPECT_TRUE(withoutButtons);
}

// The program's drive pulled: the dialog closes itself, and the ending
// program writes nothing and leaves its main window alone.
TEST_F(SettingsFixture, RemovalOfTheProgramsDriveClosesTheDialog) {
    const Bytes before = testutil::ReadBytes(iniPath);
    int calls = 0;
    MainWindowHooks hooks;
    hooks.refreshShortcuts = [&](HWND, MainProgram&) { ++calls; };
    hooks.setTopmost = [&](bool) { ++calls; };
    RunCommand(hooks);
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ShowTab(d, 3);
    ASSERT_TRUE(ui::SetCheck(Item(d, IDX_SET_TOPMOST), true));
    DEV_BROADCAST_VOLUME volume = ui::VolumeOf(L'R');
    ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(state.Dialogs.EndRequested);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(testutil::FileHolds(iniPath, before));
}

// The context help of a control: its tip, shown where help popups are not
// available as a box captioned "Info".
TEST_F(SettingsFixture, HelpShowsTheTipOfTheControl) {
    OpenDialog();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    const struct {
        int tab, id;
        std::wstring text;
    } tips[] = {
        {0, IDC_SET_WIPEDECRYPT,
         Lines(o.Texts.GetText(txt::kTipSecureDeletion)) + L"\nYOU CAN FIND ADDITIONAL INFORMATION ON THE INTERNET."},
        {1, IDC_SET_STARTERMODE, L""},
        {2, IDE_SET_LINKLABEL, Lines(o.Texts.GetText(txt::kNoHelpTopic))},
        {3, IDX_SET_TOPMOST, Lines(o.Texts.GetText(txt::kTipAlwaysOnTop))},
    };
    for (const auto& c : tips) {
        SCOPED_TRACE(c.id);
        ShowTab(d, c.tab);
        HWND item = Item(d, c.id);
        // WM_HELP carries a pointer and cannot be posted: a helper thread
        // sends it and waits while the tip's box is open.
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, c.id, item, 0, {0, 0}};
        std::thread asker([&] { SendMessageW(item, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)); });
        const std::wstring text = Lines(AnswerBox(L"Info"));
        asker.join();
        if (c.id == IDC_SET_STARTERMODE) {
            EXPECT_EQ(text.find(L"##"), std::wstring::npos) << text;
            EXPECT_NE(text.find(L"Start option"), std::wstring::npos) << text;
        } else {
            EXPECT_EQ(text, c.text);
        }
    }
    CloseByEsc(d);
    ASSERT_TRUE(Finish());
}

// Each page in German and English: every label and box has its text in that
// language (scripts/screenshots saves the pages).
TEST_F(SettingsFixture, EveryPageIsLabelledInTheChosenLanguage) {
    state.UsbMode = true;
    const struct {
        int language;
        const wchar_t* caption;
        const wchar_t* name;
    } languages[] = {{C_LANGUAGE::EnglishIndex(), L"Settings", L"settings_en"},
                     {C_LANGUAGE::GermanIndex(), L"Einstellungen", L"settings_de"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.name);
        o.Texts.SetCurrentLanguage(l.language);
        guiDone = false;
        OpenDialog();
        HWND d = WaitDialog(l.caption);
        ASSERT_TRUE(d);
        SetForegroundWindow(d);
        // The first page last: a window just shown may not be on the screen yet.
        for (int tab : {1, 2, 3, 0}) {
            ShowTab(d, tab);
            const std::wstring name = std::wstring(l.name) + L"_page" + std::to_wstring(tab + 1);
            ui::Screenshot(d, name.c_str());
        }
        for (const ui::Control& c : PageControls(d))
            if (c.className == L"Button" || c.className == L"Static") {
                EXPECT_FALSE(c.text.empty()) << c.id;
            }
        EXPECT_EQ(ui::GetText(Item(d, IDX_SET_KILLENCRYPT)), o.Texts.GetText(txt::kDeleteAfterEncryption));
        CloseByEsc(d);
        ASSERT_TRUE(Finish());
    }
}

}  // namespace
