/*
 * Tests C_WIPE_ENGINE on temporary files. A wipe is opened by path, by a caller's File or native
 * handle, or by drive through a WipeDeviceAccess. Each pass is started with BeginWipePass and
 * driven by WipeStep until IsWipePassDone, and CloseWipe or ResetWipe ends the wipe. After each
 * pass the target is read back through WipeTestAccess and must hold the byte from
 * wipe::FilePatternByte. Failures return -51 and stick until the next open, and StandInDevices
 * maps drive letters to files so that no real volume is touched.
 */
#include <gtest/gtest.h>

#include <map>

#include "WipeTestUtil.h"
#include "engine/WipeCore.h"
#include "engine/WipeEngine.h"

using namespace platform;

namespace {

constexpr std::uint64_t kBuf = wipe::kBufferSize;

// Runs one pass to its end; the engine's result.
int RunPass(C_WIPE_ENGINE& e, int pass) {
    // The guard caps the loop at 100000 steps, so a pass that never finishes fails instead of
    // hanging, and the first nonzero code ends it.
    int rc = e.BeginWipePass(pass);
    for (int guard = 0; rc == 0 && !e.IsWipePassDone() && guard < 100000; ++guard) rc = e.WipeStep();
    return rc;
}

// Volumes that are files: a letter maps to a file in a temp folder.
class StandInDevices final : public WipeDeviceAccess {
  public:
    // C and P are refused as protected drives, and the device test expects "C:" and "p:\" to be
    // rejected.
    std::wstring protectedDrives = L"CP";
    std::map<wchar_t, std::wstring> files;
    // Recording each letter lets the test prove that refused names never reach OpenVolume.
    std::wstring opened;  // the letters asked for, in order

    std::wstring ProtectedDrives() override { return protectedDrives; }
    bool OpenVolume(wchar_t drive, File& out, std::uint64_t& size, std::uint32_t& err) override {
        opened += drive;
        auto it = files.find(drive);
        // An unmapped letter fails with the file-not-found code.
        if (it == files.end()) {
            err = winerr::kFileNotFound;
            return false;
        }
        // The file is opened exclusive and write-through, and its size is read only if the open
        // succeeds.
        return out.Open(it->second, Access::ReadWrite, Disposition::OpenExisting, kShareNone, kFlagWriteThrough,
                        err) &&
               out.Size(size, err);
    }
};

}  // namespace

TEST(WipeEngine, EveryPassLeavesItsPatternOnDisk) {
    TempDir dir;
    // The sizes cover an empty file, a single byte, exactly one buffer and one byte past it, where
    // a short final write is needed.
    constexpr std::uint64_t kSizes[] = {0, 1, kBuf, kBuf + 1};
    for (int passes : {1, 3, 7}) {
        for (std::uint64_t size : kSizes) {
            SCOPED_TRACE(testing::Message() << passes << " passes over " << size << " bytes");
            const std::wstring path = dir / L"victim.bin";
            ASSERT_TRUE(WriteBytes(path, StepBytes(size)));
            C_WIPE_ENGINE e;
            // Rounding is off, so the wipe size and the size on disk stay at the file's own
            // length.
            e.SetExtendToUnit(0);
            ASSERT_EQ(e.OpenWipeFile(path, passes, 4096), 0);
            EXPECT_EQ(e.GetWipeSize(), size);
            int lastPercent = 0;
            for (int pass = 1; pass <= passes; ++pass) {
                ASSERT_EQ(RunPass(e, pass), 0);
                const auto back = ReadAll(*WipeTestAccess::Target(e));
                ASSERT_EQ(back.size(), size);
                EXPECT_TRUE(AllBytes(back, wipe::FilePatternByte(passes, pass))) << "pass " << pass;
                // Percent must never go down between passes.
                EXPECT_GE(e.GetWipePercent(), lastPercent);
                lastPercent = e.GetWipePercent();
            }
            EXPECT_EQ(e.GetWipePercent(), 100);
            // Bytes written add up over passes: for example, 3 passes over 1000 bytes give 3000.
            EXPECT_EQ(e.GetWipeBytesWritten(), static_cast<std::int64_t>(passes * size));
            EXPECT_EQ(e.CloseWipe(), 0);
            EXPECT_EQ(e.GetWipeHandle(), -1);
            std::uint64_t onDisk = 0;
            std::uint32_t err = 0;
            ASSERT_TRUE(FileSize(path, onDisk, err));
            // The wipe neither grows nor truncates the file.
            EXPECT_EQ(onDisk, size);
        }
    }
}

