// The main window as start-up shows it, on a GUI thread of the test
// program, over a real data folder: its controls and layouts, the gating of
// its commands, the program timer, the tray, drops and hand-overs, the end
// request and the clean-up after it.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "MvtWinFixture.h"
#include "app/ActivationIds.h"
#include "app/AgreementIds.h"
#include "app/FavoritesIds.h"
#include "app/MainMenusWin.h"
#include "app/MainRules.h"
#include "app/PassphraseManagerIds.h"
#include "app/ReferenceCheckIds.h"
#include "app/SaveProgramFilesIds.h"
#include "app/MainWindowIds.h"
#include "app/SettingsDialogIds.h"
#include "platform/SingleInstanceWin.h"
#include "runs/EndReportIds.h"
#include "runs/ProgressDialogIds.h"
#include "runs/SecDeleteIds.h"
#include "ui/HtmlHelp.h"
#include "util/TestFiles.h"

using namespace mvttest;
using namespace mainrules;

namespace {

// Records what the selection commands asked and hands in a prepared answer.
struct RecordingSelection {
    std::mutex lock;
    std::vector<std::pair<std::wstring, bool>> asked;  // title, folder
    std::vector<bool> busyWhenAsked;                    // MainBusy as the selection opened
    const std::atomic<bool>* mainBusy = nullptr;
    std::optional<std::wstring> answer;
    SelectionSeam seam{[this](HWND, const std::wstring& title, bool folder) {
        std::lock_guard<std::mutex> g(lock);
        asked.emplace_back(title, folder);
        busyWhenAsked.push_back(mainBusy && mainBusy->load());
        return answer;
    }};
    std::size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return asked.size();
    }
};

// Another dialog of the program: the first top-level "Morvantide" dialog
// of this process that is not the main window.
HWND WaitOtherDialog(HWND main, ui::Millis timeout = ui::kWaitTimeout) {
    HWND found = nullptr;
    ui::WaitUntil([&] {
        for (HWND d : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (d != main) found = d;
        return found != nullptr;
    }, timeout);
    return found;
}

// Sends a command to the main window and waits for the dialog it opens,
// known by one of its controls.
bool OpenByCommand(HWND main, int command, int control, HWND& d) {
    PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return ui::WaitUntil([&] {
        d = WaitOtherDialog(main, ui::Millis(100));
        return d && ui::FindControl(d, control);
    });
}

// Every text of a menu and its pop-ups, in menu order.
void CollectMenuTexts(HMENU menu, std::vector<std::wstring>& out) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        out.push_back(text);
        if (HMENU sub = GetSubMenu(menu, i)) CollectMenuTexts(sub, out);
    }
}
std::vector<std::wstring> MenuTexts(HMENU menu) {
    std::vector<std::wstring> out;
    CollectMenuTexts(menu, out);
    return out;
}

