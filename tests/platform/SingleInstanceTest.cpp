/*
 * Tests the text one program start hands over to a running instance and the exit request. A
 * command line is split into items, each item quoted again and joined by single blanks; an exit
 * counts only when the whole text is /EXIT, and both check values must match in their order. The
 * last test keeps the instance markers of the five programs apart.
 */
#include <gtest/gtest.h>

#include "platform/SingleInstance.h"

namespace {

using namespace instance;

// Quotes only group characters: blanks inside quotes stay in the item, quotes in the middle join
// the parts around them, an empty quoted item is dropped, and an unclosed quote runs to the end of
// the line.
TEST(HandOverText, EveryItemQuotedAndJoinedByBlanks) {
    constexpr struct {
        const wchar_t* command;
        const wchar_t* want;
    } kCases[] = {
        {L"", L""},
        {L"   ", L""},
        {L"C:\\a.txt", L"\"C:\\a.txt\""},
        {L"  C:\\a.txt   /V  ", L"\"C:\\a.txt\" \"/V\""},
        {L"\"C:\\my files\\a b.txt\" /E", L"\"C:\\my files\\a b.txt\" \"/E\""},
        {L"\"C:\\x\"\"D:\\y\"", L"\"C:\\xD:\\y\""},      // quotes group, they are not part of the item
        {L"a \"\" b", L"\"a\" \"b\""},                 // an empty item is skipped, the rest still counts
        {L"/USB \"E:\\data\"", L"\"/USB\" \"E:\\data\""},
        {L"\"unclosed item", L"\"unclosed item\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.command)));
        EXPECT_EQ(BuildHandOverText(c.command), c.want);
    }
}

// A 600-character folder name must come through unchanged, so no fixed-size buffer may cut the
// item.
TEST(HandOverText, LongCommandLinesArePassedWhole) {
    const std::wstring path = L"C:\\" + std::wstring(600, L'x') + L"\\file.txt";
    EXPECT_EQ(BuildHandOverText(L"\"" + path + L"\""), L"\"" + path + L"\"");
}

// IsExitHandOver accepts /EXIT in any case, with or without one pair of quotes and nothing around
// it; IsExitCommand also allows surrounding blanks and doubled quotes. Neither accepts a second
// item or a longer word.
TEST(ExitRequest, OnlyTheWholeTextExitInAnyCase) {
    constexpr struct {
        const wchar_t* text;
        bool handOver, command;
    } kCases[] = {
        {L"\"/EXIT\"", true, true},
        {L"\"/exit\"", true, true},
        {L"/Exit", true, true},
        {L"  \"/exit\"  ", false, true},  // a first start trims blanks, a hand-over text has none
        {L"\"\"/EXIT\"\"", false, true},
        {L"\"/EXIT\" \"C:\\a\"", false, false},
        {L"/EXITS", false, false},
        {L"", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(IsExitHandOver(c.text), c.handOver);
        EXPECT_EQ(IsExitCommand(c.text), c.command);
    }
}

// The order of the two values matters: swapped values fail, and zero never passes.
TEST(ExitRequest, BothCheckValuesMustMatch) {
    EXPECT_TRUE(IsExitRequestValid(kExitCheckW, kExitCheckL));
    EXPECT_FALSE(IsExitRequestValid(kExitCheckL, kExitCheckW));
    EXPECT_FALSE(IsExitRequestValid(kExitCheckW, 0));
    EXPECT_FALSE(IsExitRequestValid(0, 0));
}

TEST(InstanceMarkers, EveryProgramHasItsOwn) {
    const std::uint32_t markers[] = {kMainInstanceMarker, kInitInstanceMarker, kSetupInstanceMarker,
                                     kStarterInstanceMarker, kUninstallInstanceMarker};
    // Each pair is compared once, since j starts after i.
    for (std::size_t i = 0; i < std::size(markers); ++i)
        for (std::size_t j = i + 1; j < std::size(markers); ++j) EXPECT_NE(markers[i], markers[j]);
}

}  // namespace
