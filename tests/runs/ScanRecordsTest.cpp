/*
 * Tests the three record containers on their own: the objects named in the parameters, the drives,
 * and the files. An empty or reset container still holds one blank entry at index 0, with both
 * bounds 0 and a count of 0. The setters keep running counts such as errors and the count to
 * decrypt. Paths are cut to 260 characters while their full length is kept. Indexes outside the
 * bounds read blank and write nothing, and new entries start with fixed defaults.
 */
#include <gtest/gtest.h>

#include "runs/ScanRecords.h"

TEST(ScanRecords, EmptyContainersHoldOneBlankEntry) {
    cMvtScanObjectData objects;
    // Dimensioned to entries 0..2 with a count of 3 and given an error, so that RESET has
    // something to clear.
    objects.DIMOBJECTS(0, 2, 3);
    objects.SETOBJECT(1, L"C:\\a", 1, -1, 0, -5);
    // RESET drops the count, the error count and the parameters, and shrinks the bounds to 0..0
    // with entry 0 blank.
    objects.RESET();
    EXPECT_EQ(objects.P_COUNT(), 0);
    EXPECT_EQ(objects.P_ERRORCOUNT(), 0);
    EXPECT_EQ(objects.P_LBOUND(), 0);
    EXPECT_EQ(objects.P_UBOUND(), 0);
    EXPECT_EQ(objects.GETPATH(0), L"");
    EXPECT_EQ(objects.GETTYPE(0), 0);
    EXPECT_EQ(objects.GETERROR(0), 0);
    EXPECT_EQ(objects.P_PARAMETERS(), L"");

    cMvtScanDriveData drives;
    EXPECT_EQ(drives.P_COUNT(), 0);
    EXPECT_EQ(drives.P_UBOUND(), 0);
    EXPECT_EQ(drives.GETROOT(0), L"");

    cMvtScanObjectsData files;
    files.DIMFILES(0, 1, 2, 100, 1, 50);
    // After RESET the byte totals and error bytes are 0 as well, whatever DIMFILES set.
    files.RESET();
    EXPECT_EQ(files.P_COUNT(), 0);
    EXPECT_EQ(files.P_TOTALBYTES(), 0);
    EXPECT_EQ(files.P_ERRORCOUNT(), 0);
    EXPECT_EQ(files.P_ERRORBYTES(), 0);
    EXPECT_EQ(files.P_LBOUND(), 0);
    EXPECT_EQ(files.P_UBOUND(), 0);
    EXPECT_EQ(files.GETKIND(0), 0);
}

TEST(ScanRecords, ObjectsKeepCutPathsFullLengthsAndRefusals) {
    cMvtScanObjectData d;
    SCAN_INFO_BLOCK info;
    info.countPlain = 2;
    info.mode = 1;
    // countPlain 2 comes back as P_COUNTDECRYPT 2, mode as P_MODE, and the parameter text
    // unchanged.
    d.SETSCANINFO(info, L"\"C:\\x\" /V");
    d.DIMOBJECTS(0, 2, 3);
    // 3 + 297 = 300 characters: GETPATH gives the first 260, GETPATHLEN the full 300.
    const std::wstring longPath = L"C:\\" + std::wstring(297, L'p');
    d.SETOBJECT(0, longPath, 1, -1, 0, 0);
    d.SETOBJECT(1, L"C:\\b", 1, 0, 0, -5);
    d.SETOBJECT(2, L"C:\\c", 2, 0, 0, 0);
    EXPECT_EQ(d.GETPATH(0), longPath.substr(0, 260));
    EXPECT_EQ(d.GETPATHLEN(0), 300);
    // Only entry 1, with -5, counts as an error; entries 0 and 2 have code 0.
    EXPECT_EQ(d.P_ERRORCOUNT(), 1);
    EXPECT_EQ(d.P_COUNT(), 3);
    EXPECT_EQ(d.P_UBOUND(), 2);
    EXPECT_EQ(d.P_COUNTDECRYPT(), 2);
    EXPECT_EQ(d.P_MODE(), 1);
    EXPECT_EQ(d.P_PARAMETERS(), L"\"C:\\x\" /V");
    for (std::int32_t i = 0; i < 3; ++i) {
        // Every entry starts with note and message ids of -1, style 0 and no extra text.
        EXPECT_EQ(d.GETMSGNOTEID(i), -1);
        EXPECT_EQ(d.GETMSGID(i), -1);
        EXPECT_EQ(d.GETMSGSTYLE(i), 0);
        EXPECT_EQ(d.GETMSGEXTRA(i), L"");
    }
    // The 13-character value holds a NUL after "Drive E:", and the stored extra ends there.
    d.SETMSGEXTRA(1, std::wstring(L"Drive E:\0tail", 13));
    EXPECT_EQ(d.GETMSGEXTRA(1), L"Drive E:");

    // A count of 0 keeps the array and only sets the count.
    d.DIMOBJECTS(0, -1, 0);
    EXPECT_EQ(d.P_COUNT(), 0);
    EXPECT_EQ(d.P_UBOUND(), 2);
    EXPECT_EQ(d.GETPATH(2), L"C:\\c");
}