HDROP MakeDrop(const std::vector<std::wstring>& names) {
    std::size_t chars = 1;
    for (const auto& n : names) chars += n.size() + 1;
    const HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    auto* p = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
    for (const auto& n : names) {
        std::copy(n.begin(), n.end(), p);
        p += n.size() + 1;
    }
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

// The taskbar's notification area as the window sees it: the system's,
// unless a test makes it refuse the icon (no taskbar yet).
struct RecordingTray {
    std::atomic<bool> refuse{false};
    std::atomic<int> adds{0};
    std::atomic<bool> iconShown{false};  // the window's icon, as its last add, change or removal left it
    TraySeam seam{[this](DWORD message, NOTIFYICONDATAW& data) {
        if (message == NIM_ADD) ++adds;
        const bool ok = !refuse && Shell_NotifyIconW(message, &data) != FALSE;
        iconShown = message == NIM_DELETE ? false : ok;
        return ok;
    }};
};

class MainWindowWin : public testing::Test {
  protected:
    void Start(const std::wstring& iniLines, int channel = C_MVT_PHRFILE::PHR_SLOT_A(), bool channelC = true) {
        WriteDataFiles(dir_.path, iniLines, channelC);
        bound_->Bind(dir_.path, channel);
        bound_->app.Selection = &selection_.seam;
        selection_.mainBusy = &S().MainBusy;
        bound_->app.Tray = &tray_.seam;
        host_ = std::make_unique<HostedWindow>(*bound_);
        window_ = host_->WaitReady();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { host_.reset(); }
    void Reset() {
        host_.reset();
        bound_ = std::make_unique<BoundProgram>();
        window_ = nullptr;
    }

    MainState& S() { return bound_->program->State; }
    MainObjects& O() { return bound_->program->Objects; }
    HWND Item(int id) { return ui::FindControl(window_, id); }
    std::wstring Text(int id) { return ui::GetText(Item(id)).value_or(L"?"); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    // Sent, so the command has run when this returns (a modal dialog it
    // opens would block: those commands are posted).
    void Command(int id) { ui::SendBounded(window_, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    void Timer(int id) { ui::SendBounded(window_, WM_TIMER, static_cast<WPARAM>(id), 0); }

    SIZE ClientUnits() {
        RECT c{};
        GetClientRect(window_, &c);
        RECT base{0, 0, 4, 8};
        MapDialogRect(window_, &base);
        return {MulDiv(c.right, 4, base.right), MulDiv(c.bottom, 8, base.bottom)};
    }

    testutil::TempDir dir_{L"mvt_main_"};
    testutil::TempDir files_{L"mvt_files_"};  // the user's files: never in the data folder, which no run touches
    RecordingSelection selection_;
    RecordingTray tray_;
    std::unique_ptr<BoundProgram> bound_ = std::make_unique<BoundProgram>();
    std::unique_ptr<HostedWindow> host_;
    HWND window_ = nullptr;
};

TEST_F(MainWindowWin, ShowsItsControlsAndMarksItselfAsTheInstance) {
    Start(L"");
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(ui::GetText(window_), L"Morvantide");
    EXPECT_EQ(Text(IDT_MAIN_VERSION), L"Morvantide 2.4.33 for Windows");
    EXPECT_EQ(Text(IDB_MAIN_ACTIVATE), L"Activate passphrase");
    EXPECT_EQ(Text(IDB_MAIN_CRYPT_FILE), L"Encrypt/Decrypt file...");
    EXPECT_EQ(Text(IDB_MAIN_FAVORITES), L"Favorites");
    // Shown as "Drag&Drop": the label draws "&&" as "&" and carries no mnemonic.
    EXPECT_EQ(Text(IDT_MAIN_DRAGDROP), L"Drag&&Drop");
    EXPECT_FALSE(GetWindowLongPtrW(Item(IDT_MAIN_DRAGDROP), GWL_STYLE) & SS_NOPREFIX);
    for (int id : {IDB_MAIN_ACTIVATE, IDB_MAIN_MANAGE, IDB_MAIN_CRYPT_FILE, IDB_MAIN_CRYPT_FOLDER, IDB_MAIN_FAVORITES})
        EXPECT_TRUE(Enabled(id)) << id;
    // The hidden controls through which a second start finds and reaches it.
    EXPECT_EQ(Text(CTL_INSTANCE_NAME), std::wstring(instance::kMainMutexName));
    EXPECT_FALSE(IsWindowVisible(Item(CTL_INSTANCE_NAME)));
    EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtrW(window_, GWLP_USERDATA)), instance::kMainInstanceMarker);
    EXPECT_EQ(ui::GetCheck(Item(CTL_WINDOW_SHOWN)), BST_CHECKED);
    EXPECT_EQ(ui::GetCheck(Item(CTL_HANDOVER_BUSY)), BST_UNCHECKED);
    EXPECT_TRUE(S().MainReady);

    // The status timer adds the channel line and the PAD line with its "?".
    EXPECT_FALSE(IsWindowVisible(Item(IDT_MAIN_PAD)));
    Timer(TIMER_MAIN_STATUS);
    EXPECT_EQ(Text(IDT_MAIN_CHANNEL), O().PhraseFile.GetActiveSlotText(O().Settings.I_ENCRYPTKEYLEN()));
    EXPECT_NE(Text(IDT_MAIN_CHANNEL).find(L"A"), std::wstring::npos);
    EXPECT_TRUE(IsWindowVisible(Item(IDT_MAIN_PAD)));
    EXPECT_EQ(Text(IDT_MAIN_PAD), O().Texts.GetText(127));
    EXPECT_TRUE(IsWindowVisible(Item(IDB_MAIN_PAD_INFO)));
}

// Both layouts in both built-in languages: the client area the layout
// gives, the buttons out of reach without them, and the texts.
TEST_F(MainWindowWin, BothLayoutsInBothLanguages) {
    const struct {
        int language;
        bool small;
        const wchar_t *cryptFile, *version, *shot;
    } cases[] = {
        {1, false, L"Encrypt/Decrypt file...", L"Morvantide 2.4.33 for Windows", L"mvt_main_en"},
        {1, true, L"Encrypt/Decrypt file...", L"Morvantide 2.4.33 for Windows", L"mvt_main_small_en"},
        {0, false, L"Datei ver-/entschl\u00fcsseln...", L"Morvantide 2.4.33 f\u00fcr Windows", L"mvt_main_de"},
        {0, true, L"Datei ver-/entschl\u00fcsseln...", L"Morvantide 2.4.33 f\u00fcr Windows", L"mvt_main_small_de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.shot)));
        Start(L"Language=" + std::to_wstring(c.language) + L"\r\nMainWithoutButtons=" + (c.small ? L"1" : L"0") +
              L"\r\n");
        const SIZE units = ClientUnits();
        EXPECT_NEAR(units.cx, c.small ? 181 : 304, 3);
        EXPECT_NEAR(units.cy, c.small ? 109 : 164, 3);
        RECT client{}, button{};
        GetClientRect(window_, &client);
        GetWindowRect(Item(IDB_MAIN_CRYPT_FILE), &button);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_EQ(button.left >= client.right, c.small);
        EXPECT_EQ(IsWindowVisible(Item(IDB_MAIN_CRYPT_FILE)) != FALSE, !c.small);
        EXPECT_EQ(Text(IDB_MAIN_CRYPT_FILE), c.cryptFile);
        EXPECT_EQ(Text(IDT_MAIN_VERSION), c.version);
        Timer(TIMER_MAIN_STATUS);
        // Every control a user sees lies inside the window, and nothing
        // (the line) runs through the drop picture.
        EXPECT_EQ(ui::ControlsOutsideClient(window_), std::vector<int>{});
        EXPECT_EQ(ui::ControlsOver(window_, IDI_MAIN_PICTURE), std::vector<int>{});
        ui::Screenshot(window_, c.shot);
        Reset();
    }
}

// Switching the layout, as the settings dialog does: the window stays
// centred where it stood, growing as shrinking, and is repainted whole:
// no edge of the small group box stays in the large window.
TEST_F(MainWindowWin, TheLayoutSwitchRepaintsAndStaysCentred) {
    Start(L"MainWithoutButtons=1\r\n");
    Timer(TIMER_MAIN_STATUS);
    auto centre = [&] {
        RECT r{};
        GetWindowRect(window_, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    SetMainLayout(window_, true);
    const POINT small = centre();
    // Where the small group box's lower edge ran, the large window has
    // nothing: every pixel there is the window's own background.
    auto edgeRowIsClear = [&] {
        RECT probe{30, 74, 60, 80};  // the row at 74, and an empty spot at 80
        MapDialogRect(window_, &probe);
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        const HDC screen = GetDC(nullptr);
        const COLORREF background = GetPixel(screen, origin.x + probe.left, origin.y + probe.bottom);
        bool clear = true;
        for (int y = probe.top - 1; y <= probe.top + 2; ++y)
            for (int x = probe.left; x < probe.right; ++x)
                clear = clear && GetPixel(screen, origin.x + x, origin.y + y) == background;
        ReleaseDC(nullptr, screen);
        return clear;
    };
    SetForegroundWindow(window_);
    SetMainLayout(window_, false);
    EXPECT_NEAR(ClientUnits().cx, 304, 3);
    const POINT large = centre();
    EXPECT_NEAR(large.x, small.x, 2);
    EXPECT_NEAR(large.y, small.y, 2);
    EXPECT_TRUE(ui::WaitUntil(edgeRowIsClear, ui::Millis(3000)));
    EXPECT_EQ(ui::ControlsOver(window_, IDI_MAIN_PICTURE), std::vector<int>{});
    ui::Screenshot(window_, L"mvt_main_switched_large");
    SetMainLayout(window_, true);
    EXPECT_NEAR(centre().x, small.x, 2);
    EXPECT_NEAR(centre().y, small.y, 2);
    EXPECT_EQ(ui::ControlsOutsideClient(window_), std::vector<int>{});
    ui::Screenshot(window_, L"mvt_main_switched_small");
}

TEST_F(MainWindowWin, WithoutButtonsOnlyTheMenuCommandsRemainAndPadInfoNamesTheFolder) {
    Start(L"MainWithoutButtons=1\r\nPADinfo=1\r\n");
    std::wstring folder = dir_.path;
    CharLowerBuffW(folder.data(), static_cast<DWORD>(folder.size()));
    EXPECT_EQ(ui::GetText(window_), L"Morvantide - " + folder);
    selection_.answer = std::nullopt;
    Command(IDB_MAIN_CRYPT_FILE);
    Command(kCmdCryptFile);
    EXPECT_TRUE(ui::WaitUntil([&] { return selection_.Count() == 1; }));
}

// Which commands reach their selection with a master channel, a plain
// channel, a single used channel and no active channel.
TEST_F(MainWindowWin, CommandsFollowTheActiveChannel) {
    const struct {
        const char* name;
        int channel;
        bool channelC;
        std::vector<int> run, ignored;
        std::vector<int> enabled, disabled;
    } cases[] = {
        {"master A of two", 'A', true, {kCmdCryptFile, kTrayCryptFolder, kCmdWipeFile, kCmdWipeFolder}, {},
         {IDB_MAIN_ACTIVATE, IDB_MAIN_MANAGE}, {}},
        {"plain C of two", 'C', true, {kCmdCryptFile, kCmdCryptFolder}, {kCmdWipeFile, kCmdWipeFolder},
         {IDB_MAIN_ACTIVATE, IDB_MAIN_CRYPT_FILE}, {IDB_MAIN_MANAGE}},
        {"master A alone", 'A', false, {kCmdCryptFile}, {}, {IDB_MAIN_MANAGE}, {IDB_MAIN_ACTIVATE}},
        {"no channel", 0, true, {}, {kCmdCryptFile, kTrayCryptFile, kCmdCryptFolder, kCmdWipeFile}, {IDB_MAIN_ACTIVATE},
         {IDB_MAIN_MANAGE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(L"", c.channel, c.channelC);
        selection_.answer = std::nullopt;  // cancelled: no run follows
        for (int id : c.run) {
            const std::size_t before = selection_.Count();
            Command(id);
            EXPECT_TRUE(ui::WaitUntil([&] { return selection_.Count() == before + 1; })) << id;
            EXPECT_FALSE(S().MainBusy) << id;
        }
        for (int id : c.ignored) {
            const std::size_t before = selection_.Count();
            Command(id);
            EXPECT_EQ(selection_.Count(), before) << id;
        }
        for (int id : c.enabled) EXPECT_TRUE(Enabled(id)) << id;
        for (int id : c.disabled) EXPECT_FALSE(Enabled(id)) << id;
        // The menu bar and the tray menu follow the buttons.
        const auto greyed = [&](HMENU m, int id) { return (GetMenuState(m, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0; };
        EXPECT_EQ(greyed(bound_->app.MainMenu.get(), kCmdManage), !Enabled(IDB_MAIN_MANAGE));
        EXPECT_EQ(greyed(bound_->app.MainMenu.get(), kCmdWipeFile), !Enabled(IDB_MAIN_MANAGE));
        EXPECT_EQ(greyed(bound_->app.MainMenu.get(), kCmdActivate), !Enabled(IDB_MAIN_ACTIVATE));
        EXPECT_EQ(greyed(bound_->app.TrayMenu.get(), kTrayActivate), !Enabled(IDB_MAIN_ACTIVATE));
        EXPECT_EQ(GetMenu(window_), bound_->app.MainMenu.get());
        {
            std::lock_guard<std::mutex> g(selection_.lock);
            for (const auto& [title, folder] : selection_.asked) {
                EXPECT_TRUE(title == L"Encrypt / Decrypt" || title == L"Permanent deletion")
                    << std::string(title.begin(), title.end());
            }
            selection_.asked.clear();
        }
        Reset();
    }
}

TEST_F(MainWindowWin, WhileBusyCommandsDropsAndHandOversWait) {
    Start(L"ViewStatusMB=0\r\n");
    const std::wstring file = files_.path + L"\\wait.txt";
    WriteBytes(file, Bytes(10, 7));
    S().MainBusy = true;
    // The dropped command still takes the focus to the picture and starts
    // the idle count again.
    const DWORD windowThread = GetWindowThreadProcessId(window_, nullptr);
    ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), windowThread, TRUE));
    SetFocus(GetNextDlgTabItem(window_, Item(IDI_MAIN_PICTURE), FALSE));
    AttachThreadInput(GetCurrentThreadId(), windowThread, FALSE);
    GUITHREADINFO focus{};
    focus.cbSize = sizeof(focus);
    ASSERT_TRUE(GetGUIThreadInfo(windowThread, &focus));
    ASSERT_NE(focus.hwndFocus, Item(IDI_MAIN_PICTURE));
    S().Dialogs.IdleSeconds = 5;
    Command(kCmdCryptFile);
    ASSERT_TRUE(GetGUIThreadInfo(windowThread, &focus));
    EXPECT_EQ(focus.hwndFocus, Item(IDI_MAIN_PICTURE));
    EXPECT_EQ(S().Dialogs.IdleSeconds, 0);
    // A drop is refused, and its memory freed all the same.
    const HDROP drop = MakeDrop({file});
    ui::SendBounded(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    EXPECT_EQ(GlobalSize(drop), 0u);
    ui::SetText(Item(CTL_HANDOVER_TEXT), L"\"" + file + L"\"");
    ui::SendBounded(window_, MSG_HANDOVER);
    // The hand-over waits in its control, unprocessed.
    EXPECT_EQ(WaitOtherDialog(window_, ui::Millis(500)), nullptr);
    EXPECT_EQ(selection_.Count(), 0u);
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"\"" + file + L"\"");
    // A run the busy command starts itself writes and clears that control.
    ui::SetText(Item(CTL_HANDOVER_TEXT), L"");
    // Once the window is idle again the parked hand-over is taken: its run
    // opens and waits for the user.
    S().MainBusy = false;
    ui::SendBounded(window_, WM_NULL);
    HWND d = WaitOtherDialog(window_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) != FALSE; }));
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_COUNT)), L"1");
    EXPECT_FALSE(platform::FileExists(file + L".mvt"));
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
}

// Every selection command is busy before its selection opens, so that no
// hand-over, tray command or end check acts underneath the dialog.
TEST_F(MainWindowWin, SelectionCommandsAreBusyBeforeTheSelectionOpens) {
    Start(L"");
    selection_.answer = std::nullopt;  // cancelled
    for (int c : {kCmdCryptFile, kCmdCryptFolder, kCmdWipeFile, kCmdWipeFolder}) Command(c);
    ASSERT_EQ(selection_.Count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(selection_.busyWhenAsked[i]) << i;
    EXPECT_FALSE(S().MainBusy);
}

TEST_F(MainWindowWin, ADropRunsTheFilesThroughTheProcessingRun) {
    Start(L"ViewMsgReady=0\r\nViewStatusMB=0\r\nSaveDelAfterEncrypt=0\r\n");
    const std::wstring a = files_.path + L"\\a b.txt", b = files_.path + L"\\c.doc";
    const Bytes content = Bytes(5000, 0x5A);
    WriteBytes(a, content);
    WriteBytes(b, Bytes(10, 1));
    PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({a, b})), 0);
    HWND d = WaitOtherDialog(window_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) != FALSE; }));
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_COUNT)), L"2");
    EXPECT_TRUE(S().MainBusy);
    EXPECT_EQ(ui::GetCheck(Item(CTL_HANDOVER_BUSY)), BST_CHECKED);
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }, ui::Millis(20000)));
    EXPECT_TRUE(platform::FileExists(a + L".mvt"));
    EXPECT_TRUE(platform::FileExists(b + L".mvt"));
    EXPECT_EQ(ui::GetCheck(Item(CTL_HANDOVER_BUSY)), BST_UNCHECKED);

    // Without an active channel a drop is taken and finished (its memory
    // freed), and ignored.
    O().PhraseFile.SetActiveSlot(0);
    const HDROP refused = MakeDrop({a});
    ui::SendBounded(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(refused));
    EXPECT_EQ(GlobalSize(refused), 0u);
    EXPECT_EQ(WaitOtherDialog(window_, ui::Millis(500)), nullptr);
}

