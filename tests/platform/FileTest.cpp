#include <gtest/gtest.h>

#include "platform/File.h"
#include "util/TestFiles.h"

using namespace platform;

using testutil::AsBytes;
using testutil::TempDir;

TEST(File, AtomicWriteReplacesTheWholeFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::wstring target = dir / L"mvt.ini";
    std::uint32_t err = 0;
    ASSERT_TRUE(WriteFileAtomic(target, AsBytes("first"), err));
    ASSERT_TRUE(WriteFileAtomic(target, AsBytes("second version"), err));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(target, back, err));
    EXPECT_EQ(back, AsBytes("second version"));
}

TEST(File, OpenFailuresCarryWindowsErrors) {
    TempDir dir;
    std::uint32_t err = 0;
    File f;
    EXPECT_FALSE(f.Open(dir / L"missing.txt", Access::Read, Disposition::OpenExisting, kShareRead, 0, err));
    EXPECT_EQ(err, winerr::kFileNotFound);

    ASSERT_TRUE(WriteFileAtomic(dir / L"there.txt", AsBytes("x"), err));
    EXPECT_FALSE(f.Open(dir / L"there.txt", Access::Write, Disposition::CreateNew, kShareNone, 0, err));
    EXPECT_EQ(err, winerr::kFileExists);

    // A folder is not a file to open for writing.
    ASSERT_TRUE(CreateDirectories(dir / L"sub", err));
    EXPECT_FALSE(f.Open(dir / L"sub", Access::Write, Disposition::OpenExisting, kShareNone, 0, err));
    EXPECT_NE(err, 0u);
    EXPECT_TRUE(DirectoryExists(dir / L"sub"));
    EXPECT_FALSE(FileExists(dir / L"sub"));

    // Queries never create the file they ask about.
    std::uint64_t size = 0;
    EXPECT_FALSE(FileSize(dir / L"ghost.bin", size, err));
    EXPECT_FALSE(FileExists(dir / L"ghost.bin"));
}

TEST(File, ReadWriteSeekTruncateAndTimes) {
    TempDir dir;
    std::uint32_t err = 0;
    File f;
    const std::wstring name = dir / L"d\u00e4ta.bin";
    ASSERT_TRUE(f.Open(name, Access::ReadWrite, Disposition::CreateNew, kShareNone, kFlagWriteThrough, err));
    std::size_t n = 0;
    ASSERT_TRUE(f.Write("0123456789", 10, n, err));
    EXPECT_EQ(n, 10u);
    ASSERT_TRUE(f.Seek(4, err));
    ASSERT_TRUE(f.SetEnd(err));
    std::uint64_t size = 0;
    ASSERT_TRUE(f.Size(size, err));
    EXPECT_EQ(size, 4u);
    ASSERT_TRUE(f.Seek(1, err));
    char buf[8] = {};
    ASSERT_TRUE(f.Read(buf, sizeof buf, n, err));
    EXPECT_EQ(std::string(buf, n), "123");

    const std::uint64_t when = 132000000000000000ull;  // 2019
    ASSERT_TRUE(f.SetTimes({when, when, when}, err));
    FileTimes t;
    ASSERT_TRUE(f.GetTimes(t, err));
    EXPECT_EQ(t.lastWrite, when);
    f.Close();
    EXPECT_TRUE(FileExists(name));
}
