/*
 * Tests the text and path helpers: size texts rounded to whole units, digits grouped by thousands,
 * the normalising of paths from outside, splitting a path at its last separator, and the progress
 * throttle.
 */
#include <gtest/gtest.h>

#include "runs/ScanText.h"

TEST(ScanText, TotalSizeTextRoundsToWholeUnits) {
    const struct {
        std::int64_t bytes;
        const wchar_t* want;
    } cases[] = {
        {0, L"0 Bytes"},
        {9999, L"9999 Bytes"},
        {10000, L"10 KB"},
        {10240, L"10 KB"},
        {999999, L"977 KB"},
        {1000000, L"1 MB"},
        {1572864, L"2 MB"},  // 1.5 rounds up
        {999999999, L"954 MB"},
        {5LL << 30, L"5 GB"},
        {-1, L"0 Bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(TotalSizeText(c.bytes), c.want) << c.bytes;
    // A comma goes before every group of three digits, counted from the right.
    EXPECT_EQ(GroupedDigits(0), L"0");
    EXPECT_EQ(GroupedDigits(999), L"999");
    EXPECT_EQ(GroupedDigits(1000), L"1,000");
    EXPECT_EQ(GroupedDigits(12345678901LL), L"12,345,678,901");
}

TEST(ScanText, OutsidePathsLoseTheFormsThatBypassNormalisation) {
    const struct {
        const wchar_t* in;
        const wchar_t* want;
    } cases[] = {
        {L"C:/Data/x.txt", L"C:\\Data\\x.txt"},
        {L"\\\\?\\C:\\Data\\..\\x", L"C:\\Data\\..\\x"},
        {L"\\\\?\\UNC\\srv\\share\\x", L"\\\\srv\\share\\x"},
        {L"\\\\.\\d:", L"d:\\"},
        {L"\\??\\C:\\x", L"C:\\x"},
        {L"//?/C:/x", L"C:\\x"},
        {L"C:", L"C:\\"},
        {L"\\\\?\\Volume{1234}\\x", L"\\\\?\\Volume{1234}\\x"},  // left for the scan to refuse
        {L"rel\\x", L"rel\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrepareOutsidePath(c.in), c.want);
}

// FolderPart keeps the trailing separator, and "C:b.txt" splits after the colon. A name without a
// separator is all name. ScanFolderPath collapses a doubled trailing separator to one and turns ""
// into "\".
TEST(ScanText, PathPartsSplitAtTheLastSeparator) {
    EXPECT_EQ(FolderPart(L"C:\\a\\b.txt"), L"C:\\a\\");
    EXPECT_EQ(NamePart(L"C:\\a\\b.txt"), L"b.txt");
    EXPECT_EQ(FolderPart(L"C:b.txt"), L"C:");
    EXPECT_EQ(NamePart(L"name"), L"name");
    EXPECT_EQ(ScanFolderPath(L"C:\\a\\\\"), L"C:\\a\\");
    EXPECT_EQ(ScanFolderPath(L""), L"\\");
}

// After Start(1000) with 500, a tick is due only once more than 500 have passed: 1500 is not and
// 1501 is. 1501 then becomes the base, so 1900 (399 later) is not due and 2100 (599 later) is. An
// interval of 0 makes every call due, even at the same tick.
TEST(ScanText, ProgressIsDueAtMostEveryIntervalOnAMonotonicClock) {
    ProgressThrottle t(500);
    t.Start(1000);
    EXPECT_FALSE(t.Due(1200));
    EXPECT_FALSE(t.Due(1500));  // more than the interval is needed
    EXPECT_TRUE(t.Due(1501));
    EXPECT_FALSE(t.Due(1900));
    EXPECT_TRUE(t.Due(2100));
    // A clock that stood still or went back never floods the dialog.
    EXPECT_FALSE(t.Due(100));
    ProgressThrottle every(0);
    every.Start(5);
    EXPECT_TRUE(every.Due(5));
    EXPECT_TRUE(every.Due(5));
}