// A selection of several files in one folder comes back from the dialog as
// the folder and the names; the run gets every file.
TEST_F(MainWindowWin, ASelectionOfSeveralFilesRunsThemAll) {
    Start(L"ViewMsgReady=0\r\nViewStatusMB=0\r\n");
    for (const wchar_t* name : {L"one.txt", L"two words.txt", L"three.doc"})
        ASSERT_TRUE(WriteBytes(files_ / name, Bytes(20, 4)));
    selection_.answer = files_.path + L'\0' + L"one.txt" + L'\0' + L"two words.txt" + L'\0';
    PostMessageW(window_, WM_COMMAND, kCmdCryptFile, 0);
    HWND d = WaitOtherDialog(window_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) != FALSE; }));
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_COUNT)), L"2");
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
}

// The PAD program starts only after the user's OK, and only a start that
// happened ends the main window.
TEST_F(MainWindowWin, ThePadProgramStartsAfterOkAndEndsTheWindow) {
    const struct {
        const char* name;
        bool present;
        int answer;  // the button pressed in the question, 0 when none is asked
        bool ends;
    } cases[] = {
        {"missing", false, 0, false},
        {"cancelled", true, IDCANCEL, false},
        {"confirmed", true, IDOK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir program{L"mvt_pad_"};
        Start(L"");
        S().Paths.PadProgramPath = program / L"Tessivo.exe";
        if (c.present) {
            ASSERT_TRUE(CopyFileW(L"" MVT_STUB_EXE, S().Paths.PadProgramPath.c_str(), FALSE));
        }
        PostMessageW(window_, WM_COMMAND, kCmdCreatePad, 0);
        HWND box = WaitOtherDialog(window_);
        ASSERT_NE(box, nullptr);
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text, O().Texts.GetText(c.present ? 246 : 247));
        // The PAD program comes up before the window goes: a wait a test can
        // lengthen, so that its lower bound shows.
        S().Waits.padProgramStartMs = 3000;
        const ULONGLONG clicked = GetTickCount64();
        ASSERT_TRUE(ui::ClickById(box, c.answer ? c.answer : IDOK));
        if (c.ends) {
            EXPECT_TRUE(host_->WaitEnded());
            EXPECT_GE(GetTickCount64() - clicked, 3000u);
            EXPECT_TRUE(ui::WaitUntil([&] { return platform::FileExists(program / L"started.txt"); }));
        } else {
            ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
            EXPECT_TRUE(IsWindow(window_));  // idle: its wait cursor went with the busy guard
            EXPECT_FALSE(platform::FileExists(program / L"started.txt"));
        }
        Reset();
    }
}

