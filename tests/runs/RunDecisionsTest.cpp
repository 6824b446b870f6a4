// Which button presses itself, wipe marks and the selection caption, and
// the refusal messages of a parameter scan.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/MainTexts.h"
#include "runs/RunDecisions.h"
#include "runs/RunTexts.h"
#include "runs/ScanRecords.h"
#include "settings/IniData.h"
#include "settings/Language.h"
#include "util/MainTextsTable.h"

namespace {

using testutil::MainTexts;

// The want column uses 0 for waiting on a press, 1 for encrypting by itself and 2 for decrypting
// by itself; mode is 0 without a switch, 1 for /V and 2 for /E, as the case names show.
TEST(RunDecisions, DecideRunMode) {
    // Only the two counts and the byte total are set; every other RunTotals field keeps its
    // default.
    auto totals = [](int enc, int plain, std::int64_t bytes) {
        RunTotals t;
        t.countEncrypted = enc;
        t.countPlain = plain;
        t.totalBytes = bytes;
        return t;
    };
    // One MiB of data: with viewMb 5 it lies below the threshold and may start by itself, with
    // viewMb 1 it sits at the threshold and asks, so a self-start needs the total strictly below
    // viewMb MiB.
    const std::int64_t mb = 1048576;
    // allFiles is false when the selection holds folders, allNetwork marks a selection wholly on
    // network drives, and direct is false when the command line was handed over by another
    // process.
    struct {
        const char* what;
        bool allFiles, allNetwork;
        int viewMb;
        RunTotals t;
        int mode;
        bool direct;
        int want;
    } cases[] = {
        {"small plain files start encrypting", true, false, 5, totals(0, 1, mb), 0, true, 1},
        {"small encrypted files start decrypting", true, false, 5, totals(2, 0, mb), 0, true, 2},
        {"threshold 0 asks", true, false, 0, totals(0, 1, mb), 0, true, 0},
        {"at the threshold asks", true, false, 1, totals(0, 1, mb), 0, true, 0},
        {"mixed asks", true, false, 5, totals(1, 1, mb), 0, true, 0},
        {"network asks", true, true, 5, totals(0, 1, mb), 0, true, 0},
        {"folders ask", false, false, 5, totals(0, 0, 0), 0, true, 0},
        {"/E forces decrypt of plain files", true, false, 5, totals(0, 1, mb), 2, true, 2},
        {"/V on a mixed folder selection", false, false, 0, totals(0, 0, 0), 1, true, 1},
        {"handed over never starts by itself", true, false, 5, totals(0, 1, mb), 0, false, 0},
        {"handed over ignores /V", true, false, 5, totals(0, 1, mb), 1, false, 0},
    };
    // The case's text is printed on a mismatch, so a failing row is named.
    for (const auto& c : cases)
        EXPECT_EQ(DecideRunMode(c.allFiles, c.allNetwork, c.viewMb, c.t, c.mode, c.direct), c.want) << c.what;
}

// EvaluateDriveScan both returns the caption for the selection and writes a wipe mark into each
// drive entry, so both are checked after each call.
TEST(RunDecisions, WipeMarksAndSelectionCaption) {
    cMvtScanObjectData o;
    cMvtScanDriveData d;
    // Room for D: and E:, in the same lower-bound, upper-bound, count pattern the loop further
    // down uses with 0, n-1, n.
    d.DIMDRIVES(0, 1, 2);
    d.SETDRIVE(0, L"D:", L"NTFS", 3, 4096, 0, 0);
    d.SETDRIVE(1, L"E:", L"FAT32", 2, 4096, 0, 0);
    o.DIMOBJECTS(0, 0, 1);
    o.SETOBJECT(0, L"D:", 3, 0, 0, 0);
    // E: is named in the rules but not selected; with these rules the selected whole drive D:
    // takes mark 3 and E: keeps 0.
    DriveScanRules rules{false, L"E:", 1, 3};
    // A single whole-drive selection is captioned as "Drive" and its root.
    EXPECT_EQ(EvaluateDriveScan(o, d, rules, MainTexts()), L"Drive D:");
    EXPECT_EQ(d.GETWIPEMARK(0), 3);
    EXPECT_EQ(d.GETWIPEMARK(1), 0);

    // The program's own USB drive is marked once; a drive selection keeps that mark.
    o.DIMOBJECTS(0, 2, 3);
    // A file, a folder and the drive itself, all on E:; the caption quotes only the last name of
    // each, giving "a.txt", "Docs" and "E:".
    o.SETOBJECT(0, L"E:\\a.txt", 1, -1, 1, 0);
    o.SETOBJECT(1, L"E:\\Docs\\", 2, 0, 1, 0);
    o.SETOBJECT(2, L"E:", 3, 0, 1, 0);
    rules = {true, L"E:", 1, 0};
    EXPECT_EQ(EvaluateDriveScan(o, d, rules, MainTexts()), L"\"a.txt\" \"Docs\" \"E:\"");
    // The marks are worked out anew for each call: E: takes 1 once although three objects lie on
    // it, and D:, no longer selected, drops back to 0.
    EXPECT_EQ(d.GETWIPEMARK(1), 1);
    EXPECT_EQ(d.GETWIPEMARK(0), 0);
}

// Which drives a finished run leaves in the settings for the next start,
// each with the serial number of the volume it held: a stick whose letter
// another volume takes later is told apart by it.
TEST(RunDecisions, UnwipedDrivesKeptForTheNextStart) {
    // The expected strings show the stored form: the letter, then the serial as two groups of four
    // hex digits, so 0x1A2B3C4D becomes T:1A2B-3C4D and 0x00C0FFEE keeps its zeros as 00C0-FFEE;
    // entries are joined by semicolons.
    constexpr std::uint32_t kStick = 0x1A2B3C4D, kOther = 0x00C0FFEE;
    struct Drive {
        const wchar_t* root;
        std::int32_t msgId;
        bool wiped;
        // Defaults to the stick's serial; nullopt stands for a volume whose serial could not be
        // read, stored by its letter alone.
        std::optional<std::uint32_t> serial = kStick;
    };
    // endDue says whether the end of the run, not a report, is left to keep the drive; before and
    // after are the setting's value around the call.
    const struct {
        const char* what;
        std::vector<Drive> drives;
        bool endDue;
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {"the end kept the drive", {{L"T:", txt::kPlaintextLeftOnDrive, false}}, true, L"", L"T:1A2B-3C4D"},
        {"a volume without a readable serial is kept by its letter",
         {{L"T:", txt::kPlaintextLeftOnDrive, false, std::nullopt}},
         true, L"", L"T:"},
        {"the report told it", {{L"T:", txt::kPlaintextLeftOnDrive, false}}, false, L"", L""},
        {"kept once", {{L"T:", txt::kPlaintextLeftOnDrive, false}}, true, L"T:1A2B-3C4D", L"T:1A2B-3C4D"},
        {"another volume under the letter is kept beside it",
         {{L"T:", txt::kPlaintextLeftOnDrive, false, kOther}},
         true, L"T:1A2B-3C4D", L"T:1A2B-3C4D;T:00C0-FFEE"},
        {"a failed wipe is no readable source", {{L"T:", txt::kFreeSpaceWipeError, false}}, true, L"", L""},
        {"a wipe forgets the drive", {{L"T:", -1, true}}, false, L"U:;T:1A2B-3C4D", L"U:"},
        {"a wipe forgets an entry of the letter alone", {{L"T:", -1, true}}, false, L"T:;U:", L"U:"},
        {"a wipe of another volume under the letter forgets nothing",
         {{L"T:", -1, true, kOther}},
         false, L"T:1A2B-3C4D", L"T:1A2B-3C4D"},
        {"a wipe forgets it when the end is due too", {{L"T:", -1, true}}, true, L"T:1A2B-3C4D", L""},
        {"a network share is never kept",
         {{L"\\\\SERVER\\SHARE", txt::kPlaintextLeftOnDrive, false}},
         true, L"", L""},
        {"two drives, one wiped",
         {{L"T:", -1, true}, {L"U:", txt::kPlaintextLeftOnDrive, false, kOther}},
         true, L"T:1A2B-3C4D", L"U:00C0-FFEE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cMvtScanDriveData drives;
        const auto n = static_cast<std::int32_t>(c.drives.size());
        // Every case builds a fresh drive table of n entries, so no state passes from one case to
        // the next.
        drives.DIMDRIVES(0, n - 1, n);
        for (std::int32_t i = 0; i < n; ++i) {
            const Drive& d = c.drives[static_cast<std::size_t>(i)];
            drives.SETDRIVE(i, d.root, L"NTFS", 3, 4096, 1, 0);
            drives.SETVOLUMESERIAL(i, d.serial);
            drives.SETMSGID(i, d.msgId);
            drives.SETFREESPACEWIPED(i, d.wiped ? 1 : 0);
        }
        C_MVT_INI_DATA settings;
        settings.I_UNWIPEDDRIVES(c.before);
        // The call reports whether it changed the setting, so it must return true exactly when
        // before and after differ.
        EXPECT_EQ(NoteUnwipedDrives(drives, c.endDue, settings), std::wstring(c.before) != c.after);
        EXPECT_EQ(settings.I_UNWIPEDDRIVES(), c.after);
    }
}

// Drives that neither a report nor mvt.ini keeps are named before the
// program ends: only those where deleted sources stayed readable, each
// once over several runs, as the end report names them.
TEST(RunDecisions, UnkeptDrivesAreNamedAsTheReportNamesThem) {
    cMvtScanDriveData drives;
    // T: and V: kept readable deleted sources, while U: failed its wipe and so must not be named.
    drives.DIMDRIVES(0, 2, 3);
    drives.SETDRIVE(0, L"T:", L"NTFS", 3, 4096, 1, 0);
    drives.SETMSGID(0, txt::kPlaintextLeftOnDrive);
    drives.SETDRIVE(1, L"U:", L"NTFS", 3, 4096, 1, 0);
    drives.SETMSGID(1, txt::kFreeSpaceWipeError);
    drives.SETDRIVE(2, L"V:", L"NTFS", 3, 4096, 1, 0);
    drives.SETMSGID(2, txt::kPlaintextLeftOnDrive);
    // V: is already listed: the call appends only T:, keeping the existing order and adding no
    // duplicate.
    std::vector<std::wstring> unkept{L"V:"};
    NoteUnkeptDrives(drives, unkept);
    EXPECT_EQ(unkept, (std::vector<std::wstring>{L"V:", L"T:"}));
    const C_LANGUAGE& texts = MainTexts();
    // Drive lines are joined by a single carriage return, then a blank line and the same text the
    // end report uses; an empty list yields an empty message.
    EXPECT_EQ(UnkeptDrivesMessage(unkept, texts),
              L"Drive V:\rDrive T:\r\r" + texts.GetText(txt::kPlaintextLeftOnDrive));
    EXPECT_EQ(UnkeptDrivesMessage({}, texts), L"");
}

// The refusal code is the last SETOBJECT argument; 0x30 and 0x10 are the exclamation and stop icon
// styles of a Windows message box.
TEST(RunDecisions, FirstRefusalMessage) {
    const std::wstring cr2 = L"\r\r";
    struct {
        std::int32_t code, type;
        std::wstring want;
        std::int32_t style;
    } cases[] = {
        {-2, 1, L"C:\\x.txt" + cr2 + L"Selection not possible.", 0x30},
        {-4, 1, L"C:\\x.txt" + cr2 + L"Files in the program folder have not been processed." + cr2 +
                    L"Selection not possible.", 0x30},
        {-8, 1, L"C:\\x.txt" + cr2 + L"Permission denied." + cr2 + L"Possible reasons:\r" +
                    MainTexts().GetText(txt::kReasonFileInUse) + L"\r" + MainTexts().GetText(txt::kReasonAdminRights) +
                    L"\r" + MainTexts().GetText(txt::kReasonDiskDamaged), 0x30},
        {-5, 2, L"C:\\x.txt" + cr2 + L"Excluded folders are not processed." + cr2 + L"Selection not possible.", 0x30},
        {-1, 1, L"C:\\x.txt" + cr2 + L"The path is longer than 255 characters." + cr2 + L"Selection not possible.",
         0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        cMvtScanObjectData o;
        cMvtScanDriveData d;
        o.DIMOBJECTS(0, 1, 2);
        o.SETOBJECT(0, L"C:\\x.txt", c.type, 0, 0, c.code);
        o.SETOBJECT(1, L"C:\\second.txt", 1, 0, 0, -2);  // only the first is shown
        FillRefusalMessages(o, d, MainTexts());
        const RefusalMessage m = FirstRefusal(o, d, MainTexts());
        EXPECT_TRUE(m.found);
        EXPECT_EQ(m.text, c.want);
        EXPECT_EQ(m.style, c.style);
    }

    // The object itself carries no refusal; the refusal sits on its CD drive S:, so the message
    // begins with the drive instead of the file.
    cMvtScanObjectData o;
    cMvtScanDriveData d;
    o.DIMOBJECTS(0, 0, 1);
    o.SETOBJECT(0, L"S:\\a.txt", 1, 0, 0, 0);
    d.DIMDRIVES(0, 0, 1);
    d.SETDRIVE(0, L"S:", L"CDFS", 5, 2048, 0, -2);
    FillRefusalMessages(o, d, MainTexts());
    const RefusalMessage m = FirstRefusal(o, d, MainTexts());
    EXPECT_EQ(m.text, L"Drive S:" + cr2 + L"Files and folders on CD/DVD drives are readonly." + cr2 +
                          L"Selection not possible.");

    // No entry carries a refusal code, and the drive table is never sized, so nothing is found.
    cMvtScanObjectData clean;
    cMvtScanDriveData none;
    clean.DIMOBJECTS(0, 0, 1);
    clean.SETOBJECT(0, L"C:\\ok.txt", 1, -1, 0, 0);
    FillRefusalMessages(clean, none, MainTexts());
    EXPECT_FALSE(FirstRefusal(clean, none, MainTexts()).found);
}

}  // namespace
