#include <gtest/gtest.h>

#include "ScanFakeSystem.h"
#include "engine/ScEngineConst.h"
#include "runs/ExcludedFiles.h"
#include "runs/ScanParams.h"
#include "settings/IniFav.h"
#include "util/TestStrings.h"

using scantest::FakeScanSystem;

namespace {

// Each object as "path#type", joined by "|"; empty when nothing was selected.
std::wstring Joined(const cMvtScanParams& s) {
    std::wstring out;
    for (const auto& o : s.Objects()) out += (out.empty() ? L"" : L"|") + o.path + L"#" + std::to_wstring(o.type);
    return out;
}

using testutil::Narrow;

// A zero-filled buffer of the given size that starts with the engine's file magic; size must be at
// least the magic's length.
std::vector<std::uint8_t> Encrypted(std::size_t size) {
    std::vector<std::uint8_t> b(size, 0);
    const auto magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    std::copy(magic.begin(), magic.end(), b.begin());
    return b;
}

struct Fixture {
    FakeScanSystem sys;
    cMvtExcludedFiles ex;
    C_MVT_INI_FAV fav;
    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    cMvtScanParams scan;
    Fixture() {
        // C:\WORK is the fake's current folder, so relative names resolve into it; C:\x.txt and
        // D:\doc.txt sit on the two fixed drives.
        sys.Folder(L"C:\\WORK");
        sys.Folder(L"C:\\My Files");
        sys.File(L"C:\\WORK\\a.txt");
        sys.File(L"C:\\x.txt");
        sys.Folder(L"C:\\DATA");
        sys.File(L"C:\\DATA\\mvt.phr");
        sys.Folder(L"C:\\PROGRAM FILES");
        sys.File(L"D:\\doc.txt");
        // Both excluded with a closing "\"; C:\DATA is also the data folder set below.
        ex.ADDEXCLUDED(L"C:\\PROGRAM FILES\\", 2);
        ex.ADDEXCLUDED(L"C:\\DATA\\", 2);
        scan.P_OEX(&ex);
        scan.P_OFAV(&fav);
        scan.P_OOBJECTDATA(&objects);
        scan.P_ODRIVEDATA(&drives);
        scan.P_MVTEXEDRIVE(L"E:");
        scan.P_WINDRIVE(L"C:");
        scan.P_DATDIR(L"C:\\DATA\\");
    }
    // The text is set first, then Run parses, tests and collects drives against sys.
    void Run(const std::wstring& text) {
        scan.P_PARAMETERS(text);
        scan.Run(sys);
    }
};

}  // namespace

