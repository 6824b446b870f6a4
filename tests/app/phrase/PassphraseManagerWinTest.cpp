// The passphrase management dialog in this process, driven like a user:
// programming a free channel and every refusal on the way, deleting, the
// master rule, and mvt.phr written whole and only on success.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "PhraseWinHost.h"
#include "app/PassphraseManagerIds.h"
#include "app/PassphraseManagerWin.h"
#include "settings/DialogHelpers.h"

namespace {

using namespace phrasetest;

struct ManagerWin : ::testing::Test {
    DataFolder folder;
    // Members are built in declaration order, so folder exists before StartProgram reads it here;
    // they are destroyed in reverse order, so gui goes before program and folder.
    std::unique_ptr<MainProgram> program = StartProgram(folder);
    DialogThread gui;
    std::atomic<bool> channelsChanged{false};  // the dialog's result, once it ended

    // Every test starts with channel A active under kPhraseA, which is why row A reads occupied,
    // active and new files encrypt for kPhraseA.
    void SetUp() override { ASSERT_TRUE(ActivateDirect(*program, kPhraseA)); }
    std::wstring T(int id) const { return program->Objects.Texts.GetText(id); }
    HWND Open() {
        // Resetting here means a second Open in the same test, as in TheMasterRule, never sees the
        // earlier dialog's answer.
        channelsChanged = false;
        gui.Start([this] {
            MainObjects& o = program->Objects;
            // The dialog runs modally on the gui thread with the program's own phrase file,
            // engine, passphrase and settings, so whatever it programs or deletes acts on the
            // objects the test checks afterwards.
            channelsChanged = ShowPassphraseManager(nullptr, {.phraseFile = o.PhraseFile,
                                                              .engine = o.Engine,
                                                              .passphrase = program->State.PassphraseString,
                                                              .settings = o.Settings,
                                                              .texts = o.Texts,
                                                              .dialogs = program->State.Dialogs})
                                  .channelsChanged;
            // The thread's result is 1 whatever the dialog answered, so gui.WaitResult only shows
            // that the dialog returned; the answer itself travels through channelsChanged.
            return INT_PTR{1};
        });
        // The dialog is found by its standard dialog class, its title in the current language and
        // this process, so Open returns once the window exists.
        HWND d = ui::WaitForTopWindow({L"#32770", T(txt::kManagePassphrases), GetCurrentProcessId()});
        EXPECT_TRUE(d);
        return d;
    }
    HWND Item(HWND d, int id) { return ui::FindControl(d, id); }
    void Select(HWND d, int letter) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        // The list row index is letter - 'A', so 'D' selects row 3; the state is set both selected
        // and focused.
        ASSERT_TRUE(ui::SendBounded(Item(d, IDC_MGR_CHANNELS), LVM_SETITEMSTATE, static_cast<WPARAM>(letter - 'A'),
                                    reinterpret_cast<LPARAM>(&item)));
    }
    std::wstring RowState(HWND d, int letter) {
        const auto rows = ui::ListViewRows(Item(d, IDC_MGR_CHANNELS));
        // Any list without exactly eight rows, one per channel 'A' to 'H', yields "<no list>"
        // instead of indexing out of range, so the comparison fails with a readable value; cell 1
        // is the state column.
        return rows && rows->size() == 8 ? (*rows)[static_cast<std::size_t>(letter - 'A')].cells.at(1) : L"<no list>";
    }
    // Selects the free channel and opens its entry.
    void StartNew(HWND d, int letter) {
        Select(d, letter);
        // Waiting for the New caption makes sure the dialog has handled the selection before the
        // click, since the same button reads Delete on an occupied channel.
        ASSERT_TRUE(ui::WaitForText(Item(d, IDB_MGR_NEW), T(txt::kNew)));
        ASSERT_TRUE(ui::ClickById(d, IDB_MGR_NEW));
        // Entry mode is recognised by the Back button becoming visible.
        ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(Item(d, IDB_MGR_BACK)) != FALSE; }));
    }
    void Type(HWND d, const std::wstring& first, const std::wstring& second) {
        ASSERT_TRUE(ui::SetText(Item(d, IDE_MGR_PHRASE), first));
        ASSERT_TRUE(ui::SetText(Item(d, IDE_MGR_CONFIRM), second));
    }
    // The passphrase file as a fresh program finds it: whole, or the load fails.
    std::unique_ptr<C_MVT_PHRFILE> Reload() {
        auto f = std::make_unique<C_MVT_PHRFILE>();
        f->SetPhraseFileName(folder.PhraseFile());
        std::uint8_t pad[8];
        C_MVT_SC_ENGINE engine;
        EXPECT_EQ(engine.AllocateKeyMemory(), 1);
        EXPECT_EQ(engine.LoadPad(L"", pad), 1);
        // LoadPhraseFile reports success with 0, while the engine calls here and StoreSlot
        // elsewhere report it with 1.
        EXPECT_EQ(f->LoadPhraseFile(pad), 0);
        return f;
    }
};