// The settings command through the window: a new language and the layout
// without buttons reach the window when the dialog closes.
TEST_F(MainWindowWin, SettingsChangesReachTheWindow) {
    Start(L"");
    PostMessageW(window_, WM_COMMAND, kCmdSettings, 0);
    HWND d = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        d = ui::FindTopWindow({L"#32770", L"Settings", GetCurrentProcessId()});
        return d && ui::FindControl(d, IDC_SET_LANGUAGE);
    }));
    EXPECT_TRUE(S().MainBusy);
    ui::SendBounded(ui::FindControl(d, IDC_SET_TAB), TCM_SETCURFOCUS, 3);
    ASSERT_TRUE(ui::SelectComboItem(ui::FindControl(d, IDC_SET_LANGUAGE), 0));  // Deutsch
    ASSERT_TRUE(ui::SetCheck(ui::FindControl(d, IDX_SET_NOBUTTONS), true));
    PostMessageW(ui::FindControl(d, IDC_SET_TAB), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(ui::WaitForWindowGone(d));
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
    EXPECT_EQ(Text(IDB_MAIN_CRYPT_FILE), L"Datei ver-/entschl\u00fcsseln...");
    EXPECT_EQ(Text(IDT_MAIN_CHANNEL), L"Passphrase 'A' ist aktiv, 128 Bit");
    // Every text of the menu bar and the tray menu is the one a menu made in
    // German has, the shortcut word included.
    const platform::UniqueMenu germanBar = BuildMainMenu(O().Texts, S().PadProgramMissing);
    const platform::UniqueMenu germanTray = BuildTrayMenu(O().Texts, S().IsVersion51OrLater);
    const std::vector<std::wstring> bar = MenuTexts(bound_->app.MainMenu.get());
    EXPECT_EQ(bar, MenuTexts(germanBar.get()));
    EXPECT_EQ(MenuTexts(bound_->app.TrayMenu.get()), MenuTexts(germanTray.get()));
    EXPECT_NE(std::find(bar.begin(), bar.end(), L"Passphrase &aktivieren\tStrg+A"), bar.end());
    const SIZE units = ClientUnits();
    EXPECT_NEAR(units.cx, 181, 3);
    EXPECT_NEAR(units.cy, 109, 3);
}

// The program's help as its dialogs reach it: the tips they asked for.
class RecordingHelp final : public cHtmlHelp {
  public:
    HWND ShowTextPopup(const std::wstring& text, int, int) const override {
        const std::lock_guard<std::mutex> lock(mutex_);
        tips_.push_back(text);
        return GetDesktopWindow();  // a popup was shown
    }
    std::vector<std::wstring> Tips() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return tips_;
    }

  private:
    mutable std::mutex mutex_;
    mutable std::vector<std::wstring> tips_;
};

// F1 in the activation, the passphrase manager and the favourites, opened
// by their commands, shows its tip through the program's help.
TEST_F(MainWindowWin, HelpInTheDialogsReachesTheProgramsHelp) {
    auto help = std::make_unique<RecordingHelp>();
    const RecordingHelp& tips = *help;
    bound_->app.Help = std::move(help);
    Start(L"");
    ASSERT_TRUE(bound_->app.Help->IsHelpAvailable());
    const struct {
        int command;
        int control;  // the control under the pointer
        int text;
    } cases[] = {
        {kCmdActivate, IDE_ACT_PHRASE, txt::kEnterExistingPassphrase},
        {kCmdManage, IDC_MGR_CHANNELS, 0},
        {kCmdFavorites, IDC_FAV_LIST, txt::kTipFavoriteSymbols},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        HWND d = nullptr;
        ASSERT_TRUE(OpenByCommand(window_, c.command, c.control, d));
        const std::size_t before = tips.Tips().size();
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, c.control, ui::FindControl(d, c.control), 0, {0, 0}};
        ui::SendBounded(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        const auto shown = tips.Tips();
        ASSERT_EQ(shown.size(), before + 1);
        if (c.text != 0) {
            EXPECT_EQ(shown.back(), O().Texts.GetText(c.text));
        } else {
            EXPECT_FALSE(shown.back().empty());
        }
        ASSERT_TRUE(ui::WaitUntil([&] {
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
            return ui::WaitForWindowGone(d, ui::Millis(500));
        }));
        ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
    }
}

