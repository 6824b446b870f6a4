// The texts and figures of the reference check, the about box and the
// splash rules, in both built-in languages.
#include <gtest/gtest.h>

#include "app/InfoTexts.h"
#include "app/MainProgram.h"
#include "app/Splash.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh text table with its languages set up and its built-in texts loaded, so a
// language switch in one test doesn't carry over to the next.
struct InfoTexts : ::testing::Test {
    C_LANGUAGE texts{kMainLastTextId, MainProgramTexts()};
    void SetUp() override {
        texts.InitLanguages();
        texts.LoadBuiltinTexts();
    }
};

// The default PAD's check value, as its fingerprint text "81DA0378-324FA840" reads.
constexpr CheckValue kDefaultPad{0x81, 0xDA, 0x03, 0x78, 0x32, 0x4F, 0xA8, 0x40};

TEST_F(InfoTexts, PadCaptionMarksOnlyTheDefaultPad) {
    CheckValue own = kDefaultPad;
    // Flipping the lowest bit of the last byte is enough to lose the default mark; only the exact
    // default value gets it.
    own[7] ^= 1;
    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    EXPECT_EQ(PadCaption(texts, kDefaultPad), L"PAD (Default-PAD)");
    EXPECT_EQ(PadCaption(texts, own), L"PAD");
    texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    EXPECT_EQ(PadCaption(texts, kDefaultPad), L"PAD (Standard-PAD)");
}

TEST_F(InfoTexts, ProgramChecksumTakesThePadProgramInOnlyWhenPresent) {
    const CheckValue file{1, 2, 3, 4, 5, 6, 7, 8}, pad{0xFF, 0, 0xF0, 0x0F, 8, 7, 6, 5};
    EXPECT_EQ(ProgramChecksum(file, pad, false), file);
    // With the PAD program present, each byte is XORed with the PAD program's byte: 0x01^0xFF =
    // 0xFE, 0x03^0xF0 = 0xF3, 0x05^0x08 = 13.
    EXPECT_EQ(ProgramChecksum(file, pad, true), (CheckValue{0xFE, 2, 0xF3, 0x0B, 13, 1, 1, 13}));

    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    // Only the file names appear, in the case their paths gave: mvt.exe stays lower-case and
    // Tessivo.exe keeps its capitals.
    EXPECT_EQ(ChecksumCaption(texts, L"c:\\mvt\\mvt.exe", L"C:\\MVT\\Tessivo.exe", false), L"Program checksum (mvt.exe)");
    EXPECT_EQ(ChecksumCaption(texts, L"c:\\mvt\\mvt.exe", L"C:\\MVT\\Tessivo.exe", true),
              L"Program checksum (mvt.exe, Tessivo.exe)");
}

// ProgramWithCaption puts the channel letter in single quotes.
TEST_F(InfoTexts, AboutLinesInBothLanguages) {
    struct {
        int language;
        const wchar_t *title, *engine, *programWithB;
    } const cases[] = {
        {C_LANGUAGE::EnglishIndex(), L"Morvantide 2.4.33 for Windows", L"Engine: 128 Bit Stream cipher",
         L"Program with 'B'"},
        {C_LANGUAGE::GermanIndex(), L"Morvantide 2.4.33 für Windows", L"Engine: 128 Bit Stromchiffre",
         L"Programm mit 'B'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        texts.SetCurrentLanguage(c.language);
        EXPECT_EQ(AboutTitleLine(texts), c.title);
        EXPECT_EQ(EngineLine(texts, L"128 Bit"), c.engine);
        EXPECT_EQ(ProgramWithCaption(texts, 'B'), c.programWithB);
    }
}

TEST_F(InfoTexts, FailureMessagesOfTheReferenceCheck) {
    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    // The error code shows without its sign, in parentheses on a line of its own; code 0 leaves
    // that line out.
    EXPECT_EQ(DefaultPadFailedText(texts, -51),
              L"Unexpected error\r(51)\r\rDefault-PAD\r\rThe file couldn't be loaded.");
    EXPECT_EQ(DefaultPadFailedText(texts, 0), L"Unexpected error\r\rDefault-PAD\r\rThe file couldn't be loaded.");
    // The reload text has two more line breaks before the path than the default text has before
    // Default-PAD.
    EXPECT_EQ(PadReloadFailedText(texts, L"D:\\DATA\\mvt.pad"),
              L"Unexpected error\r\r\r\rD:\\DATA\\mvt.pad\r\rThe file couldn't be loaded.");
    // The routine name follows "Ref." and is closed with empty parentheses.
    EXPECT_EQ(RoutineFailedText(texts, L"PhraseInit"), L"Unexpected error in Ref.PhraseInit()");
}

TEST(SplashRules, ShownOnlyWhenAskedForWithoutPathAndWithPicture) {
    // The arguments are the asked-for setting, whether a path was given, and whether the picture
    // exists; the splash shows only for 1, false and true.
    EXPECT_TRUE(SplashWanted(1, false, true));
    EXPECT_FALSE(SplashWanted(0, false, true));
    EXPECT_FALSE(SplashWanted(1, true, true));
    EXPECT_FALSE(SplashWanted(1, false, false));
}

TEST(SplashRules, MinimumTimeCountsDownOnTheMonotonicClock) {
    // The splash stays at least 2000 ms: the time left is 2000 ms minus the elapsed time, never
    // below zero.
    EXPECT_EQ(SplashTimeLeft(0ms), 2000ms);
    EXPECT_EQ(SplashTimeLeft(1500ms), 500ms);
    EXPECT_EQ(SplashTimeLeft(2000ms), 0ms);
    EXPECT_EQ(SplashTimeLeft(1h), 0ms);
}

// The phrase is trimmed within the buffer that is wiped after use, and
// what the shift left behind the end holds no character of it: a short
// phrase in the string's own buffer and a long one on the heap.
TEST(CheckPhrase, IsTrimmedWithinItsOwnBufferAndLeavesNothingBehindItsEnd) {
    struct {
        const wchar_t* typed;
        const wchar_t* trimmed;
    } const cases[] = {
        {L"  k\u00E6Z ", L"k\u00E6Z"},
        {L"   Qa7 \u00DFw9 pL2 \u00F0rT5 xL8 mN4 vB6  ", L"Qa7 \u00DFw9 pL2 \u00F0rT5 xL8 mN4 vB6"},
        {L"no blanks", L"no blanks"},
        {L"    ", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.typed).size());
        std::wstring phrase = c.typed;
        const wchar_t* buffer = phrase.data();
        const std::size_t typedLength = phrase.size();
        // The check below starts one past the new size to skip the terminator and runs to the
        // typed length. For the all-blank case it checks indices 1 to 3.
        TrimCheckPhrase(phrase);
        EXPECT_EQ(phrase, c.trimmed);
        // The pointer is unchanged because the trim shifts characters within the buffer and
        // allocates nothing new.
        EXPECT_EQ(phrase.data(), buffer);
        // Behind the new end and its terminator: blanks only.
        for (std::size_t i = phrase.size() + 1; i < typedLength; ++i) EXPECT_EQ(buffer[i], L' ') << i;
    }
}

}  // namespace
