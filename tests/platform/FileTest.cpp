/*
 * Tests the platform file layer on real files, each test in its own temporary folder: atomic
 * whole-file writes and how they clear stale temporaries, link counts, and the Windows codes that
 * failed opens and queries put in err. It also covers a File handle's read, write, seek, truncate
 * and times.
 */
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
    // Both writes go to the same target; the read back must hold only the second content.
    ASSERT_TRUE(WriteFileAtomic(target, AsBytes("first"), err));
    ASSERT_TRUE(WriteFileAtomic(target, AsBytes("second version"), err));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(target, back, err));
    EXPECT_EQ(back, AsBytes("second version"));
}

// A crash between writing the temporary and renaming it left these behind:
// the next write clears its own, and only those.
TEST(File, AtomicWriteClearsItsOwnStaleTemporariesOnly) {
    TempDir dir;
    const std::wstring target = dir / L"mvt.ini";
    // The rule these cases trace: the target's full name, a dot, one to six digits, then exactly
    // ".tmp". Seven digits, no digits, a letter, an added suffix or another prefix keep the file.
    const struct { const wchar_t* name; bool stale; } kFiles[] = {
        {L"mvt.ini.123456.tmp", true}, {L"mvt.ini.7.tmp", true},     {L"mvt.ini.1234567.tmp", false},
        {L"mvt.ini.tmp", false},       {L"mvt.ini.12a.tmp", false},  {L"mvt.ini.5.tmp.bak", false},
        {L"other.ini.5.tmp", false},   {L"xmvt.ini.5.tmp", false},   {L"mvt.ini.5.txt", false},
    };
    std::uint32_t err = 0;
    for (const auto& f : kFiles) ASSERT_TRUE(WriteFileAtomic(dir / f.name, AsBytes("left"), err));
    ASSERT_TRUE(CreateDirectories(dir / L"mvt.ini.42.tmp", err));  // a folder is never ours
    ASSERT_TRUE(WriteFileAtomic(target, AsBytes("new"), err));
    // On a mismatch, the name's length is printed so the failing case can be told apart.
    for (const auto& f : kFiles) EXPECT_EQ(FileExists(dir / f.name), !f.stale) << std::wstring(f.name).size();
    EXPECT_TRUE(DirectoryExists(dir / L"mvt.ini.42.tmp"));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(target, back, err));
    EXPECT_EQ(back, AsBytes("new"));
}

TEST(File, LinkCountComesFromTheFile) {
    TempDir dir;
    std::uint32_t err = 0, links = 0;
    ASSERT_TRUE(WriteFileAtomic(dir / L"one", AsBytes("x"), err));
    ASSERT_TRUE(FileLinkCount(dir / L"one", links, err));
    EXPECT_EQ(links, 1u);
    // A missing file fails and puts the not-found code in err.
    EXPECT_FALSE(FileLinkCount(dir / L"missing", links, err));
    EXPECT_EQ(err, winerr::kFileNotFound);
}

TEST(File, OpenFailuresCarryWindowsErrors) {
    TempDir dir;
    std::uint32_t err = 0;
    File f;
    EXPECT_FALSE(f.Open(dir / L"missing.txt", Access::Read, Disposition::OpenExisting, kShareRead, 0, err));
    EXPECT_EQ(err, winerr::kFileNotFound);

    ASSERT_TRUE(WriteFileAtomic(dir / L"there.txt", AsBytes("x"), err));
    // CreateNew refuses a file that is already there and reports the exists code.
    EXPECT_FALSE(f.Open(dir / L"there.txt", Access::Write, Disposition::CreateNew, kShareNone, 0, err));
    EXPECT_EQ(err, winerr::kFileExists);

    // A folder is not a file to open for writing.
    ASSERT_TRUE(CreateDirectories(dir / L"sub", err));
    EXPECT_FALSE(f.Open(dir / L"sub", Access::Write, Disposition::OpenExisting, kShareNone, 0, err));
    // Only a nonzero code is required, and the folder stays as it was.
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
    // A non-ASCII name, created new with write-through; the file must not exist yet.
    ASSERT_TRUE(f.Open(name, Access::ReadWrite, Disposition::CreateNew, kShareNone, kFlagWriteThrough, err));
    std::size_t n = 0;
    ASSERT_TRUE(f.Write("0123456789", 10, n, err));
    EXPECT_EQ(n, 10u);
    ASSERT_TRUE(f.Seek(4, err));
    // Truncates at offset 4: "0123456789" becomes "0123", so the size is 4.
    ASSERT_TRUE(f.SetEnd(err));
    std::uint64_t size = 0;
    ASSERT_TRUE(f.Size(size, err));
    EXPECT_EQ(size, 4u);
    ASSERT_TRUE(f.Seek(1, err));
    char buf[8] = {};
    // From offset 1, an 8-byte read gets only the 3 bytes left, so n is 3 and the text is "123".
    ASSERT_TRUE(f.Read(buf, sizeof buf, n, err));
    EXPECT_EQ(std::string(buf, n), "123");

    const std::uint64_t when = 132000000000000000ull;  // 2019
    // The same value for all three times; only lastWrite is read back and compared.
    ASSERT_TRUE(f.SetTimes({when, when, when}, err));
    FileTimes t;
    ASSERT_TRUE(f.GetTimes(t, err));
    EXPECT_EQ(t.lastWrite, when);
    f.Close();
    // Closing the handle leaves the file on disk.
    EXPECT_TRUE(FileExists(name));
}
