/*
 * Exercises C_MVT_INI_DATA, whose constants, set once by SETCONST, decide the ranges and defaults
 * of the settings. SETCONST trims the name, swaps a reversed passphrase pair and puts built-in
 * values in place of out-of-range arguments, and any later call leaves the constants alone.
 * Passphrase lengths outside the program's bounds fall back to those bounds, and link labels are
 * trimmed, have characters not allowed in file names replaced, and are cut to the label limit
 * without splitting a surrogate pair.
 */
#include <gtest/gtest.h>

#include "IniTestUtil.h"
#include "settings/IniData.h"

using initest::SetUpAsMainProgram;

TEST(IniData, NewObjectHoldsZeroesAndTheBracketedConstants) {
    C_MVT_INI_DATA d;
    EXPECT_EQ(d.P_SETCONST(), 0);
    EXPECT_EQ(d.P_PRODUCTNAME(), L"Morvantide");
    EXPECT_EQ(d.P_LINKLABELMAXLEN(), 64);
    EXPECT_EQ(d.P_PHRMINLEN(), 6);
    EXPECT_EQ(d.P_PHRMAXLEN(), 32768);
    // Before SETCONST every numeric setting reads zero and the label is empty, so nothing has been
    // derived from the constants yet.
    for (int i = 0; i < kIniSettingCount; ++i) EXPECT_EQ(d.Get(static_cast<IniSetting>(i)), 0) << i;
    EXPECT_EQ(d.I_LINKLABEL(), L"");
}