// Each command of the menus opens its window over the main window, which
// stays busy until it closes.
TEST_F(MainWindowWin, EveryMenuCommandOpensItsWindow) {
    Start(L"");
    const struct {
        int command;
        int control;  // a control only that window has
    } cases[] = {
        {kCmdSettings, IDC_SET_LANGUAGE},
        {kCmdFavorites, IDC_FAV_LIST},
        {kCmdActivate, IDE_ACT_PHRASE},
        {kCmdManage, IDC_MGR_CHANNELS},
        {kCmdSavePrograms, IDB_SAVEFILES_SAVEAS},
        {kCmdReferenceCheck, IDE_REF_PHRASE},
        {kCmdLicense, IDE_AGREE_TEXT},
        {kCmdAbout, IDB_ABOUT_DETAILS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        HWND d = nullptr;
        ASSERT_TRUE(OpenByCommand(window_, c.command, c.control, d));
        EXPECT_TRUE(S().MainBusy);
        EXPECT_EQ(S().Dialogs.CurrentDialog.load(), d);
        // Closed as a person would: Esc or the close box, or, while a window
        // still lists its files, its Close button once that is enabled.
        ASSERT_TRUE(ui::WaitUntil([&] {
            if (HWND close = ui::FindControl(d, IDB_SAVEFILES_CLOSE); close && IsWindowEnabled(close)) ui::Click(close);
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
            return ui::WaitForWindowGone(d, ui::Millis(500));
        }, ui::Millis(20000)));
        ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
        EXPECT_EQ(S().Dialogs.CurrentDialog.load(), window_);
    }
}

// Keys typed on the window, as a keyboard gives them: the window's loop
// translates the accelerators into their commands.
void TypeKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> in;
    for (WORD k : keys) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        in.push_back(i);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *--it;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

TEST_F(MainWindowWin, AcceleratorsReachTheirCommands) {
    Start(L"");
    const auto onTop = [&] {
        SetForegroundWindow(window_);
        return ui::WaitUntil([&] { return GetForegroundWindow() == window_; });
    };
    const struct {
        const char* name;
        std::initializer_list<WORD> keys;
        const wchar_t* caption;  // of the window the command opens
    } cases[] = {
        {"F1: help", {VK_F1}, L"Morvantide"},
        {"Ctrl+F: favourites", {VK_CONTROL, 'F'}, nullptr},
        {"Ctrl+A: activation", {VK_CONTROL, 'A'}, L"Activate passphrase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys go to whatever window is in front: another program's
        // window that comes to the front between the two takes them, and
        // the keys are typed again.
        HWND d = nullptr;
        for (int attempt = 0; attempt < 2 && !d; ++attempt) {
            ASSERT_TRUE(onTop());
            TypeKeys(c.keys);
            d = WaitOtherDialog(window_, ui::Millis(10000));
        }
        ASSERT_NE(d, nullptr);
        if (c.caption) {
            EXPECT_EQ(ui::GetText(d), std::wstring(c.caption));
        }
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(ui::WaitForWindowGone(d));
        ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
    }
    ASSERT_TRUE(onTop());
    TypeKeys({VK_MENU, VK_F4});
    EXPECT_TRUE(host_->WaitEnded());
}

// Watches the menu loop from inside, on the window's own thread: the item
// of the menu bar that the loop begins with, and the loop ended at its first
// message. An open menu waits for keys that a busy machine can deliver
// before the menu is there; ended from within, no menu outlives the test.
std::atomic<HMENU> g_watchedBar{nullptr};
std::atomic<int> g_loopItem{-2};  // -2: no menu loop yet; -1: no item hilited
LRESULT CALLBACK EndTheMenuLoopAtOnce(int code, WPARAM wp, LPARAM lp) {
    if (code == MSGF_MENU) {
        if (g_loopItem == -2) {
            int item = -1;
            const HMENU bar = g_watchedBar;
            for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
                if (GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) item = i;
            g_loopItem = item;
        }
        EndMenu();
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Alt with the letter of the first menu opens it, "&Datei" in German and
// "&File" in English: no label of the window takes the letter for its
// mnemonic ("Drag&Drop" once did, and Alt+D moved the focus to a button).
TEST_F(MainWindowWin, AltAndTheMenusLetterOpenTheMenuInBothLanguages) {
    const struct {
        int language;
        WORD letter;
    } cases[] = {{0, 'D'}, {1, 'F'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Start(L"Language=" + std::to_wstring(c.language) + L"\r\n");
        const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
        GUITHREADINFO before{};
        before.cbSize = sizeof(before);
        ASSERT_TRUE(GetGUIThreadInfo(thread, &before));
        g_watchedBar = GetMenu(window_);
        ASSERT_NE(g_watchedBar.load(), nullptr);
        g_loopItem = -2;
        struct Unhook {
            HHOOK h;
            ~Unhook() { UnhookWindowsHookEx(h); }
        } hook{SetWindowsHookExW(WH_MSGFILTER, EndTheMenuLoopAtOnce, nullptr, thread)};
        ASSERT_NE(hook.h, nullptr);
        // The keys go to the window's own queue, as the keyboard would hand
        // them to its focus: another program's window on the same screen
        // cannot take them. The dialog manager sees the character the key
        // makes, and gives it to a label's mnemonic or to the menu bar.
        const HWND focus = before.hwndFocus ? before.hwndFocus : window_;
        const auto key = [&](UINT msg, WPARAM code, WORD vk) {
            const auto scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            PostMessageW(focus, msg, code, 0x20000000 | (scan << 16) | 1);
        };
        key(WM_SYSKEYDOWN, VK_MENU, VK_MENU);
        key(WM_SYSCHAR, static_cast<WPARAM>(c.letter - L'A' + L'a'), c.letter);
        const auto inMenu = [&] {
            GUITHREADINFO now{};
            now.cbSize = sizeof(now);
            return GetGUIThreadInfo(thread, &now) && (now.flags & GUI_INMENUMODE) != 0;
        };
        // A thread message wakes a menu loop that waits for input: the
        // hook then ends it.
        EXPECT_TRUE(ui::WaitUntil([&] {
            PostThreadMessageW(thread, WM_NULL, 0, 0);
            return g_loopItem != -2 && !inMenu();
        })) << "no menu loop began";
        EXPECT_EQ(g_loopItem.load(), 0) << "the first menu was not the one opened";
        GUITHREADINFO after{};
        after.cbSize = sizeof(after);
        GetGUIThreadInfo(thread, &after);
        // No control took the focus (none at all: another program's window
        // became active meanwhile, which a busy screen allows).
        if (after.hwndFocus) {
            EXPECT_EQ(after.hwndFocus, before.hwndFocus);
        }
        Reset();
    }
}

// Activating the plain channel C from the running window greys what only a
// master channel may do, in the buttons and in the menus.
TEST_F(MainWindowWin, ActivatingAPlainChannelGreysTheMasterCommands) {
    Start(L"");
    PostMessageW(window_, WM_COMMAND, kCmdActivate, 0);
    HWND d = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        d = WaitOtherDialog(window_, ui::Millis(100));
        return d && ui::FindControl(d, IDE_ACT_PHRASE);
    }));
    ASSERT_TRUE(ui::SetText(ui::FindControl(d, IDE_ACT_PHRASE), kPhraseC));
    ASSERT_TRUE(ui::ClickById(d, IDB_ACT_OK));
    ASSERT_TRUE(ui::WaitForWindowGone(d, ui::Millis(15000)));
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
    EXPECT_EQ(O().PhraseFile.GetActiveSlot(), 'C');
    EXPECT_NE(Text(IDT_MAIN_CHANNEL).find(L"'C'"), std::wstring::npos);
    EXPECT_FALSE(Enabled(IDB_MAIN_MANAGE));
    EXPECT_TRUE(Enabled(IDB_MAIN_CRYPT_FILE));
    EXPECT_TRUE(GetMenuState(bound_->app.MainMenu.get(), kCmdManage, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(bound_->app.MainMenu.get(), kCmdWipeFolder, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bound_->app.MainMenu.get(), kCmdCryptFile, MF_BYCOMMAND) & MF_GRAYED);
}

// A text handed over by a second start opens the run, which waits for the
// user's button although it asks for encryption by itself.
TEST_F(MainWindowWin, AHandOverOpensTheRunWhichWaitsForTheUser) {
    Start(L"ViewMsgReady=0\r\nViewStatusMB=0\r\n");
    const std::wstring file = files_.path + L"\\handed.txt";
    WriteBytes(file, Bytes(100, 3));
    ui::SetText(Item(CTL_HANDOVER_TEXT), L"\"/V\" \"" + file + L"\"");
    ui::SendBounded(window_, MSG_HANDOVER);
    HWND d = WaitOtherDialog(window_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) != FALSE; }));
    EXPECT_FALSE(ui::WaitUntil([&] { return !IsWindowVisible(ui::FindControl(d, IDB_RUN_ENCRYPT)); },
                               ui::Millis(600)));
    EXPECT_FALSE(platform::FileExists(file + L".mvt"));
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !S().MainBusy; }));
    EXPECT_EQ(Text(CTL_HANDOVER_TEXT), L"");
}

