// The decisions of the passphrase dialogs: which new passphrase is refused
// and why, what the channel list and boxes show, the messages with their
// numbers, and the program check value.
#include <gtest/gtest.h>

#include "PhraseTestUtil.h"
#include "app/ActivationIds.h"
#include "app/PassphraseManagerIds.h"
#include "app/PhraseDialogs.h"
#include "engine/CheckSum.h"

namespace {

using phrasetest::DataFolder;

// Cases cover the bounds and the order of the rules: a mismatch is reported before a short entry,
// and a short one before a non-ANSI character.
TEST(PhraseDialogs, ANewPassphraseIsRefusedForTheFirstRuleItBreaks) {
    const std::wstring sixtyFour(64, L'x');
    const struct {
        std::wstring first, second;
        NewPhraseRefusal want;
    } cases[] = {
        {L"abcdef", L"abcdef", NewPhraseRefusal::None},     // the minimum itself
        {sixtyFour, sixtyFour, NewPhraseRefusal::None},
        {L"abcde", L"abcde", NewPhraseRefusal::TooShort},
        {L"", L"", NewPhraseRefusal::TooShort},
        {L"abcde", L"abcdf", NewPhraseRefusal::Differ},     // differing wins over short
        {L"abcdefg", L"abcdefG", NewPhraseRefusal::Differ},
        {L"\u00FF\u00E4bcdef", L"\u00FF\u00E4bcdef", NewPhraseRefusal::None},  // Latin-1 is kept
        {L"abc\u0416def", L"abc\u0416def", NewPhraseRefusal::NonAnsi},
        {L"\u0416bc", L"\u0416bc", NewPhraseRefusal::TooShort},  // short before non-ANSI
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.size() << " characters");
        // The minimum is passed in as 6, so "abcdef" is the shortest accepted and "abcde" the
        // longest refused.
        EXPECT_EQ(CheckNewPassphrase(c.first, c.second, 6), c.want);
    }
}

TEST(PhraseDialogs, ChannelsShowTheirStateAndOfferWhatTheirStateAllows) {
    DataFolder folder;
    auto p = phrasetest::StartProgram(folder);
    MainObjects& o = p->Objects;
    // Channel A is made active so its row shows the active state.
    o.PhraseFile.SetActiveSlot('A');
    const struct {
        int letter;
        const wchar_t *channel, *state;
        ChannelBox box;
        bool deleteMode, enabled;
        int button, message;
    } rows[] = {
        {'A', L"A - Masterphrase", L"occupied, active", ChannelBox::Active, true, false, txt::kDelete,
         txt::kActiveMasterphraseFixed},
        {'B', L"B - Masterphrase", L"free", ChannelBox::Free, false, true, txt::kNew, 0},
        {'C', L"C - Passphrase", L"occupied", ChannelBox::Used, true, true, txt::kDelete, 0},
        {'H', L"H - Passphrase", L"free", ChannelBox::Free, false, true, txt::kNew, 0},
    };
    // An active channel is in delete mode yet disabled, with a status message; an occupied one
    // offers Delete, a free one New; A and B carry the Masterphrase label, C and H Passphrase.
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<char>(r.letter));
        const ChannelRow row = ChannelRowText(o.Texts, o.PhraseFile, r.letter);
        EXPECT_EQ(row.channel, r.channel);
        EXPECT_EQ(row.state, r.state);
        EXPECT_EQ(ChannelBoxFor(o.PhraseFile, r.letter), r.box);
        const ChannelChoice c = ChooseChannel(o.PhraseFile, r.letter);
        EXPECT_EQ(c.deleteMode, r.deleteMode);
        EXPECT_EQ(c.enabled, r.enabled);
        EXPECT_EQ(c.buttonText, r.button);
        // The message is 0 on every row but the active one.
        EXPECT_EQ(c.message, r.message);
    }
}

