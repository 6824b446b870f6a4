// The activation dialog in this process, driven like a user: the channels
// it activates, the failures that close it, the time-out, and a field that
// lets nothing out and leaves nothing on the clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "PhraseWinHost.h"
#include "app/ActivationIds.h"
#include "app/ActivationWin.h"
#include "engine/CheckSum.h"
#include "platform/UniqueHandleWin.h"

namespace {

using namespace phrasetest;

constexpr UINT_PTR kIdleTimer = 302;

// The dialog gets only what it takes: the program stands for the engine,
// the passphrase file, the texts and the settings, which the round trips
// check afterwards.
struct ActivationWin : ::testing::Test {
    DataFolder folder;
    std::unique_ptr<MainProgram> program = StartProgram(folder);
    DialogState dialogs;
    std::wstring passphrase;  // the buffer that the dialog fills for the phrase threads
    bool running = false;     // the form that switches channels, else the start-up form
    std::optional<ActivationDialogData> data;
    std::optional<ActivationServices> services;
    DialogThread gui;
    PhraseWaits waits{0, 0, 700};

    std::wstring T(int id) const { return program->Objects.Texts.GetText(id); }
    // Opens the form of `running` and waits until its field is up; the
    // thread's result is how the dialog ended.
    HWND Open() {
        gui.Finish();
        MainState& s = program->State;
        MainObjects& o = program->Objects;
        data.emplace(ActivationDialogData{.passphrase = passphrase,
                                          .running = running,
                                          .inTray = false,
                                          .programFiles = {s.Paths.ProgramPath, s.Paths.PadProgramPath, s.WorkBuffer()},
                                          .programCheck = {}});
        services.emplace(ActivationServices{o.Engine, o.PhraseFile, o.Texts, o.Settings, dialogs});
        gui.Start([this] { return static_cast<INT_PTR>(ShowActivationDialog(nullptr, *data, *services, waits).Is()); });
        const std::wstring caption = running ? T(txt::kActivatePassphrase) : L"Morvantide";
        HWND d = ui::WaitForTopWindow({L"#32770", caption, GetCurrentProcessId()});
        EXPECT_TRUE(d);
        return d;
    }
    // How the dialog ended; none while it has not.
    std::optional<platform::Ending> Ended() {
        const std::optional<INT_PTR> r = gui.WaitResult();
        if (!r) return std::nullopt;
        return static_cast<platform::Ending>(*r);
    }
    HWND Field(HWND d) { return ui::FindControl(d, IDE_ACT_PHRASE); }
    void Enter(HWND d, const std::wstring& phrase) {
        ASSERT_TRUE(ui::SetText(Field(d), phrase));
        ASSERT_TRUE(ui::ClickById(d, IDB_ACT_OK));
    }
    int Active() const { return program->Objects.PhraseFile.GetActiveSlot(); }
};

TEST_F(ActivationWin, TheRightPassphraseActivatesItsChannelAndTheProgramCheckValue) {
    for (const auto& [phrase, letter] : {std::pair{kPhraseA, 'A'}, std::pair{kPhraseC, 'C'}}) {
        SCOPED_TRACE(letter);
        program = StartProgram(folder);
        HWND d = Open();
        Shot(d, L"activation_startup");
        Enter(d, phrase);
        EXPECT_EQ(Ended(), platform::Ending::Done);
        gui.Finish();
        EXPECT_EQ(Active(), letter);
        std::array<std::uint8_t, 8> own{};
        ASSERT_EQ(CheckSumFile(program->Objects.Engine, program->State.WorkBuffer(), folder.programFile, own.data()), 1);
        EXPECT_EQ(data->programCheck.program, own);  // no PAD program beside it
        EXPECT_TRUE(passphrase.find(phrase) == std::wstring::npos);
        EXPECT_TRUE(EncryptsForPassphrase(*program, folder, phrase));
    }
}

// The program file is read for its check value while the dialog keeps
// answering, and a pointer over it sees the wait cursor. The read is held
// until the test has asked often enough.
TEST_F(ActivationWin, TheProgramFileIsReadWhileTheDialogAnswersUnderTheWaitCursor) {
    const platform::UniqueHandle reading(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const platform::UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(reading && release);
    waits.beforeProgramRead = [&] {
        SetEvent(reading.get());
        WaitForSingleObject(release.get(), 60000);
    };
    HWND d = Open();
    ASSERT_TRUE(d);
    const DWORD dialogThread = GetWindowThreadProcessId(d, nullptr);
    ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), dialogThread, TRUE));
    Enter(d, kPhraseA);
    ASSERT_EQ(WaitForSingleObject(reading.get(), 20000), WAIT_OBJECT_0);
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    int answered = 0, waitCursor = 0;
    for (int i = 0; i < 5; ++i) {
        SetCursor(nullptr);
        DWORD_PTR r = 0;
        if (!SendMessageTimeoutW(d, WM_SETCURSOR, reinterpret_cast<WPARAM>(d), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
                                 SMTO_NORMAL, 5000, &r))
            continue;
        ++answered;
        if (GetCursor() == wait) ++waitCursor;
    }
    AttachThreadInput(GetCurrentThreadId(), dialogThread, FALSE);
    EXPECT_FALSE(gui.Done());
    SetEvent(release.get());
    EXPECT_EQ(Ended(), platform::Ending::Done);
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(waitCursor, answered);
}

