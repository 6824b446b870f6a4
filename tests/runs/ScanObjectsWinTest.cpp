/*
 * Runs the folder walker cMvtScanObjects and the per-drive tally cMvtScanDrives against real
 * temporary trees and checks the file list they fill. Each test builds a tree and wires a scanner
 * to a data object, and sometimes to exclusions, a dialog or a cancel word. It then adds selected
 * objects with a kind (1 file, 2 folder) and an object index, and runs ThreadBody through
 * RunAndPump. ListOf turns the result into a map by upper-case path. The codes seen are 0
 * accepted, -1 too long, -2 missing, -3 excluded, -4 system and -5 hidden.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ScanWinTestUtil.h"
#include "runs/ExcludedFiles.h"
#include "runs/ScanDrives.h"
#include "runs/ScanObjects.h"
#include "runs/ScanText.h"
#include "util/TestStrings.h"

using namespace scanwin;

namespace {

// One list entry: its error code, its kind, the index of the selected object it came from, its
// size and its attributes.
struct Listed {
    std::int32_t code, kind, objectIndex;
    std::int64_t size;
    std::uint32_t attributes;
};

// The file list by upper-case path.
std::map<std::wstring, Listed> ListOf(const cMvtScanObjectsData& d) {
    std::map<std::wstring, Listed> out;
    // An empty list still reports bounds 0 and 0 with an empty path at 0, so without this check a
    // phantom entry would be read.
    if (d.P_COUNT() == 0) return out;
    // Entries with the same path collapse to the last one, so the map can be smaller than P_COUNT
    // when a file is both walked and selected by name.
    for (std::int32_t i = d.P_LBOUND(); i <= d.P_UBOUND(); ++i)
        out[UpperPath(d.GETPATH(i))] = {d.GETERROR(i), d.GETKIND(i), d.GETOBJECTINDEX(i), d.GETSIZE(i),
                                        d.GETATTRIBUTES(i)};
    return out;
}

using testutil::Narrow;

}  // namespace

TEST(ScanObjectsWin, WalksNestedFoldersAndMarksWhatMustNotBeProcessed) {
    TempTree t;
    const std::wstring sel = t / L"sel";
    MakeDir(sel);
    MakeFile(sel + L"\\a.txt", 5);
    MakeDir(sel + L"\\sub");
    MakeFile(sel + L"\\sub\\b.txt", 7);
    MakeDir(sel + L"\\sub\\deeper");
    MakeFile(sel + L"\\sub\\deeper\\c.txt", 11);
    MakeDir(sel + L"\\empty");
    MakeFile(sel + L"\\h.txt", 13, FILE_ATTRIBUTE_HIDDEN);
    MakeDir(sel + L"\\hdir", FILE_ATTRIBUTE_HIDDEN);
    MakeFile(sel + L"\\hdir\\d.txt", 17);
    MakeFile(sel + L"\\s.txt", 19, FILE_ATTRIBUTE_SYSTEM);
    MakeDir(sel + L"\\excl");
    MakeFile(sel + L"\\excl\\x.txt", 23);
    MakeDir(t / L"outside");
    MakeFile(t / L"outside\\o.txt", 29);
    const bool haveLink = MakeSiblingLink(sel, L"link", L"sub");

    cMvtExcludedFiles ex;
    // Excluded folders are given upper-case with a closing "\"; the walk lists this folder itself
    // with -3 and does not enter it.
    ex.ADDEXCLUDED(UpperPath(sel + L"\\excl\\"), 2);
    cMvtScanObjectsData data;
    {
        cMvtScanObjects scan;
        scan.P_ODATA(&data);
        scan.P_OEXCLUDED(&ex);
        // A doubled closing "\" on the selection still yields the same entries as the plain folder
        // path.
        scan.ADDSCANOBJECTS(sel + L"\\\\", 2, 0);
        scan.ADDSCANOBJECTS(sel + L"\\excl\\x.txt", 1, 1);
        // A missing file and a missing folder are each listed with -2; the folder's entry gets a
        // closing "\".
        scan.ADDSCANOBJECTS(t / L"vanished.txt", 1, 2);
        scan.ADDSCANOBJECTS(t / L"outside", 2, 3);
        scan.ADDSCANOBJECTS(t / L"gone", 2, 4);
        RunAndPump([&] { scan.ThreadBody(); });
    }
    const auto list = ListOf(data);
    const std::wstring S = UpperPath(sel);
    const std::wstring T = UpperPath(t.Root());
    const struct {
        std::wstring path;
        std::int32_t code, kind, object;
        std::int64_t size;
    } want[] = {
        {S + L"\\A.TXT", 0, 1, 0, 5},
        {S + L"\\SUB\\B.TXT", 0, 1, 0, 7},
        {S + L"\\SUB\\DEEPER\\C.TXT", 0, 1, 0, 11},
        {S + L"\\H.TXT", -5, 1, 0, 13},
        {S + L"\\HDIR\\D.TXT", 0, 1, 0, 17},
        {S + L"\\S.TXT", -4, 1, 0, 19},
        {S + L"\\EXCL\\", -3, 2, 0, 0},
        {S + L"\\EXCL\\X.TXT", -3, 1, 1, 23},
        {T + L"\\VANISHED.TXT", -2, 1, 2, 0},
        {T + L"\\OUTSIDE\\O.TXT", 0, 1, 3, 29},
        {T + L"\\GONE\\", -2, 2, 4, 0},
    };
    EXPECT_EQ(list.size(), std::size(want));  // no entry for the empty folder or the link
    for (const auto& w : want) {
        SCOPED_TRACE(Narrow(w.path));
        const auto it = list.find(w.path);
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->second.code, w.code);
        EXPECT_EQ(it->second.kind, w.kind);
        EXPECT_EQ(it->second.objectIndex, w.object);
        EXPECT_EQ(it->second.size, w.size);
    }
    EXPECT_EQ(data.P_COUNT(), static_cast<std::int32_t>(std::size(want)));
    // Every listed size counts in the total, refused ones too: 5+7+11+13+17+19+23+29 = 124.
    EXPECT_EQ(data.P_TOTALBYTES(), 5 + 7 + 11 + 13 + 17 + 19 + 23 + 29);
    // Excluded entries and system files count as errors; hidden and missing ones do not.
    EXPECT_EQ(data.P_ERRORCOUNT(), 3);
    // The system file's 19 and the excluded x.txt's 23; the excluded folder adds 0.
    EXPECT_EQ(data.P_ERRORBYTES(), 19 + 23);
    // Skipping here comes after every check above has run; it only marks the run as lacking the
    // link case.
    if (!haveLink) GTEST_SKIP() << "no directory link could be made here: the link case was left out";
}

TEST(ScanObjectsWin, SystemFilesCanBeLeftOutAndEmptyFoldersGiveNoList) {
    TempTree t;
    MakeDir(t / L"sel");
    MakeFile(t / L"sel\\s.txt", 19, FILE_ATTRIBUTE_SYSTEM);
    MakeFile(t / L"sel\\a.txt", 1);
    MakeDir(t / L"sysdir", FILE_ATTRIBUTE_SYSTEM);
    MakeDir(t / L"nothing");

    cMvtScanObjectsData data;
    cMvtScanObjects scan;
    scan.P_ODATA(&data);
    // Any non-zero value is stored as 1.
    scan.P_SYSTEMIGNORE(7);
    EXPECT_EQ(scan.P_SYSTEMIGNORE(), 1);
    // With system files left out, s.txt and the system folder give no entry at all, not even a
    // refused one, so only a.txt remains and nothing counts as an error.
    scan.ADDSCANOBJECTS(t / L"sel", 2, 0);
    scan.ADDSCANOBJECTS(t / L"sysdir", 2, 1);
    RunAndPump([&] { scan.ThreadBody(); });
    ASSERT_EQ(data.P_COUNT(), 1);
    EXPECT_EQ(UpperPath(data.GETPATH(0)), UpperPath(t / L"sel\\a.txt"));
    EXPECT_EQ(data.P_ERRORCOUNT(), 0);

    // A new run on the same data object replaces the earlier list; an empty result reads as count
    // 0, bounds 0 and 0 and an empty path.
    cMvtScanObjects empty;
    empty.P_ODATA(&data);
    empty.ADDSCANOBJECTS(t / L"nothing", 2, 0);
    RunAndPump([&] { empty.ThreadBody(); });
    EXPECT_EQ(data.P_COUNT(), 0);
    EXPECT_EQ(data.P_LBOUND(), 0);
    EXPECT_EQ(data.P_UBOUND(), 0);
    EXPECT_EQ(data.GETPATH(0), L"");
}

// The temporary files of targets (a run's at work, or a killed run's) are
// never sources of a processing run, in a folder or chosen by name; a secure
// deletion lists them, since one may hold a part of a plain file.
TEST(ScanObjectsWin, TemporaryFilesOfTargetsAreListedOnlyWhenAsked) {
    TempTree t;
    MakeDir(t / L"sel");
    MakeFile(t / L"sel\\a.txt", 1);
    // Only names ending in "~mvt", in any case, are temporaries; "c~mvt.txt" has it in the middle
    // and is always listed.
    MakeFile(t / L"sel\\a.txt.mvt~mvt", 2);
    MakeFile(t / L"sel\\b.doc~MVT", 3);
    MakeFile(t / L"sel\\c~mvt.txt", 4);
    for (const bool listTemps : {false, true}) {
        SCOPED_TRACE(listTemps);
        cMvtScanObjectsData data;
        cMvtScanObjects scan;
        scan.P_ODATA(&data);
        if (listTemps) scan.P_LISTRUNTEMPS(1);
        scan.ADDSCANOBJECTS(t / L"sel", 2, 0);
        scan.ADDSCANOBJECTS(t / L"sel\\b.doc~MVT", 1, 1);
        RunAndPump([&] { scan.ThreadBody(); });
        const auto list = ListOf(data);
        // With listing on, b.doc~MVT comes from both the walk and its own selection: four paths in
        // the map, five entries in the data. With it off, neither route lists it.
        EXPECT_EQ(list.size(), listTemps ? 4u : 2u);
        EXPECT_EQ(list.count(UpperPath(t / L"sel\\a.txt")), 1u);
        EXPECT_EQ(list.count(UpperPath(t / L"sel\\c~mvt.txt")), 1u);
        EXPECT_EQ(list.count(UpperPath(t / L"sel\\a.txt.mvt~mvt")), listTemps ? 1u : 0u);
        EXPECT_EQ(data.P_COUNT(), listTemps ? 5 : 2);
    }
}

TEST(ScanObjectsWin, PathsAtTheLengthLimits) {
    TempTree t;
    // A folder whose path with "\" is exactly 200 characters.
    std::wstring base = t.Root() + L"\\";
    // Pads with 'f' so the folder path is 199 characters, 200 with its "\"; name(total) then gives
    // a leaf making the whole path total characters long.
    base += std::wstring(199 - base.size(), L'f');
    MakeDir(base);
    base += L"\\";
    ASSERT_EQ(base.size(), 200u);
    auto name = [&](std::size_t total) { return std::wstring(total - base.size(), L'n'); };
    MakeFile(base + name(255), 1);                  // 255: processed
    MakeFile(base + name(256), 2);                  // 256: too long
    MakeDir(base + name(254));                      // 254: walked
    MakeFile(base + name(254) + L"\\x", 3);         // its file: too long
    // The "d" at each end makes this name 55 characters, a 255-character folder path that is 256
    // with its "\", so it is refused and its file y never listed.
    MakeDir(base + L"d" + name(254).substr(1) + L"d");  // 255: too long, not walked
    MakeFile(base + L"d" + name(254).substr(1) + L"d\\y", 4);

    cMvtScanObjectsData data;
    cMvtScanObjects scan;
    scan.P_ODATA(&data);
    scan.ADDSCANOBJECTS(base, 2, 0);
    // Selected by name it is listed again with -1, beside the walk's entry for it.
    scan.ADDSCANOBJECTS(base + name(256), 1, 1);   // selected directly
    RunAndPump([&] { scan.ThreadBody(); });
    const auto list = ListOf(data);
    auto code = [&](const std::wstring& p) {
        // Keys are cut to 260 characters, though every path checked here is 256 at most.
        const auto it = list.find(UpperPath(p).substr(0, 260));
        return it == list.end() ? 99 : it->second.code;
    };
    EXPECT_EQ(code(base + name(255)), 0);
    EXPECT_EQ(code(base + name(256)), -1);
    EXPECT_EQ(code(base + name(254) + L"\\x"), -1);
    EXPECT_EQ(code(base + L"d" + name(254).substr(1) + L"d\\"), -1);
    EXPECT_EQ(list.size(), 4u);  // the long file selected directly is listed a second time
    EXPECT_EQ(data.P_COUNT(), 5);
}

TEST(ScanObjectsWin, CancelHalfWayStoresNothingAndTotalsShowAtTheEnd) {
    TempTree t;
    MakeDir(t / L"sel");
    for (int d = 0; d < 4; ++d) {
        MakeDir(t / (L"sel\\d" + std::to_wstring(d)));
        // Four folders of ten 300-byte files: 40 entries and 12,000 bytes.
        for (int f = 0; f < 10; ++f) MakeFile(t / (L"sel\\d" + std::to_wstring(d) + L"\\f" + std::to_wstring(f)), 300);
    }
    constexpr int kPath = 11, kCount = 12, kTotal = 13;

    // Without cancel: the final texts.
    {
        ProgressWindow w({kPath, kCount, kTotal});
        cMvtScanObjectsData data;
        cMvtScanObjects scan;
        scan.P_ODATA(&data);
        scan.P_DLG(w.Handle());
        scan.P_DLGVIEW(1);
        scan.P_CTLPATH(kPath);
        scan.P_CTLCOUNT(kCount);
        scan.P_CTLTOTAL(kTotal);
        scan.ADDSCANOBJECTS(t / L"sel", 2, 0);
        RunAndPump([&] { scan.ThreadBody(); });
        EXPECT_EQ(data.P_COUNT(), 40);
        ASSERT_FALSE(w.texts[kTotal].empty());
        EXPECT_EQ(w.texts[kCount].back(), L"40");
        // The 12,000 bytes show as "12 KB" with the exact count beside it.
        EXPECT_EQ(w.texts[kTotal].back(), L"12 KB (12,000 Bytes)");
    }

    // Progress after every accepted entry; the cancel word is set from the
    // dialog's side on the fifth update.
    ProgressWindow w({kPath, kCount, kTotal});
    std::atomic<std::int32_t> cancel{0};
    int updates = 0, afterCancel = 0;
    // Runs for each text sent to the dialog; only count updates are tallied, and any that came
    // after the cancel was set would show the scanner going on.
    w.onText = [&](int id, const std::wstring&) {
        if (id != kCount) return;
        if (cancel.load()) ++afterCancel;
        if (++updates == 5) cancel.store(1);
    };
    cMvtScanObjectsData data;
    // A list left from an earlier run, which the cancel must not leave in place.
    data.DIMFILES(0, 2, 3, 99, 1, 9);  // a previous list
    cMvtScanObjects scan;
    scan.P_ODATA(&data);
    scan.P_CANCELPTR(&cancel);
    scan.P_DLG(w.Handle());
    scan.P_DLGVIEW(1);
    scan.P_CTLPATH(kPath);
    scan.P_CTLCOUNT(kCount);
    scan.P_CTLTOTAL(kTotal);
    // Interval 0 sends progress after every accepted entry, so the cancel lands after exactly
    // five.
    scan.SetProgressInterval(0);
    scan.ADDSCANOBJECTS(t / L"sel", 2, 0);
    RunAndPump([&] { scan.ThreadBody(); });
    // The scanner stopped at the fifth update: nothing more was shown, the earlier list and all
    // totals were cleared, and the total control kept only its five progress texts.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(afterCancel, 0);
    EXPECT_EQ(data.P_COUNT(), 0);
    EXPECT_EQ(data.P_UBOUND(), 0);
    EXPECT_EQ(data.P_TOTALBYTES(), 0);
    EXPECT_EQ(data.P_ERRORCOUNT(), 0);
    EXPECT_EQ(w.texts[kTotal].size(), 5u);  // no final display either
}

// A folder whose listing stops part-way (a pulled stick, a failing disk)
// is listed itself, after what was read of it, so that no run takes the
// rest of it for nothing; the folders around it are read whole. A stop
// at the very first further entry is still one.
TEST(ScanObjectsWin, AListingThatStopsPartWayNamesItsFolder) {
    TempTree t;
    MakeDir(t / L"sel");
    MakeFile(t / L"sel\\a.txt", 1);
    MakeDir(t / L"sel\\cut");
    for (int f = 0; f < 6; ++f) MakeFile(t / (L"sel\\cut\\f" + std::to_wstring(f)), 10);
    MakeFile(t / L"sel\\z.txt", 2);
    MakeDir(t / L"other");
    MakeFile(t / L"other\\o.txt", 3);
    const std::wstring cut = UpperPath(t / L"sel\\cut\\");
    for (const std::size_t stopAt : {std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(stopAt);
        cMvtScanObjectsData data;
        cMvtScanObjects scan;
        scan.P_ODATA(&data);
        std::vector<std::wstring> patterns;
        // Called for each folder listing with its search pattern and the count of entries read; a
        // non-zero return ends that listing as the given system error. Only sel\cut fails, at 1 or
        // at 5.
        scan.SetListingStop([&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
            patterns.push_back(UpperPath(pattern));
            return UpperPath(pattern) == cut + L"*" && read == stopAt ? ERROR_DEV_NOT_EXIST : 0;
        });
        scan.ADDSCANOBJECTS(t / L"sel", 2, 0);
        scan.ADDSCANOBJECTS(t / L"other", 2, 1);
        RunAndPump([&] { scan.ThreadBody(); });

        const auto list = ListOf(data);
        int fromCut = 0;
        std::int32_t cutAt = -1, lastOfCut = -1;
        for (std::int32_t i = data.P_LBOUND(); i <= data.P_UBOUND(); ++i) {
            const std::wstring p = UpperPath(data.GETPATH(i));
            if (p == cut) {
                cutAt = i;
            } else if (p.rfind(cut, 0) == 0) {
                ++fromCut;
                lastOfCut = i;
            }
        }
        ASSERT_NE(cutAt, -1);
        // The cut folder is one entry coded FILE_NOTFULLYREAD, kind 2, object 0, size 0, placed
        // after every entry read from it, and fewer than all six files came through.
        const Listed& folder = list.at(cut);
        EXPECT_EQ(folder.code, cMvtScanObjectsError::FILE_NOTFULLYREAD());
        EXPECT_EQ(folder.kind, 2);
        EXPECT_EQ(folder.objectIndex, 0);
        EXPECT_EQ(folder.size, 0);
        EXPECT_GT(cutAt, lastOfCut);
        EXPECT_LT(fromCut, 6);
        // What the stop left unread is not in the list; the rest is whole.
        EXPECT_EQ(list.size(), static_cast<std::size_t>(fromCut) + 4);
        for (const wchar_t* whole : {L"sel\\a.txt", L"sel\\z.txt", L"other\\o.txt"})
            EXPECT_EQ(list.count(UpperPath(t / whole)), 1u) << Narrow(whole);
        // Only the files read from cut add to the total, 10 bytes each, and the stop counts as no
        // error.
        EXPECT_EQ(data.P_TOTALBYTES(), 1 + 2 + 3 + 10 * fromCut);
        EXPECT_EQ(data.P_ERRORCOUNT(), 0);
        // Every folder's listing went through the stop.
        EXPECT_NE(std::find(patterns.begin(), patterns.end(), UpperPath(t / L"other\\*")), patterns.end());
    }
}

TEST(ScanDrivesWin, FreeBytesAndFileCountsPerDrive) {
    // Objects 0 and 1 on drive 0 (C:), object 2 on drive 1, a drive that is gone.
    cMvtScanObjectData objects;
    // Tables filled by index; Q: is used as a removed drive only when the system reports no root
    // there, and otherwise the test is skipped before anything runs.
    objects.DIMOBJECTS(0, 2, 3);
    objects.SETOBJECT(0, L"C:\\a.txt", 1, -1, 0, 0);
    objects.SETOBJECT(1, L"C:\\b.txt", 1, -1, 0, 0);
    objects.SETOBJECT(2, L"Q:\\docs", 2, 0, 1, 0);
    cMvtScanDriveData drives;
    drives.DIMDRIVES(0, 1, 2);
    drives.SETDRIVE(0, L"C:", L"NTFS", 3, 4096, 0, 0);
    const wchar_t* gone = GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR ? L"Q:" : nullptr;
    if (!gone) GTEST_SKIP() << "Q: exists here; the removed-drive case needs a free letter";
    drives.SETDRIVE(1, gone, L"NTFS", 3, 4096, 0, 0);
    cMvtScanObjectsData files;
    files.DIMFILES(0, 12, 13, 0, 0, 0);
    files.SETFILE(0, L"C:\\a.txt", 1, 1, 0, 0, 0);
    files.SETFILE(1, L"C:\\b.txt", 1, 1, 0, 1, 0);
    // Files 2 to 12 belong to object 2; the last carries -5.
    for (std::int32_t i = 2; i < 13; ++i)
        files.SETFILE(i, L"Q:\\docs\\f" + std::to_wstring(i), 1, 1, 0, 2, i == 12 ? -5 : 0);

    cMvtScanDrives scan;
    scan.P_OFILEDATA(&files);
    scan.P_OOBJECTDATA(&objects);
    scan.P_ODRIVEDATA(&drives);
    RunAndPump([&] { scan.ThreadBody(); });
    // C: reports free space; the missing drive reports 0 free bytes yet counts all eleven of its
    // files.
    EXPECT_EQ(scan.P_RESULT(), 1);
    EXPECT_GT(drives.GETFREEBYTES(0), 0);
    EXPECT_EQ(drives.GETFILECOUNT(0), 2);
    EXPECT_EQ(drives.GETFREEBYTES(1), 0);
    EXPECT_EQ(drives.GETFILECOUNT(1), 11);  // refused entries count too
}