// The program timer counts the idle seconds down and ends the window after
// one more tick than its setting; a dialog open on top closes first.
TEST_F(MainWindowWin, TheProgramTimerEndsTheWindowAlsoWithADialogOpen) {
    Start(L"ProgramTimer=10\r\nViewMsgReady=0\r\n");
    Timer(TIMER_MAIN_STATUS);
    for (int tick = 1; tick <= 4; ++tick) Timer(TIMER_MAIN_PROGRAM);
    EXPECT_EQ(Text(IDT_MAIN_TIMER), L"00:00:06");

    // A run's dialog is open and waits for its button.
    const std::wstring file = files_.path + L"\\idle.txt";
    WriteBytes(file, Bytes(10, 3));
    PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0);
    HWND d = WaitOtherDialog(window_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) != FALSE; }));
    S().Dialogs.IdleSeconds = 4;  // the dialog started the count again; go on where it was
    for (int tick = 5; tick <= 10; ++tick) PostMessageW(window_, WM_TIMER, TIMER_MAIN_PROGRAM, 0);
    EXPECT_FALSE(ui::WaitForWindowGone(d, ui::Millis(500)));
    PostMessageW(window_, WM_TIMER, TIMER_MAIN_PROGRAM, 0);
    EXPECT_TRUE(ui::WaitForWindowGone(d));
    EXPECT_TRUE(host_->WaitEnded());
    EXPECT_TRUE(S().Dialogs.ProgramTimerExpired);
    EXPECT_FALSE(platform::FileExists(file + L".mvt"));
}

// Only a run's hold lowers RunInProgress: the program timer's end leaves it
// up, so that the window waits for the run, and ends once the hold has gone.
TEST_F(MainWindowWin, TheProgramTimerLeavesARunsHoldUp) {
    Start(L"ProgramTimer=10\r\n");
    {
        const DialogState::RunHold running(S().Dialogs);
        for (int tick = 1; tick <= 11; ++tick) Timer(TIMER_MAIN_PROGRAM);
        EXPECT_TRUE(S().Dialogs.ProgramTimerExpired);
        EXPECT_TRUE(S().Dialogs.EndRequested);
        EXPECT_TRUE(S().Dialogs.RunInProgress);
        EXPECT_TRUE(IsWindow(window_));
    }
    EXPECT_TRUE(host_->WaitEnded());
}

TEST_F(MainWindowWin, AnExitRequestEndsTheWindowOnTheNextTickEvenWithoutATimer) {
    Start(L"ProgramTimer=0\r\n");
    ui::SendBounded(window_, MSG_EXIT_REQUEST, 1, 2);  // wrong check values: nothing
    EXPECT_FALSE(S().Dialogs.ProgramTimerExpired);
    ui::SendBounded(window_, MSG_EXIT_REQUEST, instance::kExitCheckW, instance::kExitCheckL);
    EXPECT_TRUE(S().Dialogs.ProgramTimerExpired);
    // The request starts the tick of its own: no tick is sent from here.
    EXPECT_TRUE(host_->WaitEnded());
}

TEST_F(MainWindowWin, RemovalOfTheProgramsDriveEndsTheWindow) {
    Start(L"");
    DEV_BROADCAST_VOLUME other{sizeof(other), DBT_DEVTYP_VOLUME, 0, 1u << ('Q' - 'A'), 0};
    ui::SendBounded(window_, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&other));
    EXPECT_TRUE(IsWindow(window_));
    const wchar_t drive = S().Paths.ProgramDrive.empty() ? L'C' : S().Paths.ProgramDrive[0];
    DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << (drive - L'A'), 0};
    ui::SendBounded(window_, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
    EXPECT_TRUE(host_->WaitEnded());
}