TEST_F(ActivationWin, TheRunningFormShowsTheChannelsAndSwitchesToAnother) {
    ASSERT_TRUE(ActivateDirect(*program, kPhraseA));
    running = true;
    HWND d = Open();
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_HEADING)), L"Passphrase 'A' is active");
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_HINT)), T(txt::kEnterExistingToChange));
    const int want[8] = {BST_CHECKED, BST_UNCHECKED, BST_INDETERMINATE, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        HWND box = ui::FindControl(d, IDX_ACT_BOX_A + i);
        EXPECT_EQ(ui::GetCheck(box), want[i]) << i;
        EXPECT_TRUE(IsWindowEnabled(box)) << i;
    }
    // A click on a box changes nothing: the boxes only show.
    ASSERT_TRUE(ui::ClickById(d, IDX_ACT_BOX_A + 1));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::GetCheck(ui::FindControl(d, IDX_ACT_BOX_A + 1)) == BST_UNCHECKED; }));
    Shot(d, L"activation_running");
    Enter(d, kPhraseC);
    EXPECT_EQ(Ended(), platform::Ending::Done);
    EXPECT_EQ(Active(), 'C');
    EXPECT_TRUE(EncryptsForPassphrase(*program, folder, kPhraseC));
}

// Every text comes from the table of the current language.
TEST_F(ActivationWin, TheFormsSpeakTheCurrentLanguage) {
    program->Objects.Texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    HWND d = Open();
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_PROMPT)), L"Passphrase eingeben:");
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDG_ACT_CHANNELS)), L"Passphrasen");
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_HEADING)), L"Morvantide 2.4.33");
    Shot(d, L"activation_startup_de");
    gui.Finish();
    ASSERT_TRUE(ActivateDirect(*program, kPhraseA));
    running = true;
    d = Open();
    EXPECT_EQ(ui::GetText(d), L"Passphrase aktivieren");
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_HINT)), T(txt::kEnterExistingToChange));
    Shot(d, L"activation_running_de");
}

// Nothing is activated: at start-up the program then ends. Between the
// attempts the emptied field leaves OK disabled, so that Enter tries nothing.
TEST_F(ActivationWin, ThreeWrongPassphrasesCloseTheStartUpForm) {
    HWND d = Open();
    for (int i = 0; i < 3; ++i) {
        Enter(d, L"wrong passphrase " + std::to_wstring(i));
        EXPECT_EQ(AnswerBox(T(txt::kActivatePassphrase)), T(txt::kPassphraseInvalid));
        if (i < 2) {
            ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(Field(d)) && ui::GetText(Field(d)) == L""; }));
            EXPECT_FALSE(IsWindowEnabled(ui::FindControl(d, IDB_ACT_OK)));
            EXPECT_FALSE(gui.Done());
        }
    }
    EXPECT_EQ(Ended(), platform::Ending::Cancelled);
    EXPECT_EQ(Active(), 0);
}