// Bounds are 0..0, so index 5 and index -1 are ignored on write; reads give "" or 0, not the -1
// default of a real entry.
TEST(ScanRecords, IndexesOutsideTheBoundsReadBlankAndWriteNothing) {
    cMvtScanObjectData d;
    d.DIMOBJECTS(0, 0, 1);
    d.SETOBJECT(5, L"C:\\x", 1, 1, 0, -2);
    d.SETMSGID(-1, 7);
    EXPECT_EQ(d.P_ERRORCOUNT(), 0);
    EXPECT_EQ(d.GETPATH(5), L"");
    EXPECT_EQ(d.GETMSGID(-1), 0);
    cMvtScanObjectsData f;
    // f was never dimensioned, so index 3 is outside it as well.
    f.SETERROR(3, -1);
    EXPECT_EQ(f.GETERROR(3), 0);
}

TEST(ScanRecords, DrivesAndFilesStartWithTheirDefaults) {
    cMvtScanDriveData d;
    d.DIMDRIVES(0, 1, 2);
    d.SETDRIVE(0, L"E:", L"FAT32", 2, 512, 0, 0);
    d.SETDRIVE(1, L"S:", L"", 0, 0, 0, -2);
    // GETROOTPATH is the root given to SETDRIVE with a backslash added.
    EXPECT_EQ(d.GETROOTPATH(0), L"E:\\");
    EXPECT_EQ(d.GETFREEBYTES(0), 0);
    EXPECT_EQ(d.GETFILECOUNT(0), 0);
    EXPECT_EQ(d.GETMSGID(0), -1);
    EXPECT_EQ(d.GETMSGNOTEID(1), -1);
    // Only S:, set with -2, counts as a drive error.
    EXPECT_EQ(d.P_ERRORCOUNT(), 1);
    // 5,000,000,000 is beyond 32 bits and comes back whole.
    d.SETFREEBYTES(0, 5'000'000'000LL);
    d.SETFILECOUNT(0, 12);
    EXPECT_EQ(d.GETFREEBYTES(0), 5'000'000'000LL);
    EXPECT_EQ(d.GETFILECOUNT(0), 12);

    cMvtScanObjectsData f;
    f.DIMFILES(0, 0, 1, 70, 0, 0);
    // SETFILE rewrites the whole entry, so a message id set before it does not survive.
    f.SETMSGID(0, 9);
    f.SETFILE(0, L"C:\\a\\b.txt", 70, 1, 0x20, 3, -5);
    EXPECT_EQ(f.GETPATH(0), L"C:\\a\\b.txt");
    EXPECT_EQ(f.GETSIZE(0), 70);
    EXPECT_EQ(f.GETATTRIBUTES(0), 0x20u);
    EXPECT_EQ(f.GETOBJECTINDEX(0), 3);
    EXPECT_EQ(f.GETERROR(0), -5);
    EXPECT_EQ(f.GETPROCESSED(0), 0);
    EXPECT_EQ(f.GETMSGID(0), 0);  // refilled blank
    EXPECT_EQ(f.P_TOTALBYTES(), 70);
}