TEST(WipeEngine, ExtendsToTheUnitAndCountsOnlyTheFile) {
    TempDir dir;
    // With rounding on, the wipe size rises to the next multiple of the unit. A unit of 0 or above
    // 64 KiB becomes 65536.
    constexpr struct { std::uint64_t size; std::int64_t unit; std::uint64_t wiped; } kCases[] = {
        {1, 4096, 4096},
        {8192, 4096, 8192},  // already a multiple: not extended
        {1000, 0, 65536},    // no unit given: 64 KiB
        {kBuf + 1, 70000, 3 * 65536},  // a unit above 64 KiB: 64 KiB
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, unit " << c.unit);
        const std::wstring path = dir / L"round.bin";
        ASSERT_TRUE(WriteBytes(path, StepBytes(c.size)));
        C_WIPE_ENGINE e;
        // Extending to the unit is on by default.
        ASSERT_EQ(e.GetExtendToUnit(), 1);
        ASSERT_EQ(e.OpenWipeFile(path, 1, c.unit), 0);
        EXPECT_EQ(e.GetWipeSize(), c.wiped);
        ASSERT_EQ(RunPass(e, 1), 0);
        // The written count covers only the file's bytes, not the slack added by rounding.
        EXPECT_EQ(e.GetWipeBytesWritten(), static_cast<std::int64_t>(c.size));
        const auto back = ReadAll(*WipeTestAccess::Target(e));
        EXPECT_EQ(back.size(), c.wiped);
        EXPECT_TRUE(AllBytes(back, 0x55));
        e.CloseWipe();
    }
}

TEST(WipeEngine, PassCountsOutsideTheRangeAreClamped) {
    TempDir dir;
    const std::wstring path = dir / L"clamp.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(1000)));
    C_WIPE_ENGINE e;
    e.SetExtendToUnit(0);
    // 0 passes: one pass of 0x55.
    ASSERT_EQ(e.OpenWipeFile(path, 0, 0), 0);
    ASSERT_EQ(RunPass(e, 1), 0);
    EXPECT_TRUE(AllBytes(ReadAll(*WipeTestAccess::Target(e)), 0x55));
    EXPECT_EQ(e.GetWipePercent(), 100);
    // 8 passes: seven, the last of 0xAA; progress is measured against seven.
    ASSERT_EQ(e.OpenWipeFile(path, 8, 0), 0);
    for (int pass = 1; pass <= 6; ++pass) ASSERT_EQ(RunPass(e, pass), 0);
    // Six of seven passes is 85.7 percent, which rounds to 86.
    EXPECT_EQ(e.GetWipePercent(), 86);
    ASSERT_EQ(RunPass(e, 7), 0);
    EXPECT_TRUE(AllBytes(ReadAll(*WipeTestAccess::Target(e)), 0xAA));
    EXPECT_EQ(e.GetWipePercent(), 100);
    EXPECT_EQ(e.CloseWipe(), 0);
}

TEST(WipeEngine, CallersHandleIsWipedButNotClosed) {
    TempDir dir;
    const std::wstring path = dir / L"held.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(3000)));
    File held;
    std::uint32_t err = 0;
    ASSERT_TRUE(held.Open(path, Access::ReadWrite, Disposition::OpenExisting, kShareNone, kFlagNone, err));
    C_WIPE_ENGINE e;
    e.SetExtendToUnit(0);

    // OpenWipeHandle borrows the File, so the engine reports its native handle but never owns it.
    ASSERT_EQ(e.OpenWipeHandle(held, 3, 0), 0);
    EXPECT_EQ(e.GetWipeHandle(), held.NativeHandle());
    for (int pass = 1; pass <= 3; ++pass) ASSERT_EQ(RunPass(e, pass), 0);
    EXPECT_EQ(e.CloseWipe(), 0);  // the owner closes, even when CloseWipe is called
    auto back = ReadAll(held);
    EXPECT_EQ(back.size(), 3000u);
    EXPECT_TRUE(AllBytes(back, 0x00));

    // The same through the bare native handle, and a reset lets go of it too.
    ASSERT_EQ(e.OpenWipeHandle(held.NativeHandle(), 2, 0), 0);
    for (int pass = 1; pass <= 2; ++pass) ASSERT_EQ(RunPass(e, pass), 0);
    // ResetWipe drops the borrowed handle without closing it, and the reads that follow still
    // work.
    e.ResetWipe();
    back = ReadAll(held);
    EXPECT_EQ(back.size(), 3000u);
    EXPECT_TRUE(AllBytes(back, 0xFF));
    // Reset restores the default of extending to the unit.
    EXPECT_EQ(e.GetExtendToUnit(), 1);
}

