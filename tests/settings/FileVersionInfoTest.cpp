/*
 * Checks the platform-free parts of C_FILE_VERSION_INFO: a language and code page become eight
 * upper-case hex digits, and the preferred language keeps only the low word, falling back to 1033
 * when that word is zero.
 */
#include <gtest/gtest.h>

#include "settings/FileVersionInfo.h"

TEST(FileVersionInfo, TranslationCodeIsEightUpperCaseDigits) {
    EXPECT_EQ(C_FILE_VERSION_INFO::TranslationCodeOf(0x0409, 1200), L"040904B0");
    EXPECT_EQ(C_FILE_VERSION_INFO::TranslationCodeOf(0x0407, 0x04E4), L"040704E4");
    EXPECT_EQ(C_FILE_VERSION_INFO::TranslationCodeOf(0xFFFF, 0), L"FFFF0000");
}

TEST(FileVersionInfo, PreferredLanguageKeepsTheLowWord) {
    C_FILE_VERSION_INFO v;
    EXPECT_EQ(v.PreferredLanguage(), 1033);
    v.SetPreferredLanguage(0x70000407u);
    EXPECT_EQ(v.PreferredLanguage(), 0x0407);
    v.SetPreferredLanguage(0x10000u);  // low word 0
    EXPECT_EQ(v.PreferredLanguage(), 1033);
}