// Whatever system dialog a command has open over the window, the program
// timer, an exit request and removal of the program's drive cancel it and
// end the program, whose clean-up then wipes the passphrase and frees the
// key memory. The program's own timer ticks here: the test sends none.
TEST_F(MainWindowWin, TheEndClosesTheSystemDialogsACommandOpenedAndWipesTheKey) {
    enum class End { ProgramTimer, ExitRequest, DriveRemoved };
    const struct {
        const char* name;
        int command;
    } openers[] = {
        {"open-file dialog", kCmdCryptFile},
        {"folder dialog", kCmdCryptFolder},
        {"message box", kCmdCreatePad},  // the PAD program is missing: a note
    };
    for (const auto& opener : openers) {
        for (End end : {End::ProgramTimer, End::ExitRequest, End::DriveRemoved}) {
            SCOPED_TRACE(std::string(opener.name) + " / " + std::to_string(static_cast<int>(end)));
            WriteDataFiles(dir_.path, end == End::ProgramTimer ? L"ProgramTimer=10\r\n" : L"ProgramTimer=0\r\n");
            bound_->Bind(dir_.path, C_MVT_PHRFILE::PHR_SLOT_A());
            S().Paths.PadProgramPath = files_ / L"Tessivo.exe";
            host_ = std::make_unique<HostedWindow>(*bound_, true);
            window_ = host_->WaitReady();
            ASSERT_NE(window_, nullptr);
            S().PassphraseString = L"left behind";
            PostMessageW(window_, WM_COMMAND, static_cast<WPARAM>(opener.command), 0);
            const HWND opened = WaitOtherDialog(window_);
            ASSERT_NE(opened, nullptr);
            EXPECT_TRUE(S().MainBusy);
            switch (end) {
                case End::ProgramTimer: S().Dialogs.IdleSeconds = 10; break;  // the next tick is one too many
                case End::ExitRequest:
                    ui::SendBounded(window_, MSG_EXIT_REQUEST, instance::kExitCheckW, instance::kExitCheckL);
                    break;
                case End::DriveRemoved: {
                    const wchar_t drive = S().Paths.ProgramDrive.empty() ? L'C' : S().Paths.ProgramDrive[0];
                    DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << (drive - L'A'), 0};
                    ui::SendBounded(window_, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
                    break;
                }
            }
            EXPECT_TRUE(ui::WaitForWindowGone(opened, ui::Millis(5000)));
            ASSERT_TRUE(host_->WaitEnded(ui::Millis(5000)));
            EXPECT_EQ(S().PassphraseString.size(), 11u);
            EXPECT_EQ(S().PassphraseString.find(L"left behind"), std::wstring::npos);
            EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(O().Engine));
            Reset();
        }
    }
}

// A secure deletion and the program's end. The run is activity: an idle
// count that was about to run out starts again, and the deletion ends
// whole. The program timer run out (an exit request) or a pulled program
// drive stop the run instead. Either way the window ends after the run's
// dialog and the key is wiped.
TEST_F(MainWindowWin, ASecureDeletionRunAndTheProgramsEnd) {
    enum class End { IdleCount, ExitRequest, DriveRemoved };
    const struct {
        const char* name;
        End end;
        bool runEndsWhole;
    } cases[] = {
        {"idle count", End::IdleCount, true},
        {"exit request", End::ExitRequest, false},
        {"drive removed", End::DriveRemoved, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFiles(dir_.path, L"ProgramTimer=10\r\nSaveDelMenuRound=7\r\n");
        bound_->Bind(dir_.path, C_MVT_PHRFILE::PHR_SLOT_A());
        bound_->app.Selection = &selection_.seam;
        const std::wstring big = files_ / L"big.dat";
        ASSERT_TRUE(WriteBytes(big, testutil::PatternBytes(48u << 20, 5)));
        selection_.answer = files_.path + L'\0' + L"big.dat" + L'\0';
        host_ = std::make_unique<HostedWindow>(*bound_, true);
        window_ = host_->WaitReady();
        ASSERT_NE(window_, nullptr);
        S().PassphraseString = L"left behind";
        PostMessageW(window_, WM_COMMAND, kCmdWipeFile, 0);
        HWND d = ui::WaitForTopWindow({L"#32770", L"Permanent deletion", GetCurrentProcessId()});
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ui::WaitUntil([&] { return ui::FindControl(d, IDB_SEC_DELETE) != nullptr; }));
        ASSERT_TRUE(ui::PostCommand(d, IDB_SEC_DELETE));
        HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Security question");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        HWND bar = ui::FindControl(d, IDC_SEC_BAR);
        ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }));
        switch (c.end) {
            case End::IdleCount: S().Dialogs.IdleSeconds = 10; break;  // one tick short of the end
            case End::ExitRequest:
                ui::SendBounded(window_, MSG_EXIT_REQUEST, instance::kExitCheckW, instance::kExitCheckL);
                Timer(TIMER_MAIN_PROGRAM);  // its tick now, before the run could end by itself
                break;
            case End::DriveRemoved: {
                // Every top-level window of the program hears of it.
                const wchar_t drive = S().Paths.ProgramDrive.empty() ? L'C' : S().Paths.ProgramDrive[0];
                DEV_BROADCAST_VOLUME own{sizeof(own), DBT_DEVTYP_VOLUME, 0, 1u << (drive - L'A'), 0};
                for (HWND w : {d, window_})
                    ui::SendBounded(w, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&own));
                break;
            }
        }
        EXPECT_TRUE(ui::WaitForWindowGone(d, ui::Millis(20000)));
        EXPECT_EQ(platform::FileExists(big), !c.runEndsWhole);
        if (c.runEndsWhole) {
            EXPECT_FALSE(S().Dialogs.EndRequested);
            ui::SendBounded(window_, MSG_EXIT_REQUEST, instance::kExitCheckW, instance::kExitCheckL);
        }
        ASSERT_TRUE(host_->WaitEnded(ui::Millis(20000)));
        EXPECT_EQ(S().PassphraseString.find(L"left behind"), std::wstring::npos);
        EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(O().Engine));
        Reset();
        DeleteFileW(big.c_str());
    }
}