TEST(WipeEngine, FailuresStickUntilTheNextOpen) {
    TempDir dir;
    C_WIPE_ENGINE e;
    // A missing file gives -51 and keeps the system code for GetLastWinError.
    EXPECT_EQ(e.OpenWipeFile(dir / L"missing.bin", 1, 0), -51);
    EXPECT_EQ(e.GetLastWinError(), winerr::kFileNotFound);
    // After a failed open, every later call returns the same -51.
    EXPECT_EQ(e.BeginWipePass(1), -51);
    EXPECT_EQ(e.WipeStep(), -51);
    EXPECT_EQ(e.CloseWipe(), -51);
    File none;
    // A File that was never opened is refused as well.
    EXPECT_EQ(e.OpenWipeHandle(none, 1, 0), -51);

    // A handle that cannot write: the step fails and writes nothing later.
    const std::wstring path = dir / L"readonly-handle.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(5000)));
    File reader;
    std::uint32_t err = 0;
    ASSERT_TRUE(reader.Open(path, Access::Read, Disposition::OpenExisting, kShareRead | kShareWrite, 0, err));
    e.SetExtendToUnit(0);
    // A read-only handle still opens, and the failure only shows at the first write.
    ASSERT_EQ(e.OpenWipeHandle(reader, 1, 0), 0);
    ASSERT_EQ(e.BeginWipePass(1), 0);
    EXPECT_EQ(e.WipeStep(), -51);
    EXPECT_NE(e.GetLastWinError(), 0u);
    // The failed step counts no bytes as written.
    EXPECT_EQ(e.GetWipeBytesWritten(), 0);
    // The failure also blocks later passes.
    EXPECT_EQ(e.BeginWipePass(2), -51);
    EXPECT_EQ(e.WipeStep(), -51);
    reader.Close();
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(ReadWholeFile(path, data, err));
    // The file's bytes were never replaced by the pattern.
    EXPECT_FALSE(AllBytes(data, 0x55));

    // The next open starts clean.
    EXPECT_EQ(e.OpenWipeFile(path, 1, 0), 0);
    EXPECT_EQ(RunPass(e, 1), 0);
    EXPECT_EQ(e.CloseWipe(), 0);
}

TEST(WipeEngine, ReadOnlyFilesAreLeftAlone) {
    TempDir dir;
    const std::wstring path = dir / L"readonly.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(4096)));
    // With the read-only attribute set, the open is refused with access denied and the file is
    // left as it was.
    ASSERT_TRUE(SetReadOnly(path, true));
    C_WIPE_ENGINE e;
    EXPECT_EQ(e.OpenWipeFile(path, 1, 0), -51);
    EXPECT_EQ(e.GetLastWinError(), winerr::kAccessDenied);
    EXPECT_EQ(RunPass(e, 1), -51);
    ASSERT_TRUE(SetReadOnly(path, false));
    std::vector<std::uint8_t> data;
    std::uint32_t err = 0;
    ASSERT_TRUE(ReadWholeFile(path, data, err));
    EXPECT_EQ(data.size(), 4096u);
    EXPECT_FALSE(AllBytes(data, 0x55));
}