TEST(PhraseDialogs, MessagesCarryTheirNumbersChannelsAndPaths) {
    DataFolder folder;
    auto p = phrasetest::StartProgram(folder);
    const C_LANGUAGE& t = p->Objects.Texts;
    // Both counts, of one digit and of two, follow a doubled space.
    EXPECT_EQ(CountMessage(t, txt::kPassphraseTooShort, 6), L"The passphrase must be at least  6 characters long!");
    EXPECT_EQ(CountMessage(t, txt::kPassphraseMaxLength, 64), L"The maximum number of  64 characters entered.");
    // UnexpectedErrorIn appends " in ", the place name and "()" to the unexpected-error text.
    EXPECT_EQ(UnexpectedErrorIn(t, L"Pro.PhraseCheck"), t.GetText(txt::kUnexpectedError) + L" in Pro.PhraseCheck()");
    EXPECT_EQ(ChannelMessage(t, txt::kPassphraseAlreadyOnChannel, 'C'),
              L"The passphrase is already programmed on channel 'C'.");
    // The channel message, the file path and the save-failure text are joined with \r\r between
    // them.
    EXPECT_EQ(PhraseFileFailure(t, txt::kChannelProgramFailed, 'D', L"X:\\data\\mvt.phr"),
              L"Channel 'D' couldn't be programmed.\r\rX:\\data\\mvt.phr\r\r" + t.GetText(txt::kFileSaveFailed));
}

TEST(PhraseDialogs, HelpFollowsTheControlUnderThePointer) {
    DataFolder folder;
    auto p = phrasetest::StartProgram(folder);
    const C_LANGUAGE& t = p->Objects.Texts;
    const std::wstring three = t.GetText(txt::kAboutPassphrases) + L"\r\r" + t.GetText(txt::kPassphraseExample) +
                               L"\r\r" + t.GetText(txt::kPassphraseIsKey);
    const std::wstring two = t.GetText(txt::kAboutPassphrases) + L"\r\r" + t.GetText(txt::kPassphraseExample);
    // Every channel control of the activation dialog gets the three-part help, while the manager's
    // confirm field and enter label get only the first two parts.
    for (const int id : {IDG_ACT_CHANNELS, IDT_ACT_LETTER_A, 380, IDX_ACT_BOX_A, IDX_ACT_BOX_H})
        EXPECT_EQ(ActivationHelpText(t, id), three) << id;
    EXPECT_EQ(ActivationHelpText(t, IDE_ACT_PHRASE), t.GetText(txt::kEnterExistingPassphrase));
    EXPECT_EQ(ActivationHelpText(t, IDB_ACT_SHOW), t.GetText(txt::kTipAbcButton));
    // Controls without help of their own fall back to the no-help-topic text.
    EXPECT_EQ(ActivationHelpText(t, IDB_ACT_OK), t.GetText(txt::kNoHelpTopic));
    EXPECT_EQ(ManagerHelpText(t, IDC_MGR_CHANNELS), three);
    EXPECT_EQ(ManagerHelpText(t, IDE_MGR_CONFIRM), two);
    EXPECT_EQ(ManagerHelpText(t, IDT_MGR_ENTER), two);
    EXPECT_EQ(ManagerHelpText(t, IDB_MGR_SHOW), t.GetText(txt::kTipAbcButton));
    EXPECT_EQ(ManagerHelpText(t, IDB_MGR_CLOSE), t.GetText(txt::kNoHelpTopic));
}

