/*
 * Tests two command-line helpers. ArgumentsOf drops the program name, quoted or not, and returns
 * the rest exactly as received, blanks included. EqualsAsciiNoCase folds only ASCII letters and
 * needs the same length.
 */
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

namespace {

TEST(CommandLine, ArgumentsAsReceived) {
    // 600 characters: the whole argument has to come back, not a cut part.
    const std::wstring longArg(600, L'a');
    const struct {
        std::wstring line, want;
    } cases[] = {
        {L"\"C:\\a b\\init.exe\"  /V \"x y\" ", L"/V \"x y\" "},  // trailing blanks stay
        {L"init.exe", L""},
        {L"init.exe\t/USB", L"/USB"},
        {L"\"R:\\odd name\\Morvantide.exe\"", L""},
        {L"\"unclosed name", L""},
        {L"Morvantide.exe \"a b\" " + longArg, L"\"a b\" " + longArg},
    };
    for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.line), c.want) << testing::PrintToString(c.line);
}

TEST(CommandLine, SwitchesIgnoreAsciiCaseOnly) {
    EXPECT_TRUE(EqualsAsciiNoCase(L"/usb", L"/USB"));
    EXPECT_TRUE(EqualsAsciiNoCase(L"/uSb", L"/USB"));
    EXPECT_FALSE(EqualsAsciiNoCase(L"/USB ", L"/USB"));
    EXPECT_FALSE(EqualsAsciiNoCase(L"/\u00e4", L"/\u00c4"));  // Latin-1 letters are not switch letters
    EXPECT_FALSE(EqualsAsciiNoCase(L"/US", L"/USB"));
}

}  // namespace