TEST_F(ManagerWin, ANewPassphraseIsProgrammedIntoAFreeChannel) {
    HWND d = Open();
    EXPECT_EQ(RowState(d, 'A'), T(txt::kOccupiedActive));
    EXPECT_EQ(RowState(d, 'C'), T(txt::kOccupied));
    EXPECT_EQ(RowState(d, 'D'), T(txt::kFree));
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_NEW)));  // until a row is chosen
    StartNew(d, 'D');
    // While a passphrase is entered the channel list is locked, so the chosen channel cannot
    // change under the entry.
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_MGR_CHANNELS)));
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_OK)));
    ASSERT_TRUE(ui::SetText(Item(d, IDE_MGR_PHRASE), L"new phrase D"));
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_OK)));  // both fields first
    ASSERT_TRUE(ui::SetText(Item(d, IDE_MGR_CONFIRM), L"new phrase D"));
    Shot(d, L"manager_entry");
    // OK twice in a row: the second comes while the check thread runs and
    // must not start a second one on the same engine.
    PostMessageW(d, WM_COMMAND, IDB_MGR_OK, 0);
    // Both commands are posted, not sent, so they are queued together and the second is handled
    // while the first check may still run.
    PostMessageW(d, WM_COMMAND, IDB_MGR_OK, 0);
    // The status line names the channel by filling the placeholder of the programmed text with
    // "D".
    EXPECT_TRUE(ui::WaitForText(Item(d, IDT_MGR_STATUS), FillPlaceholders(T(txt::kChannelProgrammed), L"D")));
    EXPECT_EQ(RowState(d, 'D'), T(txt::kOccupied));
    EXPECT_TRUE(IsWindowVisible(Item(d, IDB_MGR_NEW)));
    EXPECT_FALSE(IsWindowVisible(Item(d, IDE_MGR_PHRASE)));
    // Back on the list, New stays disabled, as it was before any row was chosen.
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_NEW)));
    EXPECT_TRUE(ui::FindDialogs(GetCurrentProcessId()).size() == 1);  // no message box
    Shot(d, L"manager_list");
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_CLOSE));
    EXPECT_TRUE(gui.WaitResult());
    // Programming a channel sets channelsChanged, unlike the refusals and the deletion in the
    // other tests.
    EXPECT_TRUE(channelsChanged);

    // A fresh object loaded from disk shows what was really written, not the state held by the
    // dialog's phrase file.
    const auto f = Reload();
    const Check check = CheckOf(L"new phrase D");
    EXPECT_EQ(f->FindSlot(check.data()), 'D');
    EXPECT_EQ(f->FindSlot(CheckOf(kPhraseA).data()), 'A');
    EXPECT_EQ(f->FindSlot(CheckOf(kPhraseC).data()), 'C');
    // Three used slots: A and C from DataFolder plus the new D.
    EXPECT_EQ(f->CountUsedSlots(), 3);
    // New files still go to the active passphrase, not to the new one.
    EXPECT_TRUE(EncryptsForPassphrase(*program, folder, kPhraseA));
}