// A wrong passphrase runs the check thread on the engine, and a closed
// dialog ran nothing more: either way new files keep the active key.
TEST_F(ActivationWin, AFailedOrAbandonedActivationKeepsTheActiveKey) {
    ASSERT_TRUE(ActivateDirect(*program, kPhraseA));
    running = true;
    HWND d = Open();
    Enter(d, L"not a stored passphrase");
    EXPECT_EQ(AnswerBox(T(txt::kActivatePassphrase), IDOK, d), T(txt::kPassphraseInvalid));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_ACT_SHOW)); }));
    ASSERT_TRUE(ui::SetText(Field(d), kPhraseC));  // typed, then abandoned
    ASSERT_TRUE(ui::ClickById(d, IDCANCEL) || ui::PostCommand(d, IDCANCEL));
    EXPECT_EQ(Ended(), platform::Ending::Cancelled);
    EXPECT_EQ(Active(), 'A');
    EXPECT_TRUE(EncryptsForPassphrase(*program, folder, kPhraseA));
}

// Esc and the close box while the check thread runs are dropped: the
// attempt ends whole, its message has its dialog behind it, and the
// program's end request is honoured once the attempt is over.
TEST_F(ActivationWin, ACloseDuringAnAttemptWaitsForTheAttempt) {
    ASSERT_TRUE(ActivateDirect(*program, kPhraseA));
    running = true;
    HWND d = Open();
    ASSERT_TRUE(ui::SetText(Field(d), L"not a stored passphrase"));
    // Queued at once: the closes arrive while the attempt runs.
    PostMessageW(d, WM_COMMAND, IDB_ACT_OK, 0);
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    HWND box = WaitForBox(T(txt::kActivatePassphrase), d);
    ASSERT_TRUE(box);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_FALSE(gui.Done());
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(d) && ui::GetText(Field(d)) == L""; }));
    EXPECT_FALSE(gui.Done());
    dialogs.EndRequested = true;
    ui::SendBounded(d, WM_NULL);
    EXPECT_EQ(Ended(), platform::Ending::Cancelled);
    EXPECT_EQ(Active(), 'A');
    EXPECT_TRUE(EncryptsForPassphrase(*program, folder, kPhraseA));
}

