/*
 * Tests the pure helpers of WindowsInfo: version flags from reported version numbers, language id
 * families, parsing a hexadecimal locale text, and trailing backslash normalization. None of these
 * tests depend on the running system.
 */
#include <gtest/gtest.h>

#include "settings/WindowsInfo.h"

TEST(WindowsInfo, VersionFlagsFromTheReportedVersion) {
    const struct {
        bool queried;
        std::uint32_t platform, major, minor;
        // The expected flags as 0 or 1, compared with the flag fields as they are.
        int nt, v51, above5, v62;
    } cases[] = {
        {true, kPlatformNt, 5, 0, 1, 0, 0, 0},
        {true, kPlatformNt, 5, 1, 1, 1, 0, 0},
        {true, kPlatformNt, 6, 1, 1, 1, 1, 0},
        {true, kPlatformNt, 6, 2, 1, 1, 1, 1},
        {true, kPlatformNt, 6, 3, 1, 1, 1, 1},
        {true, kPlatformNt, 10, 0, 1, 1, 1, 0},  // the flag's own rule: minor above 1
        {true, 1, 6, 2, 0, 0, 0, 0},             // not NT
        {false, kPlatformNt, 6, 2, 0, 0, 0, 0},  // query failed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " platform " << c.platform);
        // A failed query or a platform other than kPlatformNt clears all four flags, whatever the
        // version numbers.
        const WindowsVersionFlags f = VersionFlagsFrom(c.queried, c.platform, c.major, c.minor);
        EXPECT_EQ(f.isNtPlatform, c.nt);
        EXPECT_EQ(f.isVersion51OrLater, c.v51);
        EXPECT_EQ(f.isMajorAbove5, c.above5);
        EXPECT_EQ(f.isVersion62OrLater, c.v62);
    }
}

TEST(WindowsInfo, LanguageFamilies) {
    // Ids with primary 0x07 and sublanguages 1 to 5 count as German; sublanguage 6 (0x1807) does
    // not.
    for (unsigned id : {0x0407u, 0x0807u, 0x0C07u, 0x1007u, 0x1407u}) EXPECT_TRUE(IsGermanLanguageId(id)) << id;
    for (unsigned id : {0x0409u, 0x0413u, 0x1807u, 0u}) EXPECT_FALSE(IsGermanLanguageId(id)) << id;
    for (unsigned id : {0x0404u, 0x0804u, 0x0C04u, 0x1004u}) EXPECT_TRUE(IsChineseLanguageId(id)) << id;
    for (unsigned id : {0x1404u, 0x0411u}) EXPECT_FALSE(IsChineseLanguageId(id)) << id;

    EXPECT_EQ(LanguageIdFromLocaleText(L"0807"), 0x0807u);
    // NULs after the digits are ignored, and lower-case hexadecimal digits are accepted.
    EXPECT_EQ(LanguageIdFromLocaleText(std::wstring(L"0c07\0\0", 6)), 0x0C07u);
    EXPECT_EQ(LanguageIdFromLocaleText(L""), 0u);
    // Empty text and any non-hexadecimal character both give 0.
    EXPECT_EQ(LanguageIdFromLocaleText(L"04x7"), 0u);
}

TEST(WindowsInfo, FoldersEndInExactlyOneBackslash) {
    // Doubled backslashes collapse to one, a missing one is added, and trailing NULs are dropped.
    // An empty path stays empty, and a path of backslashes only becomes empty.
    EXPECT_EQ(FolderWithOneBackslash(L"C:\\Temp\\\\"), L"C:\\Temp\\");
    EXPECT_EQ(FolderWithOneBackslash(L"C:\\Temp"), L"C:\\Temp\\");
    EXPECT_EQ(FolderWithOneBackslash(std::wstring(L"C:\\Windows\0\0", 12)), L"C:\\Windows\\");
    EXPECT_EQ(FolderWithOneBackslash(L"C:\\"), L"C:\\");
    EXPECT_EQ(FolderWithOneBackslash(L""), L"");
    EXPECT_EQ(FolderWithOneBackslash(L"\\\\"), L"");
}