TEST_F(ManagerWin, RefusedPassphrasesLeaveTheFileAndTheActiveKeyAsTheyWere) {
    // Byte snapshot of mvt.phr, compared after every refusal and at the end.
    const testutil::Bytes before = testutil::ReadBytes(folder.PhraseFile());
    HWND d = Open();
    StartNew(d, 'E');
    const struct {
        std::wstring first, second, caption, text;
        // Whether both fields are cleared after the refusal; only the mismatch case keeps them.
        bool emptied;
    } cases[] = {
        {L"abcde", L"abcde", T(txt::kNote), L"The passphrase must be at least  6 characters long!", true},
        {L"abcdefg", L"abcdefh", T(txt::kNote), T(txt::kEntriesDoNotMatch), false},
        {kPhraseC, kPhraseC, T(txt::kProgramming), L"The passphrase is already programmed on channel 'C'.", true},
        {L"abc\u0416defg", L"abc\u0416defg", L"Morvantide", T(txt::kUnicodeNotSupported), true},
    };
    // All cases run in the same channel E entry, so each refusal must leave entry mode open for
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.size() << " characters");
        Type(d, c.first, c.second);
        ASSERT_TRUE(ui::ClickById(d, IDB_MGR_OK));
        EXPECT_EQ(AnswerBox(c.caption), c.text);
        // The box disables the dialog while it is up, so waiting for the dialog to be enabled
        // again means the box is gone before the fields are read.
        ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(d) != FALSE; }));
        EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_PHRASE)), c.emptied ? L"" : c.first);
        EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_CONFIRM)), c.emptied ? L"" : c.second);
        EXPECT_TRUE(IsWindowVisible(Item(d, IDE_MGR_PHRASE)));  // still entering
        EXPECT_TRUE(testutil::FileHolds(folder.PhraseFile(), before));
    }

    // The 65th character is cut off and named.
    ASSERT_TRUE(ui::SetText(Item(d, IDE_MGR_PHRASE), std::wstring(64, L'p')));
    // One more character posted to a field already holding 64 brings up the length box, and the
    // field keeps its 64 characters.
    PostMessageW(Item(d, IDE_MGR_PHRASE), WM_CHAR, L'q', 0);
    EXPECT_EQ(AnswerBox(T(txt::kPassphrases)), L"The maximum number of  64 characters entered.");
    EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_PHRASE)), std::wstring(64, L'p'));

    // Back leaves entry mode and empties the phrase field, as the next checks show.
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_BACK));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(Item(d, IDB_MGR_NEW)) != FALSE; }));
    EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_PHRASE)), L"");
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_CLOSE));
    EXPECT_TRUE(gui.WaitResult());
    // Refusals and Back alone leave channelsChanged false.
    EXPECT_FALSE(channelsChanged);
    EXPECT_TRUE(testutil::FileHolds(folder.PhraseFile(), before));
    EXPECT_TRUE(EncryptsForPassphrase(*program, folder, kPhraseA));
}

TEST_F(ManagerWin, APassphraseIsDeletedOnlyAfterItsConfirmation) {
    const testutil::Bytes before = testutil::ReadBytes(folder.PhraseFile());
    HWND d = Open();
    Select(d, 'C');
    // An occupied, inactive channel turns the New button into Delete; one control serves both.
    ASSERT_TRUE(ui::WaitForText(Item(d, IDB_MGR_NEW), T(txt::kDelete)));
    const std::wstring question = L"The passphrase on channel 'C' will be deleted.";

    // The first press only asks; nothing is deleted until the box is confirmed.
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_NEW));
    HWND box = WaitForBox(T(txt::kDelete));
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::ReadMessageBox(box)->text, question);
    // Cancel is the box's default button, so pressing Enter keeps the passphrase.
    EXPECT_EQ(GetWindowLongW(ui::FindControl(box, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    ASSERT_TRUE(ui::ClickById(box, IDCANCEL));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(d) != FALSE; }));
    EXPECT_TRUE(testutil::FileHolds(folder.PhraseFile(), before));
    EXPECT_EQ(RowState(d, 'C'), T(txt::kOccupied));

    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_NEW));
    // This time the box is answered through AnswerBox, and the status line below shows the
    // deletion went ahead.
    EXPECT_EQ(AnswerBox(T(txt::kDelete)), question);
    EXPECT_TRUE(ui::WaitForText(Item(d, IDT_MGR_STATUS), L"The passphrase on channel 'C' has been deleted."));
    EXPECT_EQ(RowState(d, 'C'), T(txt::kFree));
    // With C now free the button turns back into New.
    EXPECT_EQ(ui::GetText(Item(d, IDB_MGR_NEW)), T(txt::kNew));
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_CLOSE));
    EXPECT_TRUE(gui.WaitResult());
    EXPECT_FALSE(channelsChanged);  // the active channel stays active
    const auto f = Reload();
    // After reloading, slot C reads state 0 while A is still found by its check value.
    EXPECT_EQ(f->GetSlotState('C'), 0);
    EXPECT_EQ(f->FindSlot(CheckOf(kPhraseA).data()), 'A');
}