// The value covers the PAD program only while that file is there; it is
// tested at every activation, not once at start-up.
TEST(PhraseDialogs, TheProgramCheckValueTakesThePadProgramInWhenItIsThere) {
    DataFolder folder;
    auto p = phrasetest::StartProgram(folder);
    ASSERT_TRUE(phrasetest::ActivateDirect(*p, phrasetest::kPhraseA));
    MainState& s = p->State;
    // Both paths come from the program's state; the PAD program path set by StartProgram holds no
    // file at first.
    const ProgramCheckFiles files{s.Paths.ProgramPath, s.Paths.PadProgramPath, s.WorkBuffer()};
    ProgramCheckValues values;
    std::array<std::uint8_t, 8> own{}, pad{};
    // The program file's own checksum is the expected value while no PAD program exists.
    ASSERT_EQ(CheckSumFile(p->Objects.Engine, s.WorkBuffer(), folder.programFile, own.data()), 1);

    ASSERT_TRUE(ComputeProgramCheckValues(files, p->Objects.Engine, values).Ok());
    EXPECT_FALSE(values.padProgramPresent);
    EXPECT_EQ(values.program, own);

    // Writing 3000 pattern bytes creates the PAD program, so its checksum now takes part.
    testutil::WriteBytes(s.Paths.PadProgramPath, testutil::PatternBytes(3000, 7));
    ASSERT_EQ(CheckSumFile(p->Objects.Engine, s.WorkBuffer(), s.Paths.PadProgramPath, pad.data()), 1);
    ASSERT_TRUE(ComputeProgramCheckValues(files, p->Objects.Engine, values).Ok());
    EXPECT_TRUE(values.padProgramPresent);
    EXPECT_EQ(values.padProgram, pad);
    // The program value becomes the byte-wise XOR of both checksums, 8 bytes each.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(values.program[i], own[i] ^ pad[i]) << i;

    // An empty PAD program has no value: a failure, and the old value stays.
    const auto before = values.program;
    testutil::WriteBytes(s.Paths.PadProgramPath, {});
    // An empty PAD program makes the computation fail, naming that file's path, and leaves the
    // earlier program value untouched.
    const platform::Outcome empty = ComputeProgramCheckValues(files, p->Objects.Engine, values);
    EXPECT_EQ(empty.Is(), platform::Ending::Failed);
    EXPECT_EQ(empty.Path(), s.Paths.PadProgramPath);
    EXPECT_EQ(values.program, before);
}

TEST(PhraseDialogs, FieldNoiseIsPrintableOfTheAskedLength) {
    // Lengths 0, 1 and 64 cover the empty case, a single character and the longest passphrase.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{64}}) {
        const std::wstring noise = RandomPrintableText(n);
        ASSERT_EQ(noise.size(), n);
        // Printable means the ASCII range from space (32) to tilde (126).
        for (const wchar_t c : noise) EXPECT_TRUE(c >= 32 && c <= 126) << static_cast<int>(c);
    }
}

// The fields' time-out: due at the tick after count + 1 quiet ones; a
// person's action starts the count again and the program's idle count too,
// what the dialog writes into its fields while it wipes them or goes does not.
TEST(PhraseDialogs, TheFieldTimeOutCountsQuietTicksAndOnlyAPersonsActions) {
    DialogState dialogs;
    // A count of 16 puts the time-out at tick 18: 17 quiet ticks, then the due one.
    FieldTimeout timeout(dialogs, 16);
    const auto dueAt = [&] {
        int tick = 1;
        while (!timeout.Tick() && tick < 100) ++tick;
        return tick;
    };
    EXPECT_EQ(dueAt(), 18);
    dialogs.IdleSeconds = 5;
    timeout.Action();  // the wipe's own change of the field
    // Between the time-out and Wiped, actions are the dialog's own and leave IdleSeconds alone.
    EXPECT_EQ(dialogs.IdleSeconds, 5);
    timeout.Wiped();
    // After the wipe, ten quiet ticks bring no second time-out.
    for (int i = 0; i < 10; ++i) ASSERT_FALSE(timeout.Tick());
    // A person's action after the wipe resets the program's idle count and restarts the field
    // count, so the next time-out again falls at tick 18.
    timeout.Action();
    EXPECT_EQ(dialogs.IdleSeconds, 0);
    EXPECT_EQ(dueAt(), 18);
    timeout.Wiped();
    timeout.Closing();
    dialogs.IdleSeconds = 5;
    timeout.Action();
    // After Closing, actions no longer reset the program's idle count.
    EXPECT_EQ(dialogs.IdleSeconds, 5);
}

}  // namespace
