// The copy thread on real files: copies land whole with their times and
// without the read-only mark, an existing target is never touched, a cancel
// or a failed verification leaves nothing half-made behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <string>
#include <vector>

#include "app/CopyFiles.h"
#include "platform/File.h"
#include "SaveFilesTestUtil.h"
#include "tests/util/TestFiles.h"

using namespace testutil;
using savetest::LastWrite;

namespace {

// The caller's five arrays, as the backup dialog keeps them.
struct Job {
    std::vector<std::wstring> source, target;
    std::vector<std::int64_t> bytes;
    std::vector<std::int32_t> error, verified;
    cCopyFilesData data;
    cCopyFilesMain copy;

    void Add(const std::wstring& from, const std::wstring& to) {
        source.push_back(from);
        target.push_back(to);
        bytes.push_back(0);
        error.push_back(-1);  // the copy must write every entry it reaches
        verified.push_back(-1);
    }
    void Run() {
        data.DIMAT(source.data(), target.data(), bytes.data(), error.data(), verified.data(), 0,
                   static_cast<std::int32_t>(source.size()) - 1);
        copy.P_DATA(&data);
        copy.Run();
    }
};

std::vector<std::wstring> Names(const std::wstring& folder) {
    return platform::FileNamesStartingWith(folder, L"");
}

bool Exists(const std::wstring& path) { return platform::FileExists(path); }

TEST(CopyFiles, CopiesVerifiedIntoNewFoldersWithTimesAndWritable) {
    TempDir dir;
    const Bytes big = PatternBytes(3 * cCopyFilesMain::kBlockSize + 1, 7);  // several blocks and an odd tail
    ASSERT_TRUE(WriteBytes(dir / L"big.bin", big));
    ASSERT_TRUE(WriteBytes(dir / L"empty.txt", {}));
    ASSERT_TRUE(WriteBytes(dir / L"locked.ini", AsBytes("a=1\r\n")));
    const std::uint64_t stamp = savetest::kOldStamp;
    ASSERT_TRUE(savetest::SetLastWrite(dir / L"big.bin", stamp));
#ifdef _WIN32
    // Windows keeps a creation time of its own (POSIX has none to set; Wine
    // shows one it cannot change, made from the file's other times).
    ASSERT_TRUE(savetest::SetCreation(dir / L"big.bin", stamp - 864000000000ull));  // ten days before
    const std::uint64_t born = savetest::Creation(dir / L"big.bin");
    ASSERT_NE(born, 0u);
#endif
#ifdef _WIN32
    ASSERT_EQ(_wchmod((dir / L"locked.ini").c_str(), 0444), 0);  // the read-only attribute
#else
    ASSERT_EQ(::chmod(platform::ToNativePath(dir / L"locked.ini").c_str(), 0444), 0);
#endif
    ASSERT_TRUE(platform::HasReadOnlyAttribute(dir / L"locked.ini"));

    const std::wstring out = dir / L"backup\\2026\\x";
    Job job;
    job.Add(dir / L"big.bin", out + L"\\big.bin");
    job.Add(dir / L"empty.txt", out + L"\\empty.txt");
    job.Add(dir / L"locked.ini", out + L"\\locked.ini");
    job.Run();

    EXPECT_EQ(job.error, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(job.verified, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(job.copy.P_STATUS_COUNT(), 3);
    EXPECT_EQ(job.copy.P_STATUS_INDEX(), 2);
    // Half during the copy, half during the verification, the odd bytes at the end.
    EXPECT_EQ(job.copy.P_STATUS_BYTES(), static_cast<std::int64_t>(big.size() + 5));
    EXPECT_TRUE(FileHolds(out + L"\\big.bin", big));
    EXPECT_TRUE(FileHolds(out + L"\\empty.txt", {}));
    EXPECT_TRUE(SameFiles(out + L"\\locked.ini", dir / L"locked.ini"));
    EXPECT_EQ(LastWrite(out + L"\\big.bin"), stamp);
#ifdef _WIN32
    EXPECT_EQ(savetest::Creation(out + L"\\big.bin"), born);
#endif
    EXPECT_FALSE(platform::HasReadOnlyAttribute(out + L"\\locked.ini"));
    // Nothing but the copies: no temporary stays beside them.
    EXPECT_EQ(Names(out).size(), 3u);
#ifdef _WIN32
    _wchmod((dir / L"locked.ini").c_str(), 0666);
#else
    ::chmod(platform::ToNativePath(dir / L"locked.ini").c_str(), 0644);
#endif
}

TEST(CopyFiles, AnExistingTargetFailsWithoutForceAndIsReplacedWithIt) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir / L"new.dat", AsBytes("new content")));
        ASSERT_TRUE(WriteBytes(dir / L"old.dat", AsBytes("old")));
        ASSERT_TRUE(WriteBytes(dir / L"other.dat", AsBytes("other")));
        Job job;
        job.Add(dir / L"new.dat", dir / L"old.dat");
        job.Add(dir / L"other.dat", dir / L"copy.dat");  // each file fails or succeeds on its own
        job.copy.P_FORCE(force ? 1 : 0);
        job.Run();
        EXPECT_EQ(job.error[0], force ? 0 : 80);
        EXPECT_TRUE(FileHolds(dir / L"old.dat", AsBytes(force ? "new content" : "old")));
        EXPECT_EQ(job.error[1], 0);
        EXPECT_TRUE(FileHolds(dir / L"copy.dat", AsBytes("other")));
        EXPECT_EQ(job.copy.P_STATUS_COUNT(), force ? 2 : 1);
        EXPECT_EQ(Names(dir.path).size(), 4u);
    }
}