TEST_F(ActivationWin, TheTimeOutWipesTheFieldAndTheNewFieldStillLetsNothingOut) {
    HWND d = Open();
    HWND field = Field(d);
    ASSERT_TRUE(ui::SetText(field, L"typed and left"));
    HWND prompt = ui::FindControl(d, IDT_ACT_PROMPT);
    const std::wstring enter = T(txt::kEnterPassphrase);
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(ui::SendBounded(d, WM_TIMER, kIdleTimer));
    EXPECT_EQ(ui::GetText(field), L"typed and left");  // the 17th tick is not yet the time-out
    PostMessageW(d, WM_TIMER, kIdleTimer, 0);
    EXPECT_TRUE(ui::WaitForText(prompt, L"* TIMEOUT *"));
    EXPECT_TRUE(ui::WaitForText(prompt, enter));
    HWND fresh = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] { return (fresh = Field(d)) != nullptr && fresh != field; }));
    EXPECT_EQ(ui::GetText(fresh), L"");
    EXPECT_EQ(*ui::SendBounded(fresh, EM_GETLIMITTEXT), 64);
    EXPECT_EQ(*ui::SendBounded(fresh, EM_GETPASSWORDCHAR), L'*');
    EXPECT_FALSE(*ui::SendBounded(fresh, EM_CANUNDO));

    // Shown in clear, the new field still gives nothing to copy, cut or undo.
    ASSERT_TRUE(ui::SetClipboardText(L"marker"));
    ASSERT_TRUE(ui::SetText(fresh, L"visible secret"));
    ASSERT_TRUE(ui::ClickById(d, IDB_ACT_SHOW));
    ASSERT_TRUE(ui::WaitForText(ui::FindControl(d, IDB_ACT_SHOW), L"***"));
    EXPECT_EQ(*ui::SendBounded(fresh, EM_GETPASSWORDCHAR), 0);
    ui::SendBounded(fresh, EM_SETSEL, 0, -1);
    const struct {
        UINT msg;
        WPARAM wp;
    } outs[] = {{WM_COPY, 0}, {WM_CUT, 0}, {WM_CLEAR, 0}, {WM_CHAR, 0x03}, {WM_CHAR, 0x18}};
    for (const auto& o : outs) {
        ui::SendBounded(fresh, o.msg, o.wp);
        EXPECT_EQ(ui::ClipboardText(), L"marker") << o.msg << " " << o.wp;
        EXPECT_EQ(ui::GetText(fresh), L"visible secret") << o.msg << " " << o.wp;
    }
    ASSERT_TRUE(ui::SetText(fresh, L""));
    ui::SendBounded(fresh, WM_UNDO);
    ui::SendBounded(fresh, WM_CHAR, 0x1A);
    EXPECT_EQ(ui::GetText(fresh), L"");
    ASSERT_TRUE(ui::ClickById(d, IDB_ACT_SHOW));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::SendBounded(fresh, EM_GETPASSWORDCHAR) == L'*'; }));
    // The toggle follows its own state, whatever its caption reads: masked
    // under a caption that says "***", a click shows the text.
    HWND toggle = ui::FindControl(d, IDB_ACT_SHOW);
    ASSERT_TRUE(ui::SetText(toggle, L"***"));
    ASSERT_TRUE(ui::ClickById(d, IDB_ACT_SHOW));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::SendBounded(fresh, EM_GETPASSWORDCHAR) == 0; }));
    EXPECT_EQ(ui::GetText(toggle), L"***");
    // And shown under a caption that says "ABC", a click masks it.
    ASSERT_TRUE(ui::SetText(toggle, T(txt::kAbcButton)));
    ASSERT_TRUE(ui::ClickById(d, IDB_ACT_SHOW));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::SendBounded(fresh, EM_GETPASSWORDCHAR) == L'*'; }));
    EXPECT_EQ(ui::GetText(toggle), T(txt::kAbcButton));
}

// With an empty field the time-out only starts counting again.
TEST_F(ActivationWin, TheTimeOutOfAnEmptyFieldKeepsTheField) {
    HWND d = Open();
    HWND field = Field(d);
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(ui::SendBounded(d, WM_TIMER, kIdleTimer));
    EXPECT_EQ(Field(d), field);
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_ACT_PROMPT)), T(txt::kEnterPassphrase));
}

TEST_F(ActivationWin, APasteEmptiesTheClipboard) {
    HWND d = Open();
    HWND field = Field(d);
    for (const bool throughMenu : {false, true}) {
        SCOPED_TRACE(throughMenu ? "the field's own context menu" : "Ctrl+V");
        ASSERT_TRUE(ui::SetText(field, L""));
        ASSERT_TRUE(ui::SetClipboardText(L"pasted phrase"));
        if (throughMenu) {
            // The menu a right click opens, its one item chosen with the keys.
            PostMessageW(field, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field), static_cast<LPARAM>(-1));
            HWND menu = nullptr;
            ASSERT_TRUE(ui::WaitUntil([&] {
                menu = ui::FindTopWindow({L"#32768", L"", GetCurrentProcessId()});
                return menu != nullptr;
            }));
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
            ASSERT_TRUE(ui::WaitForWindowGone(menu));
        } else {
            ui::SendBounded(field, WM_CHAR, 0x16);
        }
        ASSERT_TRUE(ui::WaitForText(field, L"pasted phrase"));
        EXPECT_TRUE(ui::WaitUntil([] { return !ui::ClipboardText(); }));
        EXPECT_TRUE(IsWindowEnabled(ui::FindControl(d, IDB_ACT_OK)));
    }
}

}  // namespace