TEST(ScanParams, TokensSwitchesAndModes) {
    // Mode is 1 for one /V and 2 for one /E, and 0 when a second mode switch follows, same or
    // other, or when no object is given; switches match in any case. Duplicates in any case or
    // spelling keep the first, a drive root becomes "C:" with type 3, and empty quotes, a lone "\"
    // and /FAV without favourites add nothing.
    const struct {
        const wchar_t* text;
        const wchar_t* objects;  // path#type, "|" between
        std::int32_t mode;
        std::int32_t usb;
    } cases[] = {
        {L"\"C:\\My Files\" /V", L"C:\\My Files#2", 1, 0},
        {L"/V /E a.txt", L"C:\\WORK\\a.txt#1", 0, 0},
        {L"/V /V a.txt", L"C:\\WORK\\a.txt#1", 0, 0},
        {L"/V", L"", 0, 0},
        {L"/e   C:\\x.txt", L"C:\\x.txt#1", 2, 0},
        {L"C:\\", L"C:#3", 0, 0},
        {L"c:\\\\\\", L"C:#3", 0, 0},
        {L"a.txt A.TXT", L"C:\\WORK\\a.txt#1", 0, 0},
        {L"/usb \"C:\\My Files\\\" \"C:\\x.txt\"", L"C:\\My Files#2|C:\\x.txt#1", 0, 1},
        {L"  \"C:\\My Files\"   \"D:\\doc.txt\"  ", L"C:\\My Files#2|D:\\doc.txt#1", 0, 0},
        {L"missing.txt /V", L"C:\\WORK\\missing.txt#0", 1, 0},
        {L"", L"", 0, 0},
        {L"\"\" \\ /FAV", L"", 0, 0},
        {L"C:\\WORK\\..\\x.txt C:/x.txt", L"C:\\x.txt#1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        Fixture f;
        f.scan.P_PARAMETERS(c.text);
        // Returns the object count, which must equal Objects().size().
        const std::int32_t n = f.scan.ParseScanParameters(f.sys);
        EXPECT_EQ(Joined(f.scan), c.objects);
        EXPECT_EQ(n, static_cast<std::int32_t>(f.scan.Objects().size()));
        EXPECT_EQ(f.scan.Info().mode, c.mode);
        EXPECT_EQ(f.scan.Info().usbSwitch, c.usb);
    }
}

TEST(ScanParams, ASelectedLinkStandsForItselfOnlyWhenAsked) {
    const struct {
        std::wstring path;
        std::int32_t plain, linksSelectable;
    } cases[] = {
        {L"C:\\dlink", -9, 0},
        {L"C:\\flink.txt", -9, 0},  // its target is locked: never read
        {L"C:\\dlink\\inside.txt", -9, -9},
        {L"C:\\dlink\\deeper", -9, -9},
        {L"C:\\hlink.txt", -9, -7},
        {L"C:\\slink", -9, -6},
        {L"C:\\WORK\\a.txt", 0, 0},
    };
    // In plain mode every selection that is a link or lies under one gets -9. With links
    // selectable, a link chosen by itself passes, the locked flink.txt included, but the hidden
    // and system tests still give -7 and -6, and paths under a link stay -9.
    for (const bool selectable : {false, true}) {
        Fixture f;
        f.sys.Folder(L"C:\\dlink", scanattr::kReparsePoint);
        f.sys.File(L"C:\\dlink\\inside.txt");
        f.sys.Folder(L"C:\\dlink\\deeper");
        f.sys.File(L"C:\\flink.txt", 10, scanattr::kReparsePoint);
        f.sys.Node(L"C:\\flink.txt").locked = true;
        f.sys.File(L"C:\\hlink.txt", 10, scanattr::kReparsePoint | scanattr::kHidden);
        f.sys.Folder(L"C:\\slink", scanattr::kReparsePoint | scanattr::kSystem);
        f.scan.P_SELECTEDLINKS(selectable ? 1 : 0);
        std::wstring text;
        for (const auto& c : cases) text += L"\"" + c.path + L"\" ";
        f.Run(text);
        ASSERT_EQ(f.objects.P_COUNT(), static_cast<std::int32_t>(std::size(cases)));
        for (std::int32_t i = 0; i < f.objects.P_COUNT(); ++i) {
            SCOPED_TRACE(Narrow(cases[i].path) + (selectable ? " selectable" : " plain"));
            EXPECT_EQ(f.objects.GETERROR(i), selectable ? cases[i].linksSelectable : cases[i].plain);
        }
        // A link selected by itself is typed like what it stands in for.
        EXPECT_EQ(f.objects.GETTYPE(0), 2);
        EXPECT_EQ(f.objects.GETTYPE(1), 1);
    }
}

TEST(ScanParams, RefusalsComeInTheirOrder) {
    Fixture f;
    const std::wstring tooLong = L"C:\\" + std::wstring(253, L'l');  // 256 characters
    f.sys.File(L"C:\\sys.txt", 10, scanattr::kSystem | scanattr::kHidden);
    f.sys.File(L"C:\\hidden.txt", 10, scanattr::kHidden);
    f.sys.Folder(L"C:\\hiddendir", scanattr::kHidden);
    f.sys.File(L"C:\\locked.txt");
    f.sys.Node(L"C:\\locked.txt").locked = true;
    f.sys.Folder(L"C:\\lockeddir");
    f.sys.Node(L"C:\\lockeddir").locked = true;
    f.sys.Folder(L"C:\\link", scanattr::kReparsePoint);
    f.sys.File(L"C:\\link\\inside.txt");
    f.sys.Folder(L"C:\\cloud", scanattr::kReparsePoint);
    f.sys.Node(L"C:\\cloud").reparseTag = 0x9000001A;  // a cloud placeholder, not a link
    f.sys.Folder(L"C:\\DATA\\sys", scanattr::kSystem);
    // Only with this check is the Windows drive itself refused with -3.
    f.scan.P_WINDRIVECHECK(1);
    // A case that meets two refusals gets the earlier one, as the system folder inside the data
    // folder shows; a hidden folder passes, and so does a cloud placeholder, whose reparse tag is
    // not a link's.
    const struct {
        std::wstring path;
        std::int32_t code;
    } cases[] = {
        {tooLong, -1},
        {L"C:\\nothere.txt", -2},
        {L"C:", -3},
        {L"C:\\DATA\\mvt.phr", -4},
        {L"C:\\DATA", -4},
        {L"C:\\DATA\\sys", -4},  // the data folder comes before the attributes
        {L"C:\\Program Files", -5},
        {L"C:\\sys.txt", -6},
        {L"C:\\hidden.txt", -7},
        {L"C:\\hiddendir", 0},
        {L"C:\\locked.txt", -8},
        {L"C:\\lockeddir", -8},
        {L"C:\\link", -9},
        {L"C:\\link\\inside.txt", -9},
        {L"C:\\cloud", 0},
        {L"D:", 0},
    };
    std::wstring text;
    for (const auto& c : cases) text += L"\"" + c.path + L"\" ";
    f.Run(text);
    ASSERT_EQ(f.objects.P_COUNT(), static_cast<std::int32_t>(std::size(cases)));
    std::int32_t refused = 0;
    for (std::int32_t i = 0; i < f.objects.P_COUNT(); ++i) {
        SCOPED_TRACE(Narrow(cases[i].path));
        EXPECT_EQ(f.objects.GETERROR(i), cases[i].code);
        // Counts the non-zero codes to check P_ERRORCOUNT against.
        refused += cases[i].code != 0;
    }
    EXPECT_EQ(f.objects.P_ERRORCOUNT(), refused);
    // A refused object leaves the drive list unbuilt.
    EXPECT_EQ(f.drives.P_COUNT(), 0);
    // Objects keep drive index 0 when no drive list is built.
    EXPECT_EQ(f.objects.GETDRIVEINDEX(f.objects.P_UBOUND()), 0);

    // Without the Windows-drive check the drive passes; a folder on it never fails that test.
    Fixture g;
    g.Run(L"C: \"C:\\My Files\"");
    EXPECT_EQ(g.objects.GETERROR(0), 0);
    EXPECT_EQ(g.objects.GETERROR(1), 0);
}

TEST(ScanParams, AFailedAttributeReadIsNotFoundNeverSystemOrHidden) {
    // Typed as a file by the search, then gone before its attributes are read.
    struct Vanishing : FakeScanSystem {
        std::optional<std::uint32_t> Attributes(const std::wstring&) const override { return std::nullopt; }
    } sys;
    sys.Folder(L"C:\\WORK");
    sys.File(L"C:\\gone.txt");
    cMvtScanObjectData objects;
    cMvtScanDriveData drives;
    // This scanner runs with no exclusions or favourites wired.
    cMvtScanParams scan;
    scan.P_OOBJECTDATA(&objects);
    scan.P_ODRIVEDATA(&drives);
    scan.P_PARAMETERS(L"C:\\gone.txt");
    scan.Run(sys);
    EXPECT_EQ(objects.GETTYPE(0), 1);
    EXPECT_EQ(objects.GETERROR(0), -2);
}

TEST(ScanParams, HeaderSignatureDecidesTheCryptState) {
    Fixture f;
    // A file counts as encrypted only when it starts with the magic and holds at least a full
    // header.
    const std::size_t header = C_MVT_SC_ENGINE_CONST::GetHeaderSize();
    f.sys.Bytes(L"C:\\enc.mvt", Encrypted(header + 100));
    f.sys.Bytes(L"C:\\plain.bin", std::vector<std::uint8_t>(header + 10, 7));
    // Shorter than a header: plain, even when it starts with the signature.
    auto shortOne = Encrypted(header);
    shortOne.pop_back();
    f.sys.Bytes(L"C:\\short.mvt", shortOne);
    // A start that cannot be read is neither kind, and counts in neither.
    f.sys.Bytes(L"C:\\locked.mvt", Encrypted(header + 100));
    f.sys.Node(L"C:\\locked.mvt").locked = true;
    // States are 1 for signed and long enough, -1 for plain or short, -2 for unreadable; the
    // folder at index 4 counts in no total.
    f.Run(L"C:\\enc.mvt C:\\plain.bin C:\\short.mvt C:\\locked.mvt \"C:\\My Files\"");
    EXPECT_EQ(f.objects.GETCRYPTSTATE(0), 1);
    EXPECT_EQ(f.objects.GETCRYPTSTATE(1), -1);
    EXPECT_EQ(f.objects.GETCRYPTSTATE(2), -1);
    EXPECT_EQ(f.objects.GETCRYPTSTATE(3), -2);
    EXPECT_EQ(f.objects.GETERROR(3), cMvtScanParamsError::OBJ_UNREADABLE());
    EXPECT_EQ(f.objects.P_COUNTENCRYPT(), 1);
    // The one state-1 file, header+100 bytes.
    EXPECT_EQ(f.objects.P_BYTESENCRYPT(), static_cast<std::int64_t>(header + 100));
    EXPECT_EQ(f.objects.P_COUNTDECRYPT(), 2);
    // The two state -1 files: (header+10) + (header-1) = 2*header+9 bytes.
    EXPECT_EQ(f.objects.P_BYTESDECRYPT(), static_cast<std::int64_t>(2 * header + 9));
}

TEST(ScanParams, DrivesAreCollectedOnceAndTested) {
    Fixture f;
    // N: is prepared here but never selected, so it does not enter this drive list.
    f.sys.driveTypes[L"N:"] = scandrive::kRemote;
    f.sys.File(L"N:\\a.txt");
    f.Run(L"C:\\x.txt \"C:\\My Files\" D:\\doc.txt");
    ASSERT_EQ(f.objects.P_ERRORCOUNT(), 0);
    // x.txt and My Files share C:, so drives come once each in first-seen order: C: at 0, D: at 1.
    ASSERT_EQ(f.drives.P_COUNT(), 2);
    EXPECT_EQ(f.drives.GETROOT(0), L"C:");
    EXPECT_EQ(f.drives.GETROOTPATH(1), L"D:\\");
    // The fake answers "ntfs"; the drive table holds it upper-cased.
    EXPECT_EQ(f.drives.GETFILESYSTEM(0), L"NTFS");
    EXPECT_EQ(f.drives.GETDRIVETYPE(0), 3);
    EXPECT_EQ(f.drives.GETCLUSTERSIZE(0), 4096u);
    EXPECT_EQ(f.objects.GETDRIVEINDEX(1), 0);
    EXPECT_EQ(f.objects.GETDRIVEINDEX(2), 1);
    // The folder keeps P_ALLFILES at 0; P_ALLREMOTE needs every object on a remote drive, as the
    // single N: file below shows.
    EXPECT_EQ(f.objects.P_ALLFILES(), 0);
    EXPECT_EQ(f.objects.P_ALLREMOTE(), 0);

    Fixture net;
    net.sys.driveTypes[L"N:"] = scandrive::kRemote;
    net.sys.File(L"N:\\a.txt");
    net.Run(L"N:\\a.txt");
    EXPECT_EQ(net.objects.P_ALLFILES(), 1);
    EXPECT_EQ(net.objects.P_ALLREMOTE(), 1);

    // Drive codes: no root, CD, no volume data; a zero cluster size reads as 4096.
    Fixture d;
    // S: (CD) is refused with -2 and type 0, R: passes with its zero cluster read as 4096, and V:,
    // lacking volume data, is refused with -4 but keeps its type.
    d.sys.driveTypes[L"S:"] = scandrive::kCdRom;
    d.sys.driveTypes[L"R:"] = scandrive::kRemovable;
    d.sys.driveTypes[L"V:"] = scandrive::kFixed;
    d.sys.noInfo = {L"V:"};
    d.sys.cluster = 0;
    for (const wchar_t* p : {L"S:\\a.txt", L"R:\\a.txt", L"V:\\a.txt"}) d.sys.File(p);
    d.Run(L"S:\\a.txt R:\\a.txt V:\\a.txt");
    ASSERT_EQ(d.drives.P_COUNT(), 3);
    EXPECT_EQ(d.drives.GETERROR(0), -2);
    EXPECT_EQ(d.drives.GETDRIVETYPE(0), 0);
    EXPECT_EQ(d.drives.GETERROR(1), 0);
    EXPECT_EQ(d.drives.GETCLUSTERSIZE(1), 4096u);
    EXPECT_EQ(d.drives.GETERROR(2), -4);
    EXPECT_EQ(d.drives.GETDRIVETYPE(2), 3);
    EXPECT_EQ(d.drives.P_ERRORCOUNT(), 2);
    EXPECT_EQ(d.objects.P_ALLFILES(), 0);  // not set while a drive is refused
}

TEST(ScanParams, FavouritesUseTheProgramDriveAndRefuseBothForms) {
    Fixture f;
    f.sys.driveTypes[L"E:"] = scandrive::kRemovable;
    f.sys.Folder(L"E:\\Docs");
    f.sys.File(L"C:\\report.doc.mvt");
    // "**" stands for the program drive E:, so this resolves to E:\Docs.
    f.fav.ADDFAVORIT(L"**\\Docs");
    // Only C:\report.doc.mvt exists, so that form is taken.
    f.fav.ADDFAVORIT(L"C:\\report.doc");
    f.fav.ADDFAVORIT(L"C:\\gone.doc");
    f.Run(L"/FAV");
    // A favourite with neither form stays, typed 0 and refused as missing.
    EXPECT_EQ(Joined(f.scan), L"E:\\Docs#2|C:\\report.doc.mvt#1|C:\\gone.doc#0");
    EXPECT_EQ(f.objects.GETERROR(2), -2);

    // Favourites are only read with the switch.
    Fixture g;
    g.fav.ADDFAVORIT(L"C:\\x.txt");
    g.Run(L"\"C:\\My Files\"");
    EXPECT_EQ(g.objects.P_COUNT(), 1);

    Fixture both;
    both.sys.File(L"C:\\x.doc");
    both.sys.File(L"C:\\x.doc.mvt");
    // Both x.doc and x.doc.mvt exist: one conflict is counted and nothing is tested, so the path
    // at 0 reads empty and no error or drive is recorded.
    both.fav.ADDFAVORIT(L"C:\\x.doc");
    both.fav.ADDFAVORIT(L"C:\\x.txt");
    both.Run(L"/fav /V");
    EXPECT_EQ(both.objects.P_FAVCONFLICTS(), 1);
    EXPECT_EQ(both.objects.P_COUNT(), 1);  // x.txt, listed but not tested
    EXPECT_EQ(both.objects.P_MODE(), 1);
    EXPECT_EQ(both.objects.GETPATH(0), L"");
    EXPECT_EQ(both.objects.P_ERRORCOUNT(), 0);
    EXPECT_EQ(both.drives.P_COUNT(), 0);
}

TEST(ScanParams, PathsAreCanonicalBeforeTheyAreTested) {
    Fixture f;
    // The short form maps to the data file, so it is refused like the long one.
    f.sys.longForms[L"C:\\DATA~1\\MVT.PHR"] = L"C:\\DATA\\mvt.phr";
    f.sys.File(L"C:\\DATA~1\\MVT.PHR");
    f.sys.File(L"C:\\Program Files\\app.exe");
    // With cwd C:\DATA, "mvt.phr" and "..\DATA\.\mvt.phr" resolve into the data folder.
    f.sys.cwd = L"C:\\DATA";
    const wchar_t* items[] = {
        L"C:\\WORK\\..\\DATA\\mvt.phr",
        L"C:/DATA/mvt.phr",
        L"mvt.phr",
        L"..\\DATA\\.\\mvt.phr",
        L"\\\\?\\C:\\WORK\\..\\DATA\\mvt.phr",
        L"\\DATA\\mvt.phr",
        L"C:\\DATA~1\\MVT.PHR",
        L"C:\\DATA\\\\",
        L"C:\\WORK\\..\\Program Files\\app.exe",
        L"C:/program files/",
    };
    for (const wchar_t* item : items) {
        SCOPED_TRACE(Narrow(item));
        Fixture g;
        // Each fixture copies the prepared system; the scanner keeps its own exclusions and
        // tables.
        g.sys = f.sys;
        g.Run(std::wstring(L"\"") + item + L"\"");
        ASSERT_EQ(g.objects.P_COUNT(), 1);
        EXPECT_NE(g.objects.GETTYPE(0), 0);
        const std::int32_t code = g.objects.GETERROR(0);
        // Every spelling resolves to an existing path and is refused as the data folder (-4) or as
        // excluded (-5), never as missing.
        EXPECT_TRUE(code == -4 || code == -5) << code;
    }
}