TEST(WipeEngine, LinksAreNeverFollowed) {
    TempDir dir;
    const std::wstring target = dir / L"target.bin";
    const std::wstring link = dir / L"link.bin";
    ASSERT_TRUE(WriteBytes(target, StepBytes(5000)));
    // Systems where file links cannot be made skip this test instead of failing it.
    if (!MakeFileLink(link, target)) GTEST_SKIP() << "this system makes no file links";
    C_WIPE_ENGINE e;
    EXPECT_EQ(e.OpenWipeFile(link, 1, 4096), -51);
    EXPECT_NE(e.GetLastWinError(), 0u);
    EXPECT_EQ(RunPass(e, 1), -51);
    e.CloseWipe();
    std::vector<std::uint8_t> data;
    std::uint32_t err = 0;
    ASSERT_TRUE(ReadWholeFile(target, data, err));
    ASSERT_EQ(data.size(), 5000u);
    // StepBytes writes byte i as i * 7 + 3, so matching values show that the link's target was not
    // written.
    EXPECT_EQ(data[0], 3);
    EXPECT_EQ(data[4999], static_cast<std::uint8_t>(4999 * 7 + 3));
}

TEST(WipeEngine, DeviceWipeThroughTheDeviceInterface) {
    TempDir dir;
    StandInDevices devices;
    devices.files[L'T'] = dir / L"volume.img";
    // The extra 512 bytes leave a volume size that is not a whole number of buffers.
    constexpr std::uint64_t kVolume = 3 * kBuf + 512;
    // The engine reaches volumes only through the supplied device access.
    C_WIPE_ENGINE e(devices);

    // The whole volume, no rounding: every byte of the stand-in carries the
    // pass's own pattern after each pass, and the last one stays.
    for (int passes : {1, 2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << passes << " passes");
        ASSERT_TRUE(WriteBytes(devices.files[L'T'], StepBytes(kVolume)));
        // The lowercase "t:" maps to the T entry.
        ASSERT_EQ(e.OpenWipeDevice(L"t:", passes), 0);
        // Device wipes use the volume's exact size, with no rounding.
        EXPECT_EQ(e.GetWipeSize(), kVolume);
        for (int pass = 1; pass <= passes; ++pass) {
            ASSERT_EQ(RunPass(e, pass), 0);
            const auto back = ReadAll(*WipeTestAccess::Target(e));
            ASSERT_EQ(back.size(), kVolume);
            EXPECT_TRUE(AllBytes(back, wipe::FilePatternByte(passes, pass))) << "pass " << pass;
        }
        EXPECT_EQ(e.GetWipePercent(), 100);
        EXPECT_EQ(e.CloseWipe(), 0);
        std::vector<std::uint8_t> data;
        std::uint32_t err = 0;
        ASSERT_TRUE(ReadWholeFile(devices.files[L'T'], data, err));
        EXPECT_EQ(data.size(), kVolume);
        EXPECT_TRUE(AllBytes(data, wipe::FilePatternByte(passes, passes)));
    }

    // The system's, the program's and the data folder's drives are refused
    // before anything is opened; so is a name that is no single drive.
    e.SetDataFolder(L"d:\\Users\\me\\Morvantide");
    devices.opened.clear();
    // The list holds C and p, which are protected, D, the data folder's drive, and names that are
    // not a single drive: a letter without a colon, two letters, a device path, and an empty
    // string.
    for (const wchar_t* name : {L"C:", L"p:\\", L"D:", L"T", L"TT:", L"\\\\.\\T:", L""}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        EXPECT_EQ(e.OpenWipeDevice(name, 1), -51);
        // A refused open leaves the wipe size at 0.
        EXPECT_EQ(e.GetWipeSize(), 0u);
        EXPECT_EQ(RunPass(e, 1), -51);
        e.CloseWipe();
    }
    // Each refusal happened before OpenVolume was called.
    EXPECT_EQ(devices.opened, L"");
    EXPECT_EQ(e.OpenWipeDevice(L"C:", 1), -51);
    EXPECT_EQ(e.GetLastWinError(), winerr::kAccessDenied);

    // A device that will not open is an error, not an empty success.
    EXPECT_EQ(e.OpenWipeDevice(L"Q:", 1), -51);
    EXPECT_EQ(devices.opened, L"Q");
    // With nothing opened the size is 0, and percent of zero bytes reads 100, so callers must
    // check the return code rather than the percent.
    EXPECT_EQ(e.GetWipePercent(), 100);
    EXPECT_EQ(e.WipeStep(), -51);
}
