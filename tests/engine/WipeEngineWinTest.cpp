/*
 * Windows-only wipe tests that check sharing and protected drives with real system calls. A file
 * held by another handle fails with a sharing violation, and while the engine holds a file no
 * other handle can open it. A native handle stays open for its owner after CloseWipe. Drives
 * refused by SystemWipeDevices are rejected before RecordingDevices sees an open, so no real
 * volume is touched.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "WipeTestUtil.h"
#include "engine/WipeEngine.h"

using namespace platform;

namespace {

int RunPass(C_WIPE_ENGINE& e, int pass) {
    int rc = e.BeginWipePass(pass);
    for (int guard = 0; rc == 0 && !e.IsWipePassDone() && guard < 100000; ++guard) rc = e.WipeStep();
    return rc;
}

// The system's own refusal list, with every open recorded and refused: the
// real volumes are never touched here.
class RecordingDevices final : public WipeDeviceAccess {
  public:
    std::wstring opened;
    // The real protected list is used, but OpenVolume is replaced with a recorder that always
    // fails.
    std::wstring ProtectedDrives() override { return SystemWipeDevices().ProtectedDrives(); }
    bool OpenVolume(wchar_t drive, File&, std::uint64_t&, std::uint32_t& err) override {
        opened += drive;
        err = winerr::kFileNotFound;
        return false;
    }
};

// Upper-cases a lowercase first character and returns any other character unchanged.
wchar_t DriveOf(const wchar_t* path) { return (path[0] >= L'a' && path[0] <= L'z') ? path[0] - L'a' + L'A' : path[0]; }

}  // namespace

TEST(WipeEngineWin, LockedFilesGiveTheirCode) {
    TempDir dir;
    const std::wstring path = dir / L"guarded.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(4096)));
    C_WIPE_ENGINE e;

    // The other handle shares reading only, so the engine's open for writing conflicts with it.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(e.OpenWipeFile(path, 1, 0), -51);
    EXPECT_EQ(e.GetLastWinError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    CloseHandle(other);

    // While the engine holds the file, nobody else opens it.
    ASSERT_EQ(e.OpenWipeFile(path, 1, 0), 0);
    // Even a handle that allows read and write sharing is refused, because the engine opened the
    // file without sharing.
    HANDLE during = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(during, INVALID_HANDLE_VALUE);
    if (during != INVALID_HANDLE_VALUE) CloseHandle(during);
    EXPECT_EQ(RunPass(e, 1), 0);
    EXPECT_EQ(e.CloseWipe(), 0);
}

TEST(WipeEngineWin, NativeHandleStaysOpenForItsOwner) {
    TempDir dir;
    const std::wstring path = dir / L"source.bin";
    ASSERT_TRUE(WriteBytes(path, StepBytes(10000)));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    C_WIPE_ENGINE e;
    ASSERT_EQ(e.OpenWipeHandle(reinterpret_cast<std::intptr_t>(h), 1, 4096), 0);
    // 10000 bytes rounded up to the 4096-byte unit give 3 * 4096 = 12288.
    EXPECT_EQ(e.GetWipeSize(), 12288u);  // the last cluster's slack too
    ASSERT_EQ(RunPass(e, 1), 0);
    EXPECT_EQ(e.GetWipeBytesWritten(), 10000);
    EXPECT_EQ(e.CloseWipe(), 0);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));  // still the owner's
    // The on-disk file has grown to the rounded size.
    EXPECT_EQ(size.QuadPart, 12288);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(WipeEngineWin, SystemProgramAndDataDrivesAreRefused) {
    wchar_t windows[MAX_PATH], program[MAX_PATH];
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    const std::wstring refused = SystemWipeDevices().ProtectedDrives();
    EXPECT_NE(refused.find(DriveOf(windows)), std::wstring::npos);
    EXPECT_NE(refused.find(DriveOf(program)), std::wstring::npos);

    RecordingDevices devices;
    C_WIPE_ENGINE e(devices);
    // A data folder on a drive of its own: pick a letter neither of the others uses.
    wchar_t data = L'D';
    while (refused.find(data) != std::wstring::npos) ++data;
    e.SetDataFolder(std::wstring(1, data) + L":\\Users\\me\\AppData\\Morvantide");
    for (wchar_t d : {DriveOf(windows), DriveOf(program), data}) {
        // The lowercase letter is tried as well, with a trailing backslash.
        const std::wstring lower(1, static_cast<wchar_t>(d - L'A' + L'a'));
        for (const std::wstring& name : {std::wstring(1, d) + L":", lower + L":\\"}) {
            EXPECT_EQ(e.OpenWipeDevice(name, 3), -51);
            EXPECT_EQ(e.GetLastWinError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(RunPass(e, 1), -51);
            e.CloseWipe();
        }
    }
    EXPECT_EQ(devices.opened, L"");
}

TEST(WipeEngineWin, SystemVolumesRefuseWithoutADevice) {
    // A letter that names no drive: the system's device access fails and
    // the wipe reports it.
    wchar_t letter = L'Z';
    while (letter > L'D' && (GetLogicalDrives() & (1u << (letter - L'A')))) --letter;
    ASSERT_GT(letter, L'D');
    C_WIPE_ENGINE e;
    EXPECT_EQ(e.OpenWipeDevice(std::wstring(1, letter) + L":", 1), -51);
    EXPECT_NE(e.GetLastWinError(), 0u);
    // After the failed open, WipeStep keeps returning -51.
    EXPECT_EQ(e.WipeStep(), -51);
}
