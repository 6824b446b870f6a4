/*
 * Runs the parameter scanner (cMvtScanParams) on real folder trees under Windows and checks the
 * code and type it records for each object named on its command line. The Scan helper points the
 * scanner at its own records, passes the parameter text, the program's drive, C: as the Windows
 * drive, the upper-cased data folder and the drive-check flag, then runs ThreadBody on a worker
 * while this thread pumps messages. Each test reads the results back from the objects and drives
 * records. The tests cover the order of the refusal codes, spellings that must still be caught as
 * the data or excluded folder, favourites with a .mvt counterpart, and removable and CD drives.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ScanWinTestUtil.h"
#include "engine/ScEngineConst.h"
#include "runs/ExcludedFiles.h"
#include "runs/ScanParams.h"
#include "runs/ScanText.h"
#include "settings/FileInfo.h"
#include "settings/IniFav.h"
#include "util/TestStrings.h"

using namespace scanwin;

namespace {

using testutil::Narrow;

// Holds every record the scanner writes into; these fields outlive the scanner made in Run, so a
// test reads them after the run.
struct Scan {
    cFileInfo fileInfo;
    cMvtExcludedFiles ex;
    C_MVT_INI_FAV fav;
    C_MVT_SC_ENGINE_CONST engineConst;
    cMvtScanObjectData objects;
    cMvtScanDriveData drives;

    // winDriveCheck goes in as 1 or 0 and dataDir is upper-cased first; the Windows drive is
    // always C: and the program's drive defaults to E:.
    void Run(const std::wstring& text, const std::wstring& dataDir, bool winDriveCheck = false,
             const std::wstring& exeDrive = L"E:") {
        // The scanner is local, but it only gets pointers to this Scan's fields, so its results
        // stay here when it goes.
        cMvtScanParams s;
        s.P_OMVTCONST(&engineConst);
        s.P_OFAV(&fav);
        s.P_OEX(&ex);
        s.P_OFILEINFO(&fileInfo);
        s.P_OOBJECTDATA(&objects);
        s.P_ODRIVEDATA(&drives);
        s.P_PARAMETERS(text);
        s.P_MVTEXEDRIVE(exeDrive);
        s.P_WINDRIVE(L"C:");
        s.P_DATDIR(UpperPath(dataDir));
        s.P_WINDRIVECHECK(winDriveCheck ? 1 : 0);
        // RunAndPump returns only after the worker ends, so capturing s by reference holds; a
        // worker that does not reach its end is added as a test failure.
        RunAndPump([&] { s.ThreadBody(); });
    }
};

// Each item is put in double quotes and followed by a space, e.g. {a, b} gives "a" "b" with a
// trailing space; the tests expect one object per quoted item.
std::wstring Quoted(const std::vector<std::wstring>& items) {
    std::wstring t;
    for (const auto& i : items) t += L"\"" + i + L"\" ";
    return t;
}

}  // namespace

// One parameter string names every case; the scanner keeps their order, so object i is checked
// against case i. Type is 0 for the too-long and missing paths, 1 for files, 2 for folders and 3
// for the drive.
TEST(ScanParamsWin, RefusalCodesInTheirOrderOnARealTree) {
    TempTree t;
    MakeDir(t / L"data");
    MakeFile(t / L"data\\mvt.phr", 10);
    MakeDir(t / L"excl");
    MakeFile(t / L"excl\\f.txt", 10);
    MakeFile(t / L"sys.txt", 10, FILE_ATTRIBUTE_SYSTEM);
    MakeFile(t / L"hidden.txt", 10, FILE_ATTRIBUTE_HIDDEN);
    // A hidden folder is expected to pass with code 0, while the hidden file is refused with -7.
    MakeDir(t / L"hiddendir", FILE_ATTRIBUTE_HIDDEN);
    MakeFile(t / L"locked.txt", 100);
    MakeDir(t / L"target");
    // 200 bytes that begin with the engine's file magic and are zero after it; this is the one
    // file counted as encrypted, with 200 bytes.
    std::vector<std::uint8_t> enc(200, 0);
    const auto magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    std::copy(magic.begin(), magic.end(), enc.begin());
    testutil::WriteBytes(t / L"enc.bin", enc);
    MakeFile(t / L"plain.txt", 150);
    // The link may not be makeable here; the two link cases are then left out and the test is
    // marked skipped once the rest has been checked.
    const bool haveLink = MakeSiblingLink(t.Root(), L"link", L"target");
    MakeFile(t / L"target\\in.txt", 5);

    // Without sharing, the scanner cannot open locked.txt while this object lives, which is what
    // gives it -8.
    const HeldOpen held(t / L"locked.txt");
    ASSERT_TRUE(held.Ok());

    struct Case {
        std::wstring path;
        std::int32_t code;
        std::int32_t type;
    };
    std::vector<Case> cases = {
        {t / std::wstring(300, L'l'), -1, 0},
        {t / L"missing.txt", -2, 0},
        {L"C:", -3, 3},
        {t / L"data\\mvt.phr", -4, 1},
        {t / L"excl", -5, 2},
        {t / L"sys.txt", -6, 1},
        {t / L"hidden.txt", -7, 1},
        {t / L"locked.txt", -8, 1},
        {t / L"hiddendir", 0, 2},
        {t / L"enc.bin", 0, 1},
        {t / L"plain.txt", 0, 1},
    };
    if (haveLink) {
        cases.push_back({t / L"link", -9, 2});
        cases.push_back({t / L"link\\in.txt", -9, 1});
    }
    std::vector<std::wstring> items;
    for (const auto& c : cases) items.push_back(c.path);

    Scan s;
    // The excluded folder is given upper-cased and with a trailing backslash, the form the scanner
    // is handed for the data folder too.
    s.ex.ADDEXCLUDED(UpperPath(t / L"excl\\"), 2);
    // The drive check is on, so C:, the Windows drive, is refused with -3.
    s.Run(Quoted(items), t / L"data\\", true);
    // The loop below matches results to cases by position, so a different count would misalign
    // every row.
    ASSERT_EQ(s.objects.P_COUNT(), static_cast<std::int32_t>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(Narrow(cases[i].path));
        const auto idx = static_cast<std::int32_t>(i);
        EXPECT_EQ(s.objects.GETERROR(idx), cases[i].code);
        EXPECT_EQ(s.objects.GETTYPE(idx), cases[i].type);
    }
    // Indexes 9, 10 and 7 are enc.bin, plain.txt and locked.txt in the case list.
    EXPECT_EQ(s.objects.GETCRYPTSTATE(9), 1);
    EXPECT_EQ(s.objects.GETCRYPTSTATE(10), -1);
    EXPECT_EQ(s.objects.GETCRYPTSTATE(7), -2);
    EXPECT_EQ(s.objects.P_COUNTENCRYPT(), 1);
    EXPECT_EQ(s.objects.P_BYTESENCRYPT(), 200);
    EXPECT_EQ(s.drives.P_COUNT(), 0);
    // The skip comes after every check, so the cases that did run still count.
    if (!haveLink) GTEST_SKIP() << "no directory link could be made here: the link case was left out";
}

// Each spelling of the data file or the excluded folder (relative, with "." or "..", forward
// slashes, the "\\?\" prefix, a doubled separator, other letter case, the short name) is scanned
// on its own in a fresh Scan and must still be refused.
TEST(ScanParamsWin, CanonicalFormsCannotSlipPastTheDataAndExcludedTests) {
    TempTree t;
    MakeDir(t / L"Program Data Folder");
    MakeFile(t / L"Program Data Folder\\mvt.phr", 10);
    MakeDir(t / L"excluded");
    MakeFile(t / L"excluded\\tool.exe", 10);
    MakeDir(t / L"other");
    const std::wstring data = t / L"Program Data Folder";
    // The data file with every backslash turned into '/'.
    std::wstring forward = data + L"\\mvt.phr";
    for (auto& c : forward)
        if (c == L'\\') c = L'/';
    std::vector<std::wstring> items = {
        t / L"other\\..\\Program Data Folder\\mvt.phr",
        forward,
        L"\\\\?\\" + t / L"other\\..\\Program Data Folder\\mvt.phr",
        L"\\\\?\\" + data,
        data + L"\\\\",
        L"Program Data Folder\\mvt.phr",
        L".\\excluded\\tool.exe",
        t / L"other\\..\\excluded",
        t / L"EXCLUDED\\.\\tool.exe",
    };
    // The short name is added only when one is made and differs from the long name; short names
    // can be turned off on a volume.
    wchar_t shortBuf[MAX_PATH] = {};
    if (GetShortPathNameW(data.c_str(), shortBuf, MAX_PATH) && !EqualsNoCase(shortBuf, data))
        items.push_back(std::wstring(shortBuf) + L"\\mvt.phr");

    // The two relative items resolve against the current folder, which is set to the tree's root
    // here.
    wchar_t oldDir[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldDir);
    ASSERT_TRUE(SetCurrentDirectoryW(t.Root().c_str()));
    for (const auto& item : items) {
        SCOPED_TRACE(Narrow(item));
        Scan s;
        s.ex.ADDEXCLUDED(UpperPath(t / L"excluded\\"), 2);
        s.Run(L"\"" + item + L"\"", data + L"\\");
        ASSERT_EQ(s.objects.P_COUNT(), 1);
        EXPECT_NE(s.objects.GETTYPE(0), 0);
        const std::int32_t code = s.objects.GETERROR(0);
        // Either code is accepted, since the point is that the spelling was caught at all; the
        // message prints the path as stored.
        EXPECT_TRUE(code == -4 || code == -5) << code << " for " << Narrow(s.objects.GETPATH(0));
    }
    SetCurrentDirectoryW(oldDir);
}

// With both x.doc and x.doc.mvt present the favourite is a conflict and yields no object; with
// only only.doc.mvt present that file stands in for the favourite.
TEST(ScanParamsWin, FavouriteCounterpartsConflictOrStandIn) {
    TempTree t;
    MakeFile(t / L"x.doc", 10);
    MakeFile(t / L"x.doc.mvt", 100);
    MakeFile(t / L"only.doc.mvt", 100);

    Scan both;
    both.fav.ADDFAVORIT(t / L"x.doc");
    both.Run(L"/FAV", L"C:\\NODATA\\");
    EXPECT_EQ(both.objects.P_FAVCONFLICTS(), 1);
    EXPECT_EQ(both.objects.P_COUNT(), 0);

    Scan one;
    one.fav.ADDFAVORIT(t / L"only.doc");
    one.Run(L"/FAV", L"C:\\NODATA\\");
    ASSERT_EQ(one.objects.P_COUNT(), 1);
    EXPECT_TRUE(EqualsNoCase(one.objects.GETPATH(0), t / L"only.doc.mvt"));
    EXPECT_EQ(one.objects.GETTYPE(0), 1);
    EXPECT_EQ(one.objects.GETERROR(0), 0);
    EXPECT_EQ(one.drives.P_COUNT(), 1);
    EXPECT_EQ(one.drives.GETROOT(0), L"C:");
    EXPECT_EQ(one.drives.GETDRIVETYPE(0), 3);
    EXPECT_GT(one.drives.GETCLUSTERSIZE(0), 0u);
    EXPECT_FALSE(one.drives.GETFILESYSTEM(0).empty());
    // The volume's serial number tells a stick from another volume that
    // takes its letter later.
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    // The stored serial must be present and equal to what GetVolumeInformationW reports for C:.
    EXPECT_EQ(one.drives.GETVOLUMESERIAL(0), std::optional<std::uint32_t>(serial));
}

// Needs R: mapped as removable and S: as CD-ROM; each part runs only if its drive is there.
TEST(ScanParamsWin, RemovableAndCdDrives) {
    const bool removable = DriveIs(L"R:\\", DRIVE_REMOVABLE);
    const bool cd = DriveIs(L"S:\\", DRIVE_CDROM);
    if (!removable && !cd)
        GTEST_SKIP() << "R: (removable) and S: (CD-ROM) are not mapped; scripts/test maps them before Wine starts";
    if (removable) {
        // A favourite with the USB marker stands for the program's own drive.
        MakeDir(L"R:\\ScanDocs");
        MakeFile(L"R:\\ScanDocs\\a.txt", 10);
        Scan s;
        s.fav.ADDFAVORIT(L"**\\ScanDocs");
        s.Run(L"/FAV /USB", L"C:\\NODATA\\", true, L"R:");
        ASSERT_EQ(s.objects.P_COUNT(), 1);
        // "**" in the favourite resolves to the program's drive, R: here, and the drive record
        // shows a removable drive with no error.
        EXPECT_EQ(s.objects.GETPATH(0), L"R:\\ScanDocs");
        EXPECT_EQ(s.objects.GETERROR(0), 0);
        ASSERT_EQ(s.drives.P_COUNT(), 1);
        EXPECT_EQ(s.drives.GETDRIVETYPE(0), DRIVE_REMOVABLE);
        EXPECT_EQ(s.drives.GETERROR(0), 0);
        // The whole removable drive is not the Windows drive.
        Scan whole;
        whole.Run(L"R:\\", L"C:\\NODATA\\", true);
        EXPECT_EQ(whole.objects.GETPATH(0), L"R:");
        EXPECT_EQ(whole.objects.GETTYPE(0), 3);
        EXPECT_EQ(whole.objects.GETERROR(0), 0);
        DeleteFileW(L"R:\\ScanDocs\\a.txt");
        RemoveDirectoryW(L"R:\\ScanDocs");
    }
    if (cd) {
        MakeFile(L"S:\\scan-cd.txt", 10);
        Scan s;
        // The file on the CD is accepted as an object, but its drive gets -2 and is counted among
        // the drive errors.
        s.Run(L"S:\\scan-cd.txt", L"C:\\NODATA\\");
        EXPECT_EQ(s.objects.GETERROR(0), 0);
        ASSERT_EQ(s.drives.P_COUNT(), 1);
        EXPECT_EQ(s.drives.GETERROR(0), -2);
        EXPECT_EQ(s.drives.P_ERRORCOUNT(), 1);
        DeleteFileW(L"S:\\scan-cd.txt");
    }
    // Marked skipped only after the part whose drive exists has run its checks.
    if (!removable || !cd) GTEST_SKIP() << "only one of R: (removable) and S: (CD-ROM) is mapped";
}
