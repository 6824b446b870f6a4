/*
 * Checks the file helpers themselves: a TempDir's folder and its contents vanish at the end of its
 * scope, and the comparisons pass on equal contents, two empty files included, while their
 * messages name the first differing offset or the size mismatch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/File.h"
#include "util/TestFiles.h"

using namespace testutil;
using testing::HasSubstr;

TEST(TestFiles, TempDirGoesWithWhatItHolds) {
    std::wstring path;
    {
        const TempDir dir;
        // The path is copied out so the folder can still be checked after the destructor has run.
        path = dir.path;
        ASSERT_TRUE(WriteBytes(dir / L"a.bin", StepBytes(300)));
        EXPECT_TRUE(FileHolds(dir / L"a.bin", StepBytes(300)));
        EXPECT_TRUE(platform::DirectoryExists(path));
    }
    EXPECT_FALSE(platform::DirectoryExists(path));
}

TEST(TestFiles, ComparisonsSayWhereContentsPart) {
    const TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"a", {1, 2, 3}));
    ASSERT_TRUE(WriteBytes(dir / L"b", {1, 9, 3}));
    ASSERT_TRUE(WriteBytes(dir / L"short", {1, 2}));
    ASSERT_TRUE(WriteBytes(dir / L"empty", {}));

    EXPECT_TRUE(SameFiles(dir / L"a", dir / L"a"));
    const auto differs = SameFiles(dir / L"a", dir / L"b");
    EXPECT_FALSE(differs);
    // Byte 1 holds 2 in a and 9 in b.
    EXPECT_THAT(differs.message(), HasSubstr("offset 1: 2 for 9"));
    const auto shorter = FileHolds(dir / L"short", {1, 2, 3});
    EXPECT_FALSE(shorter);
    EXPECT_THAT(shorter.message(), HasSubstr("2 bytes where 3"));
    EXPECT_TRUE(FileHolds(dir / L"empty", {}));
}
