// The end report's groups, rows, colours, keys and Info texts.
#include <gtest/gtest.h>

#include "app/MainTexts.h"
#include "runs/EndReport.h"
#include "runs/ScanRecords.h"
#include "settings/Language.h"
#include "util/MainTextsTable.h"

namespace {

using testutil::MainTexts;

// Holds the file records, drive records and statistics that each ReportInput points into, so a
// Fixture must outlive every input built from it; File fills one entry with a fixed size of 10 and
// uses its path as the extra text.
struct Fixture {
    cMvtScanObjectsData files;
    cMvtScanDriveData drives;
    RunStatistics stats;
    // The sixth field stays false in every call here; only the action and the countRefused flag
    // vary between tests.
    ReportInput In(int action, bool countRefused = false) {
        return ReportInput{&files, &drives, &stats, &MainTexts(), action, false, countRefused};
    }
    // Kind defaults to 1; the folder case further down passes 2.
    void File(std::int32_t i, const std::wstring& path, int text, OutcomeIcon icon, std::int32_t kind = 1) {
        files.SETFILE(i, path, 10, kind, 0, 0, 0);
        files.SETMSGID(i, text);
        files.SETICON(i, static_cast<std::int32_t>(icon));
        files.SETMSGEXTRA(i, path);
    }
};

TEST(EndReport, ForeignFilesOfADecryptionFormOneBlueGroup) {
    Fixture f;
    f.files.DIMFILES(0, 2, 3, 30, 0, 0);
    for (int i = 0; i < 3; ++i)
        f.File(i, L"C:\\d\\f" + std::to_wstring(i) + L".mvt", txt::kOtherPassphrase, OutcomeIcon::AlreadyOrForeign);
    f.stats.entries = 3;
    f.stats.otherPassphrase = 3;
    f.stats.foreign = 3;
    // Action 2 is the decryption run, the only one of these in which the otherPassphrase counter
    // yields a group.
    const auto rows = BuildReportRows(f.In(2));
    ASSERT_EQ(rows.size(), 6u);  // heading, three files, two spacers
    EXPECT_EQ(rows[0].kind, ReportRowKind::Heading);
    EXPECT_EQ(rows[0].text, L"With other passphrase encrypted:");
    EXPECT_EQ(rows[0].textColor, reportcolor::kBlue);
    // Each file row's key is its entry index: rows[1] holds entry 0, so rows[2] holds entry 1 with
    // that entry's path as text.
    EXPECT_EQ(rows[2].key, 1);
    EXPECT_EQ(rows[2].text, L"C:\\d\\f1.mvt");
    // The six rows run as the heading at 0, the files at 1 to 3 and the spacers at 4 and 5.
    EXPECT_EQ(rows[5].kind, ReportRowKind::Spacer);
    EXPECT_EQ(ReportSummaryIcon(f.stats), OutcomeIcon::AlreadyOrForeign);
    // The same counter means nothing in an encryption run.
    EXPECT_EQ(BuildReportRows(f.In(1)).size(), 2u);
}

TEST(EndReport, GroupsFollowTheirOrderColoursAndConditions) {
    Fixture f;
    f.files.DIMFILES(0, 3, 4, 40, 1, 10);
    f.File(0, L"C:\\x\\excluded.txt", txt::kExcludedFile, OutcomeIcon::Refused);
    f.File(1, L"C:\\x\\locked.txt", txt::kAccessDenied, OutcomeIcon::Fatal);
    f.File(2, L"C:\\x\\ro.txt", txt::kReadOnly, OutcomeIcon::Warning);
    f.File(3, L"C:\\x\\done.txt", txt::kAlreadyEncrypted, OutcomeIcon::AlreadyOrForeign);
    f.drives.DIMDRIVES(0, 0, 1);
    f.drives.SETDRIVE(0, L"T:", L"NTFS", 3, 4096, 1, 0);
    f.drives.SETMSGID(0, txt::kFreeSpaceWipeError);
    f.drives.SETMSGSTYLE(0, static_cast<std::int32_t>(OutcomeIcon::Warning));
    // Clears the counters so that only the flags set below can open a group.
    f.stats = {};
    f.stats.excludedFiles = f.stats.accessDenied = f.stats.readOnlyFiles = f.stats.alreadyEncrypted = 1;
    f.stats.freeSpaceWipeFailed = 1;
    // With these counters the summary icon is expected to be Fatal at the end of the test.
    f.stats.failed = 1;

    std::vector<std::wstring> headings;
    std::vector<std::uint32_t> colors;
    // Only the headings are collected, in build order, so the comparison checks each group's order
    // and colour.
    for (const auto& r : BuildReportRows(f.In(1)))
        if (r.kind == ReportRowKind::Heading) headings.push_back(r.text), colors.push_back(r.textColor);
    // The permission-denied heading carries the process-cancelled text; the drive heading appears
    // because action 1 keeps the drive group.
    const std::vector<std::wstring> want = {
        L"Permission denied: " + MainTexts().GetText(txt::kProcessCancelled), L"Following files are readonly:",
        L"An error has occurred while wiping the free space:"};
    EXPECT_EQ(headings, want);  // excluded files stay out while CountRefused is 0; already done needs the all flag
    EXPECT_EQ(colors, (std::vector<std::uint32_t>{reportcolor::kRed, reportcolor::kOrangeRed, reportcolor::kOrangeRed}));

    // With countRefused set, the excluded heading appears, fourth from the end of the rows.
    const auto counted = BuildReportRows(f.In(1, true));
    EXPECT_EQ(counted[counted.size() - 4].text, L"Following files are excluded:");
    // Secure deletion: no drive group.
    for (const auto& r : BuildReportRows(f.In(3))) EXPECT_NE(r.kind, ReportRowKind::Drive);
    EXPECT_EQ(ReportSummaryIcon(f.stats), OutcomeIcon::Fatal);
}

// There are 1000 failed entries, far more than the report shows, so the row list must end near
// kReportRowCap.
TEST(EndReport, LongListsStopNearTheCap) {
    Fixture f;
    f.files.DIMFILES(0, 999, 1000, 0, 0, 0);
    for (int i = 0; i < 1000; ++i)
        f.File(i, L"C:\\m\\" + std::to_wstring(i), txt::kNoSpace, OutcomeIcon::Warning);
    f.stats.noSpace = f.stats.skipped = 1000;
    const auto rows = BuildReportRows(f.In(1));
    // The rows may pass the cap by up to four, so the check allows a band rather than an exact
    // count.
    EXPECT_GE(rows.size(), kReportRowCap);
    EXPECT_LE(rows.size(), kReportRowCap + 4);
}

TEST(EndReport, InfoTextsAndMenuPaths) {
    Fixture f;
    // The file name alone is 290 characters long; ReportSelectPath gives this entry's folder,
    // while it gives the short file's full path.
    const std::wstring longName = L"C:\\deep\\" + std::wstring(290, L'n') + L".txt";
    f.files.DIMFILES(0, 2, 3, 0, 0, 0);
    f.File(0, L"C:\\x\\locked.txt", txt::kAccessDenied, OutcomeIcon::Fatal);
    // Kind 2 with a trailing backslash is the folder entry; its Warning icon gives style 0x30,
    // where the Fatal file gives 0x10.
    f.File(1, L"C:\\x\\dir\\", txt::kAccessDenied, OutcomeIcon::Warning, 2);
    f.File(2, longName, txt::kNameExists, OutcomeIcon::Warning);
    f.drives.DIMDRIVES(0, 0, 1);
    f.drives.SETDRIVE(0, L"T:", L"NTFS", 3, 4096, 1, 0);
    f.drives.SETMSGID(0, txt::kFreeSpaceWipeError);
    f.drives.SETMSGSTYLE(0, static_cast<std::int32_t>(OutcomeIcon::Warning));
    const C_LANGUAGE& t = MainTexts();

    // Key 0 is the first file entry; its text splits the path into the location C:\x and the name
    // locked.txt, separated by \r.
    const auto locked = ReportInfoMessage(f.In(1), 0);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->style, 0x10u);
    EXPECT_EQ(locked->text, L"Location:\rC:\\x\r\r" + t.GetText(txt::kFile) + L":\rlocked.txt\r\r\rPermission denied. " +
                                t.GetText(txt::kProcessCancelled) + L"\r\r" + t.GetText(txt::kPossibleReasons) +
                                L"\r" + t.GetText(txt::kReasonFileInUse) + L"\r" + t.GetText(txt::kReasonAdminRights) +
                                L"\r" + t.GetText(txt::kReasonDiskDamaged));
    const auto folder = ReportInfoMessage(f.In(1), 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->style, 0x30u);
    // A folder that cannot be accessed gets the folder-locked reason and, unlike the Fatal file,
    // no process-cancelled text.
    EXPECT_NE(folder->text.find(t.GetText(txt::kReasonFolderLocked)), std::wstring::npos);
    EXPECT_EQ(folder->text.find(t.GetText(txt::kProcessCancelled)), std::wstring::npos);
    // Key -1 is drive 0, whose text is the drive name followed by its message.
    const auto drive = ReportInfoMessage(f.In(1), -1);
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->text, L"Drive T:\r\r" + t.GetText(txt::kFreeSpaceWipeError));
    // With three file entries and one drive, key 7 and key -5 both fall outside the entries, so no
    // message is returned.
    EXPECT_FALSE(ReportInfoMessage(f.In(1), 7));
    EXPECT_FALSE(ReportInfoMessage(f.In(1), -5));

    EXPECT_EQ(ReportKeyPath(f.In(1), 0, false), L"C:\\x\\locked.txt");
    // For the folder entry, passing true yields its parent C:\x rather than the entry itself.
    EXPECT_EQ(ReportKeyPath(f.In(1), 1, true), L"C:\\x");
    EXPECT_EQ(ReportKeyPath(f.In(1), -1, false), L"T:");
    EXPECT_EQ(ReportSelectPath(f.In(1), 2), L"C:\\deep");
    EXPECT_EQ(ReportSelectPath(f.In(1), 0), L"C:\\x\\locked.txt");
    // An unknown key gives an empty path rather than failing.
    EXPECT_EQ(ReportKeyPath(f.In(1), 99, false), L"");
}

}  // namespace