// The two fields keep their text as the activation field does.
TEST_F(ManagerWin, TheFieldsLetNothingOutAndAPasteEmptiesTheClipboard) {
    HWND d = Open();
    StartNew(d, 'G');
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_SHOW));  // shown in clear
    // While the fields show clear text the toggle's caption is "***"; the second click below masks
    // them again.
    ASSERT_TRUE(ui::WaitForText(Item(d, IDB_MGR_SHOW), L"***"));
    for (const int id : {IDE_MGR_PHRASE, IDE_MGR_CONFIRM}) {
        SCOPED_TRACE(id);
        HWND field = Item(d, id);
        // A password character of 0 means the field shows its text in clear.
        EXPECT_EQ(*ui::SendBounded(field, EM_GETPASSWORDCHAR), 0);
        ASSERT_TRUE(ui::SetClipboardText(L"pasted phrase"));
        // With text on the clipboard this character makes the field hold that text, and the
        // clipboard is then emptied.
        ui::SendBounded(field, WM_CHAR, 0x16);
        ASSERT_TRUE(ui::WaitForText(field, L"pasted phrase"));
        EXPECT_TRUE(ui::WaitUntil([] { return !ui::ClipboardText(); }));
        // A marker on the clipboard shows whether the copy, or the following character with all
        // text selected, changes it; neither does, and the field keeps its text.
        ASSERT_TRUE(ui::SetClipboardText(L"marker"));
        ui::SendBounded(field, EM_SETSEL, 0, -1);
        ui::SendBounded(field, WM_COPY);
        ui::SendBounded(field, WM_CHAR, 0x18);
        EXPECT_EQ(ui::ClipboardText(), L"marker");
        EXPECT_EQ(ui::GetText(field), L"pasted phrase");
    }
    // Both fields hold the same pasted text, so OK is enabled.
    EXPECT_TRUE(IsWindowEnabled(Item(d, IDB_MGR_OK)));
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_SHOW));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::SendBounded(Item(d, IDE_MGR_CONFIRM), EM_GETPASSWORDCHAR) == L'*'; }));
    EXPECT_EQ(ui::GetText(Item(d, IDB_MGR_SHOW)), T(txt::kAbcButton));
}

// The toggle follows what the fields show, not its caption: a caption
// that says otherwise (a language whose text for it changed meanwhile)
// still shows the text on the first click and masks it on the second.
TEST_F(ManagerWin, TheShowToggleFollowsTheFieldsNotItsCaption) {
    HWND d = Open();
    StartNew(d, 'G');
    HWND toggle = Item(d, IDB_MGR_SHOW);
    ASSERT_TRUE(ui::SetText(toggle, L"***"));  // disagrees: the fields are masked
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "shown" : "masked");
        ASSERT_TRUE(ui::ClickById(d, IDB_MGR_SHOW));
        // 0 for clear text on the first pass, '*' on the second; both fields must agree.
        const wchar_t mask = clear ? 0 : L'*';
        EXPECT_TRUE(ui::WaitUntil([&] {
            return ui::SendBounded(Item(d, IDE_MGR_PHRASE), EM_GETPASSWORDCHAR) == mask &&
                   ui::SendBounded(Item(d, IDE_MGR_CONFIRM), EM_GETPASSWORDCHAR) == mask;
        }));
        // The caption is set to match the fields, whatever it said before the click.
        EXPECT_EQ(ui::GetText(toggle), clear ? L"***" : T(txt::kAbcButton));
    }
}

