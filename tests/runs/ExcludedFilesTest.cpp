#include <gtest/gtest.h>

#include "runs/ExcludedFiles.h"

TEST(ExcludedFiles, MatchesFilesWholeAndFoldersAsPrefixes) {
    cMvtExcludedFiles ex;
    ex.ADDEXCLUDED(L"C:\\DATA\\", 2);
    ex.ADDEXCLUDED(L"C:\\WIN", 2);
    ex.ADDEXCLUDED(L"E:\\STARTER.EXE", 1);
    ex.ADDEXCLUDED(L"E:\\X", 1);
    ex.ADDEXCLUDED(L"F:\\ODD\\", 7);  // stored, never matches
    EXPECT_EQ(ex.P_COUNT(), 5);

    const struct {
        const wchar_t* path;
        std::int32_t type;  // 0: ISINEXCLUDEDFOLDER, else ISEXCLUDED with this type
        std::int32_t want;
    } cases[] = {
        {L"c:\\data", 0, 1},
        {L"C:\\Data\\Sub\\\\", 0, 1},
        {L"c:\\data\\a.txt", 1, 1},
        {L"C:\\DATA2", 2, 0},
        {L"C:\\DATA", 2, 1},
        {L"C:\\data\\sub", 2, 1},
        {L"C:\\WINDOWS", 2, 1},  // an entry without "\" also takes its siblings
        {L"e:\\Starter.exe", 1, 1},
        {L"E:\\Starter.exe.bak", 1, 0},
        {L"E:\\", 0, 0},
        {L"E:\\X", 2, 0},  // a file entry never excludes a folder
        {L"E:\\X", 1, 1},
        {L"F:\\ODD\\a", 1, 0},
        {L"F:\\ODD", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + wcslen(c.path)) << " type " << c.type);
        EXPECT_EQ(c.type == 0 ? ex.ISINEXCLUDEDFOLDER(c.path) : ex.ISEXCLUDED(c.path, c.type), c.want);
    }
}

TEST(ExcludedFiles, AnEmptyListOrAnEmptyEntryExcludesNothing) {
    cMvtExcludedFiles ex;
    EXPECT_EQ(ex.P_UBOUND(), -1);
    EXPECT_EQ(ex.ISEXCLUDED(L"C:\\a.txt", 1), 0);
    EXPECT_EQ(ex.ISINEXCLUDEDFOLDER(L"C:\\"), 0);
    // An unknown folder (an empty environment value at start-up) must not
    // become a prefix of every path.
    ex.ADDEXCLUDED(L"", 2);
    ex.ADDEXCLUDED(L"", 1);
    EXPECT_EQ(ex.ISEXCLUDED(L"C:\\a.txt", 1), 0);
    EXPECT_EQ(ex.ISEXCLUDED(L"C:", 3), 0);
    EXPECT_EQ(ex.ISINEXCLUDEDFOLDER(L"C:\\Users"), 0);
    ex.ADDEXCLUDED(L"C:\\DATA\\", 2);
    EXPECT_EQ(ex.ISEXCLUDED(L"C:\\Data\\x", 1), 1);
    ex.CLEAR();
    EXPECT_EQ(ex.P_COUNT(), 0);
    EXPECT_EQ(ex.ISEXCLUDED(L"C:\\Data\\x", 1), 0);
}
