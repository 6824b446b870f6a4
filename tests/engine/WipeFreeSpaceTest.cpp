#include <gtest/gtest.h>

#include "WipeTestUtil.h"
#include "engine/WipeFreeSpace.h"

using namespace platform;

namespace {

// Runs one pass to its end, checking that progress only grows.
int RunPass(C_WIPE_FREESPACE& e, int pass, int& lastPercent) {
    int rc = e.BeginFreeSpacePass(pass);
    for (int guard = 0; rc == 0 && !e.IsFreeSpacePassDone() && guard < 100000; ++guard) {
        rc = e.FreeSpaceWriteStep();
        EXPECT_GE(e.GetFreeSpacePercent(), lastPercent);
        lastPercent = e.GetFreeSpacePercent();
    }
    return rc;
}

int ReserveAll(C_WIPE_FREESPACE& e) {
    int rc = 1;
    for (int guard = 0; rc == 1 && guard < 1000; ++guard) rc = e.ReserveStep();
    return rc;
}

std::uint64_t FreeBytes(const std::wstring& root) {
    std::uint64_t freeBytes = 0, total = 0;
    std::uint32_t err = 0;
    EXPECT_TRUE(VolumeSpace(root, freeBytes, total, err));
    return freeBytes;
}

class WipeFreeSpace : public testing::Test {
  protected:
    void SetUp() override {
        if (vol.root.empty()) GTEST_SKIP() << vol.why;
        before = FreeBytes(vol.root);
        ASSERT_GT(before, 1u << 20);
    }
    // Every fill file gone and the space back, whatever happened.
    void ExpectCleanVolume() {
        EXPECT_TRUE(EntriesStartingWith(vol.root, L"dmy").empty());
        EXPECT_GE(FreeBytes(vol.root) + 65536, before);
    }
    ScratchVolume vol;
    std::uint64_t before = 0;
};

}  // namespace

TEST_F(WipeFreeSpace, FillsTheDriveWipesAndGivesTheSpaceBack) {
    C_WIPE_FREESPACE e;
    ASSERT_EQ(e.StartFreeSpace(vol.root, 3), 0) << e.GetLastWinError();
    ASSERT_EQ(ReserveAll(e), 0);
    // A few MiB free: one fill file takes all of it, and the drive is full.
    EXPECT_EQ(WipeTestAccess::FillFileCount(e), 1u);
    EXPECT_GE(e.GetReservedBytes() + 65536, before);
    EXPECT_EQ(e.ReserveStep(), 0);
    EXPECT_EQ(e.GetFreeSpacePercent(), 0);

    int percent = 0;
    ASSERT_EQ(RunPass(e, 1, percent), 0) << e.GetLastWinError();
    // Full at the peak (Wine reserves sparse files: the first pass fills them).
    EXPECT_LT(FreeBytes(vol.root), 65536u);
    for (int pass = 2; pass <= 3; ++pass) ASSERT_EQ(RunPass(e, pass, percent), 0) << "pass " << pass;
    EXPECT_EQ(e.GetFreeSpacePercent(), 100);
    EXPECT_EQ(e.GetLastWinError(), 0u);
    EXPECT_EQ(e.ReleaseStep(1), 1);
    EXPECT_EQ(e.ReleaseStep(1), 0);
    ExpectCleanVolume();
}

TEST_F(WipeFreeSpace, CancelHalfWayLeavesNoFillFile) {
    {
        C_WIPE_FREESPACE e;
        ASSERT_EQ(e.StartFreeSpace(vol.root, 7), 0);
        ASSERT_EQ(ReserveAll(e), 0);
        ASSERT_EQ(e.BeginFreeSpacePass(1), 0);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(e.FreeSpaceWriteStep(), 0);
        EXPECT_GT(e.GetFreeSpacePercent(), 0);
        EXPECT_LT(e.GetFreeSpacePercent(), 100);
        while (e.ReleaseStep(0) == 1) {}
        ExpectCleanVolume();

        // A run left without its release steps is cleaned up by the next start...
        ASSERT_EQ(e.StartFreeSpace(vol.root, 1), 0);
        ASSERT_EQ(ReserveAll(e), 0);
        ASSERT_EQ(e.StartFreeSpace(vol.root, 1), 0);
        ExpectCleanVolume();
        // ...and by the end of the engine, even with a pass written.
        ASSERT_EQ(ReserveAll(e), 0);
        int percent = 0;
        ASSERT_EQ(RunPass(e, 1, percent), 0);
        EXPECT_LT(FreeBytes(vol.root), 65536u);
    }
    ExpectCleanVolume();
}

TEST_F(WipeFreeSpace, DiskFullBeforeTheReservedEndShrinksTheLastFile) {
    C_WIPE_FREESPACE e;
    ASSERT_EQ(e.StartFreeSpace(vol.root, 3), 0) << e.GetLastWinError();
    ASSERT_EQ(ReserveAll(e), 0);
    const std::uint64_t reserved = e.GetReservedBytes();
    ASSERT_GT(reserved, 0u) << "nothing reserved: is another test filling the drive?";
    // The volume promised 1 MiB more than it holds, as a quota would.
    WipeTestAccess::OverstateLastFile(e, 1 << 20);
    int percent = 0;
    for (int pass = 1; pass <= 3; ++pass) ASSERT_EQ(RunPass(e, pass, percent), 0) << "pass " << pass << ", error " << e.GetLastWinError();
    EXPECT_EQ(e.GetFreeSpacePercent(), 100);
    EXPECT_LE(e.GetReservedBytes(), reserved + 65536);
    EXPECT_GE(e.GetReservedBytes() + 65536, reserved);
    while (e.ReleaseStep(1) == 1) {}
    ExpectCleanVolume();
}

TEST(WipeFreeSpaceStart, BadPathsFail) {
    C_WIPE_FREESPACE e;
    EXPECT_EQ(e.StartFreeSpace(L"", 1), -51);
    EXPECT_EQ(e.ReserveStep(), -51);
    EXPECT_EQ(e.StartFreeSpace(std::wstring(300, L'a'), 1), -51);
    EXPECT_EQ(e.GetFreeSpacePercent(), 100);  // nothing reserved
    EXPECT_EQ(e.ReleaseStep(1), 0);
}