TEST(IniData, SetConstClampsItsArgumentsAndTakesEffectOnce) {
    // Worked cases: a link limit of -1 or 0 becomes 64; a blank name becomes the built-in name; 65
    // is capped at 64; 5 and 32769 are pulled to 6 and 32768; and 100 with 50 is swapped to 50 and
    // 100.
    const struct {
        const wchar_t* name;
        std::int32_t link, phrMin, phrMax;
        const wchar_t* wantName;
        std::int32_t wantLink, wantMin, wantMax;
    } cases[] = {
        {L"Morvantide", -1, 6, 64, L"Morvantide", 64, 6, 64},          // main program
        {L"Morvantide", -1, -1, -1, L"Morvantide", 64, 6, 32768},      // USB starter
        {L"  Other  ", 1, 32768, 6, L"Other", 1, 6, 32768},            // swapped pair
        {L"   ", 65, 5, 32769, L"Morvantide", 64, 6, 32768},
        {L"X", 0, 100, 50, L"X", 64, 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        C_MVT_INI_DATA d;
        d.SETCONST(c.name, c.link, c.phrMin, c.phrMax);
        EXPECT_EQ(d.P_SETCONST(), 1);
        EXPECT_EQ(d.P_PRODUCTNAME(), c.wantName);
        EXPECT_EQ(d.P_LINKLABELMAXLEN(), c.wantLink);
        EXPECT_EQ(d.P_PHRMINLEN(), c.wantMin);
        EXPECT_EQ(d.P_PHRMAXLEN(), c.wantMax);

        // P_SETCONST already reads 1, so this second call must change nothing.
        d.SETCONST(L"Changed", 10, 20, 30);
        EXPECT_EQ(d.P_PRODUCTNAME(), c.wantName);
        EXPECT_EQ(d.P_LINKLABELMAXLEN(), c.wantLink);
        EXPECT_EQ(d.P_PHRMINLEN(), c.wantMin);
        EXPECT_EQ(d.P_PHRMAXLEN(), c.wantMax);
    }
}

TEST(IniData, DefaultsFollowTheConstants) {
    C_MVT_INI_DATA d;
    // A link limit of -1 keeps the built-in 64, while the phrase bounds 8 and 40 become the
    // defaults of the phrase settings.
    d.SETCONST(L"Quorl Tool", -1, 8, 40);
    d.SetDefaults();
    EXPECT_EQ(d.I_PHRASEMINLEN(), 8);
    EXPECT_EQ(d.I_PHRASEMAXLEN(), 40);
    // The label's default is the product name.
    EXPECT_EQ(d.I_LINKLABEL(), L"Quorl Tool");
    EXPECT_EQ(d.I_ENCRYPTKEYLEN(), 8);
    EXPECT_EQ(d.I_WIPEAFTERDECRYPTFILEPASS(), 0);
    EXPECT_EQ(d.I_FAVWINWIDTH(), 284);
    EXPECT_EQ(d.I_FAVWINHEIGHT(), 120);
    EXPECT_EQ(d.I_PADINFO(), 0);
    // Language defaults to -1, unlike the new object's 0.
    EXPECT_EQ(d.I_LANGUAGE(), -1);
}

TEST(IniData, PassphraseLimitsUseTheConstantsOfTheProgram) {
    C_MVT_INI_DATA mainProgram, starter;
    SetUpAsMainProgram(mainProgram);
    // -1 for every constant gives the starter phrase bounds of 6 and 32768, while the main program
    // set-up gives 6 and 64.
    starter.SETCONST(L"Morvantide", -1, -1, -1);
    const struct {
        // Each value goes to both the minimum and the maximum. A value inside the bounds is kept,
        // and one outside sends the minimum back to the lower bound and the maximum to the upper
        // bound: 65 is kept by the starter but becomes 6 and 64 for the main program.
        std::int32_t v, mainMin, mainMax, starterMin, starterMax;
    } cases[] = {
        {5, 6, 64, 6, 32768},
        {6, 6, 6, 6, 6},
        {64, 64, 64, 64, 64},
        {65, 6, 64, 65, 65},
        {32768, 6, 64, 32768, 32768},
        {32769, 6, 64, 6, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        mainProgram.I_PHRASEMINLEN(c.v);
        mainProgram.I_PHRASEMAXLEN(c.v);
        starter.I_PHRASEMINLEN(c.v);
        starter.I_PHRASEMAXLEN(c.v);
        EXPECT_EQ(mainProgram.I_PHRASEMINLEN(), c.mainMin);
        EXPECT_EQ(mainProgram.I_PHRASEMAXLEN(), c.mainMax);
        EXPECT_EQ(starter.I_PHRASEMINLEN(), c.starterMin);
        EXPECT_EQ(starter.I_PHRASEMAXLEN(), c.starterMax);
    }
}

TEST(IniData, LinkLabelIsTrimmedMadeAFileNameAndCut) {
    C_MVT_INI_DATA d;
    SetUpAsMainProgram(d);
    const std::wstring hundred(100, L'a');
    const struct {
        std::wstring in, want;
    } cases[] = {
        {L"  My: Label? ", L"My_ Label_"},
        {L"a\\b/c:d*e?f<g>h|i\"j", L"a_b_c_d_e_f_g_h_i_j"},
        {L"    ", L"Morvantide"},
        {L"", L"Morvantide"},
        {hundred, hundred.substr(0, 64)},
        {std::wstring(63, L'b') + L" c", std::wstring(63, L'b')},
        // A line break would start a line of its own in the settings file.
        {L"Label\r\nLanguage=5", L"Label__Language=5"},
        {L"Tab\there", L"Tab_here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        d.I_LINKLABEL(c.in);
        EXPECT_EQ(d.I_LINKLABEL(), c.want);
    }

    C_MVT_INI_DATA shortLabels;
    // With a label limit of 5, the trimmed product name is cut to its first five characters.
    shortLabels.SETCONST(L"Morvantide", 5, 6, 64);
    shortLabels.I_LINKLABEL(L"  Morvantide  ");
    EXPECT_EQ(shortLabels.I_LINKLABEL(), L"Morva");
}

TEST(IniData, LinkLabelCutNeverSplitsASurrogatePair) {
    // A limit of 3 would end between the high and the low surrogate, so the whole pair is dropped,
    // and a limit past the end returns the text unchanged.
    EXPECT_EQ(ini::CutText(L"ab\xD83D\xDE00", 3), L"ab");
    EXPECT_EQ(ini::CutText(L"ab\xD83D\xDE00", 4), L"ab\xD83D\xDE00");
    EXPECT_EQ(ini::CutText(L"abc", 5), L"abc");
}