TEST(CopyFiles, AMissingSourceReportsItsErrorAndCreatesNothing) {
    TempDir dir;
    Job job;
    job.Add(dir / L"gone.dat", dir / L"out\\gone.dat");
    job.Run();
    EXPECT_EQ(job.error[0], 2);
    EXPECT_EQ(job.copy.P_STATUS_COUNT(), 0);
    EXPECT_TRUE(Names(dir / L"out").empty());
}

TEST(CopyFiles, ACancelHalfWayLeavesNoPartOfTheFileAndStops) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"big.bin", PatternBytes(8 * cCopyFilesMain::kBlockSize, 3)));
    ASSERT_TRUE(WriteBytes(dir / L"next.bin", AsBytes("next")));
    Job job;
    job.Add(dir / L"big.bin", dir / L"out\\big.bin");
    job.Add(dir / L"next.bin", dir / L"out\\next.bin");
    job.copy.SetTestHooks({[&](std::uint64_t copied) {
                               if (copied >= 2 * cCopyFilesMain::kBlockSize) job.copy.P_CANCEL(1);
                           },
                           {}});
    job.Run();
    EXPECT_EQ(job.error[0], 0);
    EXPECT_EQ(job.error[1], -1);  // never reached
    EXPECT_EQ(job.copy.P_STATUS_COUNT(), 0);
    EXPECT_TRUE(Names(dir / L"out").empty());
}

// A cancel that comes with the last block written, or while the copy is
// verified, leaves a whole copy that nobody checked: it must not get the
// target's name, where it would pass for a verified backup.
TEST(CopyFiles, ACancelBeforeOrDuringTheVerificationLeavesNoUnverifiedCopy) {
    const std::uint64_t size = 3 * cCopyFilesMain::kBlockSize;
    for (const bool duringVerify : {false, true}) {
        SCOPED_TRACE(duringVerify ? "cancel as the verification starts" : "cancel with the last block");
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir / L"a.bin", PatternBytes(size, 5)));
        Job job;
        job.Add(dir / L"a.bin", dir / L"out\\a.bin");
        cCopyFilesMain::TestHooks hooks;
        if (duringVerify)
            hooks.beforeVerify = [&](const std::wstring&) { job.copy.P_CANCEL(1); };
        else
            hooks.afterBlock = [&](std::uint64_t copied) {
                if (copied == size) job.copy.P_CANCEL(1);
            };
        job.copy.SetTestHooks(hooks);
        job.Run();
        EXPECT_NE(job.verified[0], 1);
        EXPECT_EQ(job.copy.P_STATUS_COUNT(), 0);
        EXPECT_FALSE(Exists(dir / L"out\\a.bin"));
        EXPECT_TRUE(Names(dir / L"out").empty());
    }
}

TEST(CopyFiles, ACopyThatDiffersFromItsSourceIsReportedAndRemoved) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"a.bin", PatternBytes(100000, 9)));
    ASSERT_TRUE(WriteBytes(dir / L"b.bin", PatternBytes(10, 4)));
    Job job;
    job.Add(dir / L"a.bin", dir / L"out\\a.bin");
    job.Add(dir / L"b.bin", dir / L"out\\b.bin");
    bool changed = false;
    job.copy.SetTestHooks({{}, [&](const std::wstring& copy) {
                               if (changed) return;
                               changed = true;
                               Bytes b = ReadBytes(copy);
                               b[77777] ^= 1;
                               WriteBytes(copy, b);
                           }});
    job.Run();
    EXPECT_EQ(job.error, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(job.verified, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(job.copy.P_STATUS_COUNT(), 1);
    EXPECT_FALSE(Exists(dir / L"out\\a.bin"));
    EXPECT_TRUE(SameFiles(dir / L"out\\b.bin", dir / L"b.bin"));
    EXPECT_EQ(Names(dir / L"out").size(), 1u);
}

TEST(CopyFiles, WithoutVerificationTheBytesCountOnceAndNothingIsVerified) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"a.bin", PatternBytes(70001, 1)));
    Job job;
    job.Add(dir / L"a.bin", dir / L"a.copy");
    job.copy.P_VERIFY(0);
    job.Run();
    EXPECT_EQ(job.error[0], 0);
    EXPECT_EQ(job.verified[0], -1);
    EXPECT_EQ(job.copy.P_STATUS_BYTES(), 70001);
    EXPECT_EQ(job.copy.P_STATUS_COUNT(), 1);
    EXPECT_TRUE(SameFiles(dir / L"a.copy", dir / L"a.bin"));
}

}  // namespace