// Without activity the typed passphrases go; the entry stays open.
TEST_F(ManagerWin, TheTimeOutWipesBothFieldsAndStaysInEntryMode) {
    // Timer id the dialog handles for its field time-out; the test sends the ticks itself instead
    // of waiting.
    constexpr UINT_PTR kIdleTimer = 550;
    HWND d = Open();
    StartNew(d, 'B');
    Type(d, L"typed and left", L"typed and left");
    // Each tick is sent, so it is handled before the next; 33 quiet ticks leave the fields intact.
    for (int i = 0; i < 33; ++i) ASSERT_TRUE(ui::SendBounded(d, WM_TIMER, kIdleTimer));
    EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_PHRASE)), L"typed and left");  // the 33rd tick is not yet the time-out
    // The 34th tick is posted, so the test can watch the confirm label while the dialog handles
    // it.
    PostMessageW(d, WM_TIMER, kIdleTimer, 0);
    // The confirm label shows "* TIMEOUT *" first and then its usual text again.
    EXPECT_TRUE(ui::WaitForText(Item(d, IDT_MGR_CONFIRM), L"* TIMEOUT *"));
    EXPECT_TRUE(ui::WaitForText(Item(d, IDT_MGR_CONFIRM), T(txt::kConfirmPassphrase)));
    EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_PHRASE)), L"");
    EXPECT_EQ(ui::GetText(Item(d, IDE_MGR_CONFIRM)), L"");
    // The dialog stays in entry mode after the wipe, and OK is disabled because both fields are
    // empty.
    EXPECT_TRUE(IsWindowVisible(Item(d, IDB_MGR_BACK)));
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_OK)));
}

TEST_F(ManagerWin, TheDialogSpeaksTheCurrentLanguage) {
    // The language is switched before opening, so the dialog sets every text in German.
    program->Objects.Texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    HWND d = Open();
    // A literal checks the German state text itself; the other checks compare with T and so follow
    // the current language.
    EXPECT_EQ(RowState(d, 'A'), L"belegt, aktiv");
    EXPECT_EQ(ui::GetText(Item(d, IDB_MGR_CLOSE)), T(txt::kClose));
    Shot(d, L"manager_list_de");
    StartNew(d, 'B');
    EXPECT_EQ(ui::GetText(Item(d, IDB_MGR_BACK)), T(txt::kBack));
    Shot(d, L"manager_entry_de");
}

// Only an active master channel may change channels, and the active one
// itself is never offered for deletion.
TEST_F(ManagerWin, TheMasterRule) {
    HWND d = Open();
    Select(d, 'A');
    ASSERT_TRUE(ui::WaitForText(Item(d, IDT_MGR_STATUS), T(txt::kActiveMasterphraseFixed)));
    // The active channel cannot be deleted, so its button stays disabled.
    EXPECT_FALSE(IsWindowEnabled(Item(d, IDB_MGR_NEW)));
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_CLOSE));
    EXPECT_TRUE(gui.WaitResult());

    // With channel C active the passphrase file refuses every change.
    const testutil::Bytes before = testutil::ReadBytes(folder.PhraseFile());
    // A new program replaces the old one, whose dialog has ended, on the same data folder; channel
    // C is activated next.
    program = StartProgram(folder);
    ASSERT_TRUE(ActivateDirect(*program, kPhraseC));
    d = Open();
    StartNew(d, 'F');
    Type(d, L"channel F phrase", L"channel F phrase");
    // The entry rules accept this passphrase; the phrase file itself refuses it, so a failure box
    // follows.
    ASSERT_TRUE(ui::ClickById(d, IDB_MGR_OK));
    const std::wstring failed = AnswerBox(T(txt::kProgramming));
    // rfind from position 0 tests that the text starts with the failure line; on failure only its
    // length is printed.
    EXPECT_EQ(failed.rfind(L"Channel 'F' couldn't be programmed.\r\r", 0), 0u) << failed.size();
    EXPECT_NE(failed.find(L"mvt.phr"), std::wstring::npos);
    EXPECT_EQ(RowState(d, 'F'), T(txt::kFree));
    EXPECT_TRUE(testutil::FileHolds(folder.PhraseFile(), before));
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);  // Esc: the Close button hides while a phrase is typed
    EXPECT_TRUE(gui.WaitResult());
    EXPECT_FALSE(channelsChanged);
}

}  // namespace
