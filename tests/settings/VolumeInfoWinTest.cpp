/*
 * Tests cVolumeInfo on the system drive, on a path that matches no volume, and on Wine drive
 * letters mapped to temporary folders. The second test replaces the shell's format dialog with a
 * lambda that counts its calls and cancels. This lets FormatDrive's choice between offering and
 * refusing be observed without formatting anything.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "WindowsInfoTestUtil.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileInfo.h"
#include "settings/VolumeInfo.h"

using namespace witest;

TEST(VolumeInfo, QueryOfTheSystemDriveAndOfNoDrive) {
    cVolumeInfo vi;
    ASSERT_EQ(vi.QueryVolume(L"c:\\windows\\system32"), 0);
    EXPECT_EQ(vi.VolumeRoot(), L"C:\\");
    EXPECT_FALSE(vi.FileSystemName().empty());
    // The file system name is reported in upper case.
    EXPECT_EQ(vi.FileSystemName(), UpperPath(vi.FileSystemName()));
    EXPECT_GT(vi.ClusterSize(), 0u);
    EXPECT_GT(vi.TotalBytes(), 0u);
    EXPECT_LE(vi.FreeBytes(), vi.TotalBytes());

    // A failed query leaves nothing of the last one behind.
    EXPECT_EQ(vi.QueryVolume(L"\\\\nosuchserver\\share\\dir"), -1);
    EXPECT_EQ(vi.VolumeRoot(), L"");
    EXPECT_EQ(vi.FileSystemName(), L"");
    EXPECT_EQ(vi.ClusterSize(), 0u);
    EXPECT_EQ(vi.TotalBytes(), 0u);
    // A bare one-character relative name fails too.
    EXPECT_EQ(vi.QueryVolume(L"x"), -1);
}

TEST(VolumeInfo, RemovableAndCdDrivesOfWine) {
    TempDir stick, disc;
    ASSERT_TRUE(WriteBytes(stick / L"file.bin", testutil::Bytes(4096, 'x')));
    WineDrive removable(stick.path, DRIVE_REMOVABLE);
    ASSERT_TRUE(removable.Ok());
    EXPECT_EQ(GetDriveTypeW(removable.Root().c_str()), static_cast<UINT>(DRIVE_REMOVABLE));
    // A drive letter plus colon, without a backslash, counts as a drive root.
    EXPECT_TRUE(cFileInfo().IsDriveRoot(std::wstring(1, removable.Letter()) + L":"));

    cVolumeInfo vi;
    ASSERT_EQ(vi.QueryVolume(removable.Root() + L"file.bin"), 0);
    EXPECT_EQ(vi.VolumeRoot(), removable.Root());
    EXPECT_GT(vi.TotalBytes(), 0u);
    EXPECT_GT(vi.FreeBytes(), 0u);

    // The format dialog is offered for the removable drive but not for a CD;
    // the dialog itself is ours, so nothing is ever formatted.
    WineDrive cd(disc.path, DRIVE_CDROM);
    ASSERT_TRUE(cd.Ok());
    EXPECT_EQ(GetDriveTypeW(cd.Root().c_str()), static_cast<UINT>(DRIVE_CDROM));
    int calls = 0;
    UINT drive = 99;
    FormatDriveSeam seam;
    // Records the zero-based drive number the dialog receives and answers as if the user
    // cancelled.
    seam.formatDialog = [&](HWND, UINT d, UINT, UINT) -> DWORD {
        ++calls;
        drive = d;
        return SHFMT_CANCEL;
    };
    EXPECT_EQ(FormatDrive(nullptr, removable.Letter(), 0, false, &seam).Is(), platform::Ending::Cancelled);
    // The drive number is the letter minus 'A', so for example 'Y' gives 24.
    EXPECT_EQ(drive, static_cast<UINT>(removable.Letter() - L'A'));
    // The CD is refused before the dialog is shown, so calls stays at 1.
    EXPECT_EQ(FormatDrive(nullptr, cd.Letter(), 0, false, &seam).Is(), platform::Ending::Refused);
    EXPECT_EQ(calls, 1);
}