TEST_F(MainWindowWin, TrayModeStartsHiddenShowsOnAClickAndMinimisesIntoTheTray) {
    Start(L"StartWinMode=0\r\n");
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(tray_.iconShown);
    EXPECT_EQ(ui::GetCheck(Item(CTL_WINDOW_SHOWN)), BST_UNCHECKED);
    // A right click shows the tray menu while the window is hidden.
    PostMessageW(window_, kTrayCallbackMessage, 0, WM_RBUTTONDOWN);
    HWND menu = ui::WaitForTopWindow({L"#32768", L"", GetCurrentProcessId()});
    ASSERT_NE(menu, nullptr);
    ui::Screenshot(menu, L"mvt_tray_menu_en");
    PostMessageW(window_, WM_CANCELMODE, 0, 0);
    ASSERT_TRUE(ui::WaitForWindowGone(menu));
    EXPECT_FALSE(IsWindowVisible(window_));
    ui::SendBounded(window_, kTrayCallbackMessage, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    EXPECT_FALSE(S().InTray);
    EXPECT_EQ(ui::GetCheck(Item(CTL_WINDOW_SHOWN)), BST_CHECKED);
    ui::SendBounded(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(S().InTray);
    EXPECT_EQ(ui::GetCheck(Item(CTL_WINDOW_SHOWN)), BST_UNCHECKED);
    EXPECT_EQ(std::wstring(bound_->app.Resources.TrayIconData.szTip), Text(IDT_MAIN_CHANNEL));
    // A second start without arguments finds it in the tray and shows it.
    instance::HandOverToRunningInstance(window_, L"");
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
}

// The end does not wait for the tray menu: an exit request closes it and
// then the program.
TEST_F(MainWindowWin, AnOpenTrayMenuGoesWithTheEnd) {
    Start(L"StartWinMode=0\r\nProgramTimer=0\r\n");
    PostMessageW(window_, kTrayCallbackMessage, 0, WM_RBUTTONDOWN);
    HWND menu = ui::WaitForTopWindow({L"#32768", L"", GetCurrentProcessId()});
    ASSERT_NE(menu, nullptr);
    ui::SendBounded(window_, MSG_EXIT_REQUEST, instance::kExitCheckW, instance::kExitCheckL);
    EXPECT_TRUE(ui::WaitForWindowGone(menu));
    EXPECT_TRUE(host_->WaitEnded());
    if (IsWindow(menu)) PostMessageW(window_, WM_CANCELMODE, 0, 0);
}

// Tray mode before the taskbar exists: the icon cannot be added, so the
// window shows (a hidden one would hold the key out of reach) and
// minimises normally; the taskbar's start adds the icon, and every later
// start of it (Explorer restarted) adds it again.
TEST_F(MainWindowWin, ATrayIconThatCannotBeAddedShowsTheWindowUntilTheTaskbarStarts) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    tray_.refuse = true;
    Start(L"StartWinMode=0\r\n");
    EXPECT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    EXPECT_FALSE(tray_.iconShown);
    EXPECT_FALSE(S().InTray);
    EXPECT_EQ(ui::GetCheck(Item(CTL_WINDOW_SHOWN)), BST_CHECKED);
    ui::SendBounded(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(S().InTray);
    ui::SendBounded(window_, WM_SYSCOMMAND, SC_RESTORE, 0);

    tray_.refuse = false;
    const int adds = tray_.adds;
    ui::SendBounded(window_, taskbarCreated);
    EXPECT_EQ(tray_.adds, adds + 1);
    EXPECT_TRUE(tray_.iconShown);
    ui::SendBounded(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(S().InTray);

    ui::SendBounded(window_, taskbarCreated);  // Explorer restarted
    EXPECT_EQ(tray_.adds, adds + 2);
    EXPECT_FALSE(IsWindowVisible(window_));
    // A taskbar that takes no icon any more: the hidden window shows.
    tray_.refuse = true;
    ui::SendBounded(window_, taskbarCreated);
    EXPECT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    EXPECT_FALSE(S().InTray);
}

// A main window that cannot be made after the activation says so instead
// of ending the program without a word.
TEST_F(MainWindowWin, AWindowThatCannotBeCreatedIsSaid) {
    WriteDataFiles(dir_.path, L"");
    bound_->Bind(dir_.path, C_MVT_PHRFILE::PHR_SLOT_A());
    bound_->app.Module = GetModuleHandleW(L"kernel32.dll");  // holds no main window template
    std::atomic<int> shown{-1};
    std::thread gui([&] { shown = ShowMainWindow(nullptr, *bound_->program, bound_->app).Ok() ? 1 : 0; });
    const HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
    const auto info = box ? ui::ReadMessageBox(box) : std::nullopt;
    if (box) ui::ClickById(box, IDOK);
    gui.join();
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"Unexpected error in Main.ShowMainWindow()"), std::wstring::npos) << info->text;
    EXPECT_EQ(shown, 0);
}

TEST_F(MainWindowWin, AWindowShownNormallyMinimisesNormally) {
    Start(L"");
    ui::SendBounded(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(ui::WaitUntil([&] { return IsIconic(window_) != FALSE; }));
    EXPECT_FALSE(tray_.iconShown);
    instance::HandOverToRunningInstance(window_, L"");  // a second start restores it
    EXPECT_TRUE(ui::WaitUntil([&] { return !IsIconic(window_) && IsWindowVisible(window_); }));
}

TEST_F(MainWindowWin, HelpWithoutAFileSaysWhichOneIsMissing) {
    Start(L"");
    PostMessageW(window_, WM_COMMAND, kCmdHelp, 0);
    HWND box = WaitOtherDialog(window_);
    ASSERT_NE(box, nullptr);
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"mvt_en.chm"), std::wstring::npos);
    EXPECT_NE(info->text.find(L"The file does not exist."), std::wstring::npos);
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    EXPECT_TRUE(ui::WaitForWindowGone(box));
}

TEST_F(MainWindowWin, CloseAndShutdownLeaveNoSecretAndFollowTheLinkSettings) {
    testutil::TempDir links{L"mvt_links_"};
    const struct {
        const char* name;
        std::wstring lines;
        bool desktopKept, sendToKept;
    } cases[] = {
        {"both deleted", L"DesktopLink=1\r\nDesktopLinkDelete=1\r\nSendToLink=1\r\nSendToLinkDelete=1\r\n", false, false},
        {"only the link option", L"DesktopLink=1\r\nDesktopLinkDelete=0\r\nSendToLink=1\r\nSendToLinkDelete=1\r\n",
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFiles(dir_.path, c.lines);
        bound_->Bind(dir_.path, 'A');
        S().Paths.DesktopLinkPath = links.path + L"\\desk.lnk";
        S().Paths.SendToLinkPath = links.path + L"\\sendto.lnk";
        host_ = std::make_unique<HostedWindow>(*bound_);
        window_ = host_->WaitReady();
        ASSERT_NE(window_, nullptr);
        EXPECT_TRUE(platform::FileExists(S().Paths.DesktopLinkPath));
        EXPECT_TRUE(platform::FileExists(S().Paths.SendToLinkPath));
        S().PassphraseString = L"left behind";
        PostMessageW(window_, WM_COMMAND, kCmdExit, 0);
        ASSERT_TRUE(host_->WaitEnded());
        ShutdownCleanup(*bound_->program, bound_->app);
        EXPECT_EQ(S().PassphraseString.size(), 11u);
        EXPECT_EQ(S().PassphraseString.find(L"left behind"), std::wstring::npos);
        EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(O().Engine));
        EXPECT_EQ(platform::FileExists(S().Paths.DesktopLinkPath), c.desktopKept);
        EXPECT_EQ(platform::FileExists(S().Paths.SendToLinkPath), c.sendToKept);
        DeleteFileW(S().Paths.DesktopLinkPath.c_str());
        Reset();
    }
}

}  // namespace
