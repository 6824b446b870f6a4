// The work loops against what only Windows does: a source another program
// holds open, a target name the system refuses, and a disk that
// fills up during encryption (the 8 MiB tmpfs drive U:).
#include <windows.h>

#include <gtest/gtest.h>

#include "CryptLoopTestUtil.h"
#include "engine/FileFormat.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/EndReport.h"
#include "runs/EntryChecks.h"

using namespace looptest;

namespace {

std::wstring In(const std::wstring& dir, const std::wstring& name) { return dir + L"\\" + name; }

TEST(CryptLoopsWin, ALockedSourceStopsTheRunAndNothingIsLeftBehind) {
    Harness h;
    const Bytes data = PatternBytes(4000, 1);
    WriteBytes(In(h.dir, L"locked.txt"), data);
    WriteBytes(In(h.dir, L"after.txt"), data);
    HANDLE lock = CreateFileW(In(h.dir, L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.Select({{In(h.dir, L"locked.txt")}, {In(h.dir, L"after.txt")}});
    EXPECT_EQ(h.Run(1), 1);
    CloseHandle(lock);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kAccessDenied);
    EXPECT_EQ(h.files.GETICON(0), static_cast<std::int32_t>(OutcomeIcon::Fatal));
    EXPECT_EQ(h.stats.accessDenied, 1);
    EXPECT_EQ(h.files.GETMSGID(1), 0);
    EXPECT_FALSE(Exists(In(h.dir, L"locked.txt.mvt")));
    EXPECT_FALSE(Exists(In(h.dir, L"after.txt.mvt")));
    EXPECT_EQ(ReadBytes(In(h.dir, L"after.txt")), data);
}

// A leftover of the target that cannot be removed is named, with the
// system's reason, as what is in the way: never as the target's name taken.
TEST(CryptLoopsWin, ALeftoverThatCannotBeRemovedIsNamedWithTheSystemsReason) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "held by another program");
        Harness h;
        const Bytes data = PatternBytes(4000, 1), left = PatternBytes(100, 2);
        const std::wstring source = In(h.dir, L"a.txt"), target = source + L".mvt";
        const std::wstring leftover = mvtformat::RunTempName(target, mvtformat::TempKind::Target, 0);
        WriteBytes(source, data);
        WriteBytes(leftover, left);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (readOnly)
            ASSERT_TRUE(SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_READONLY));
        else
            held = CreateFileW(leftover.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_TRUE(readOnly || held != INVALID_HANDLE_VALUE);
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
        h.Select({{source}});
        EXPECT_EQ(h.Run(1), 0);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        const DWORD why = readOnly ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION;
        EXPECT_EQ(h.files.GETMSGID(0), txt::kLeftoverInTheWay);
        EXPECT_EQ(h.files.GETMSGEXTRA(0), leftover);
        EXPECT_EQ(h.files.GETSYSERROR(0), why);
        EXPECT_EQ(h.stats.leftoversInTheWay, 1);
        EXPECT_EQ(h.stats.targetExists, 0);
        EXPECT_EQ(ReadBytes(source), data);
        EXPECT_EQ(ReadBytes(leftover), left);
        EXPECT_FALSE(Exists(target));
        ReportInput in{&h.files, &h.drives, &h.stats, &h.texts, 1};
        const auto info = ReportInfoMessage(in, 0);
        ASSERT_TRUE(info);
        EXPECT_NE(info->text.find(NameOf(leftover)), std::wstring::npos);
        EXPECT_NE(info->text.find(platform::SystemErrorText(why)), std::wstring::npos) << info->text;
        SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(CryptLoopsWin, APreExistingTargetSurvivesAFailedDecryption) {
    // The target name comes from inside the encrypted file: a file of that
    // name that is held open must survive the refused run untouched.
    Harness h;
    const Bytes plain = PatternBytes(3000, 2), other = PatternBytes(40, 3);
    WriteBytes(In(h.dir, L"doc.txt"), plain);
    h.Select({{In(h.dir, L"doc.txt")}});
    ASSERT_EQ(h.Run(1), 0);
    WriteBytes(In(h.dir, L"doc.txt"), other);
    HANDLE lock = CreateFileW(In(h.dir, L"doc.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    h.ini.I_KILLAFTERDECRYPTFILE(1);
    h.Select({{In(h.dir, L"doc.txt.mvt")}});
    h.Run(2);
    CloseHandle(lock);
    EXPECT_NE(h.files.GETMSGID(0), 0);
    EXPECT_EQ(ReadBytes(In(h.dir, L"doc.txt")), other);
    EXPECT_TRUE(Exists(In(h.dir, L"doc.txt.mvt")));
}

TEST(CryptLoopsWin, AFolderWhereTheTargetWouldGoIsLeftAloneAndTheRunGoesOn) {
    // The system refuses the target; the name exists, so the file is
    // skipped and nothing of that name is removed.
    Harness h;
    const Bytes data = PatternBytes(1000, 4);
    WriteBytes(In(h.dir, L"a.txt"), data);
    WriteBytes(In(h.dir, L"b.txt"), data);
    ASSERT_TRUE(CreateDirectoryW(In(h.dir, L"a.txt.mvt").c_str(), nullptr));
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.Select({{In(h.dir, L"a.txt")}, {In(h.dir, L"b.txt")}});
    EXPECT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kNameExists);
    EXPECT_EQ(h.files.GETMSGEXTRA(0), In(h.dir, L"a.txt.mvt"));
    EXPECT_TRUE(platform::DirectoryExists(In(h.dir, L"a.txt.mvt")));
    EXPECT_EQ(ReadBytes(In(h.dir, L"a.txt")), data);
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_TRUE(Exists(In(h.dir, L"b.txt.mvt")));
}

// U: is an 8 MiB tmpfs under the test Wine prefix; absent elsewhere.
bool ScratchDriveU() {
    return GetDriveTypeW(L"U:\\") == DRIVE_FIXED && std::getenv("MVT_DRIVE_U") != nullptr;
}

TEST(CryptLoopsWin, AFullDiskSkipsTheFileKeepsItsSourceAndLeavesNoPartialTarget) {
    if (!ScratchDriveU()) GTEST_SKIP() << "drive U: (8 MiB tmpfs, MVT_DRIVE_U) is not mapped in this Wine prefix";
    const std::wstring dir = L"U:\\loopfull";
    CreateDirectoryW(dir.c_str(), nullptr);
    Harness h;
    const Bytes data = PatternBytes(5 * 1048576, 5);
    WriteBytes(In(dir, L"big.dat"), data);
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    // The drive scan saw room enough: the disk fills during the run.
    h.Select({{In(dir, L"big.dat")}}, INT64_C(1) << 40, 4096, DRIVE_FIXED, 0, L"U:");
    EXPECT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kNoSpace);
    EXPECT_EQ(h.stats.noSpace, 1);
    EXPECT_EQ(ReadBytes(In(dir, L"big.dat")), data);
    EXPECT_FALSE(Exists(In(dir, L"big.dat.mvt")));
    EXPECT_FALSE(Exists(mvtformat::RunTempName(In(dir, L"big.dat.mvt"), mvtformat::TempKind::Target, 0)));
    std::uint32_t err = 0;
    platform::RemoveFile(In(dir, L"big.dat"), err);
    RemoveDirectoryW(dir.c_str());
}

TEST(CryptLoopsWin, AFullDiskGivesTheSameOutcomesWithAndWithoutFlushWorkers) {
    // While finished files wait for their flush, their sources still take
    // room: a file that fits once they have gone must not be reported as
    // "no space", and one that does not fit must be.
    if (!ScratchDriveU()) GTEST_SKIP() << "drive U: (8 MiB tmpfs, MVT_DRIVE_U) is not mapped in this Wine prefix";
    const std::wstring dir = L"U:\\looppipe";
    RunTrace traces[2];
    for (int workers : {0, 4}) {
        CreateDirectoryW(dir.c_str(), nullptr);
        Harness h;
        std::vector<Item> items;
        for (int k = 0; k < 11; ++k) {
            const std::wstring name = L"f" + std::to_wstring(k) + L".bin";
            WriteBytes(In(dir, name), PatternBytes(600000, static_cast<std::uint32_t>(k + 1)));
            items.push_back({In(dir, name)});
            if (k == 6) {
                WriteBytes(In(dir, L"wide.bin"), PatternBytes(1040000, 77));
                items.push_back({In(dir, L"wide.bin")});
            }
        }
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
        h.run.flushWorkers = workers;
        h.Select(items, INT64_C(1) << 40, 4096, DRIVE_FIXED, 0, L"U:");
        traces[workers ? 1 : 0] = RunAndTrace(h, 1, dir);
        if (workers == 0) {
            EXPECT_EQ(h.stats.noSpace, 1);  // wide.bin alone does not fit
            EXPECT_EQ(h.stats.done, 11);
        }
        for (const auto& it : items) {
            std::uint32_t err = 0;
            platform::RemoveFile(it.path, err);
            platform::RemoveFile(it.path + L".mvt", err);
        }
        RemoveDirectoryW(dir.c_str());
    }
    EXPECT_EQ(traces[1].result, traces[0].result);
    EXPECT_EQ(traces[1].lines, traces[0].lines);
}

}  // namespace

namespace {

// T: is a 16 MiB tmpfs kept for free-space wipes; absent elsewhere.
bool ScratchDriveT() {
    return GetDriveTypeW(L"T:\\") == DRIVE_FIXED && std::getenv("MVT_DRIVE_T") != nullptr;
}

TEST(CryptLoopsWin, AMarkedDriveHasItsFreeSpaceWipedAfterItsFilesAreEncrypted) {
    if (!ScratchDriveT()) GTEST_SKIP() << "drive T: (16 MiB tmpfs, MVT_DRIVE_T) is not mapped in this Wine prefix";
    const std::wstring dir = L"T:\\wipefree";
    CreateDirectoryW(dir.c_str(), nullptr);
    Harness h;
    WriteBytes(In(dir, L"a.txt"), PatternBytes(20000, 6));
    RecordingView view;
    h.run.view = &view;
    h.run.freeSpace = &h.freeSpace;
    h.ini.I_KILLAFTERENCRYPTFILE(0);  // the drive's mark deletes the source all the same
    h.Select({{In(dir, L"a.txt")}}, INT64_C(1) << 30, 4096, DRIVE_FIXED, /*wipeMark=*/2, L"T:");
    h.drives.SETDRIVE(0, L"T:", L"NTFS", DRIVE_FIXED, 4096, 2, 0);
    ULARGE_INTEGER before{}, after{};
    GetDiskFreeSpaceExW(L"T:\\", &before, nullptr, nullptr);
    EXPECT_EQ(h.Run(1), 0);
    GetDiskFreeSpaceExW(L"T:\\", &after, nullptr, nullptr);
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_EQ(h.stats.freeSpaceWipeFailed, 0);
    EXPECT_FALSE(Exists(In(dir, L"a.txt")));
    EXPECT_TRUE(Exists(In(dir, L"a.txt.mvt")));
    bool completing = false, passTwo = false;
    for (const auto& [c, t] : view.texts) {
        if (c == IDT_RUN_PHASE && t == h.texts.GetText(txt::kCompleting)) completing = true;
        if (c == IDT_RUN_PHASE && t == h.texts.GetText(txt::kWipeFreeSpace) + L" ( 2/2 )") passTwo = true;
    }
    EXPECT_TRUE(completing);
    EXPECT_TRUE(passTwo);
    // The fill files are gone: the space is back, less the new file.
    EXPECT_GE(after.QuadPart + 256 * 1024, before.QuadPart);
    std::uint32_t err = 0;
    platform::RemoveFile(In(dir, L"a.txt.mvt"), err);
    RemoveDirectoryW(dir.c_str());
}


// A stop ends the files, not the protection of those already deleted: the
// marked drive's free space is still wiped where a source went unwiped, and
// only a second cancel during that wipe leaves the drive named in the report.
TEST(CryptLoopsWin, AStoppedRunStillWipesTheFreeSpaceWhereItDeletedASource) {
    if (!ScratchDriveT()) GTEST_SKIP() << "drive T: (16 MiB tmpfs, MVT_DRIVE_T) is not mapped in this Wine prefix";
    struct Case {
        const char* what;
        bool failSecondDelete, cancelAfterFirst, cancelTheWipe;
    } kCases[] = {
        {"stopped by a failed delete", true, false, false},
        {"cancelled after the first file", false, true, false},
        {"cancelled, and the wipe cancelled too", false, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::wstring dir = L"T:\\stopped";
        CreateDirectoryW(dir.c_str(), nullptr);
        Harness h;
        WriteBytes(In(dir, L"a.txt"), PatternBytes(20000, 1));
        WriteBytes(In(dir, L"b.txt"), PatternBytes(20000, 2));
        RecordingView view;
        h.run.view = &view;
        h.run.freeSpace = &h.freeSpace;
        if (c.cancelTheWipe) {
            view.cancel = &h.cancel;
            view.cancelOnBar = IDC_RUN_PHASEBAR;
            view.cancelAtPercent = 1;
            view.cancelAfterText = h.texts.GetText(99);  // during the wipe, not before it
        }
        int removals = 0;
        h.run.removeFile = [&](const std::wstring& path) {
            if (++removals == 2 && c.failSecondDelete) return false;
            std::uint32_t err = 0;
            const bool ok = platform::RemoveFile(path, err);
            if (c.cancelAfterFirst) h.cancel.store(1);
            return ok;
        };
        h.ini.I_KILLAFTERENCRYPTFILE(0);  // the drive's mark deletes the sources unwiped
        h.Select({{In(dir, L"a.txt")}, {In(dir, L"b.txt")}}, INT64_C(1) << 30, 4096, DRIVE_FIXED, /*wipeMark=*/2,
                 L"T:");
        h.drives.SETDRIVE(0, L"T:", L"NTFS", DRIVE_FIXED, 4096, 2, 0);
        h.Run(1);
        EXPECT_EQ(h.stats.done, 1);
        EXPECT_FALSE(Exists(In(dir, L"a.txt")));
        EXPECT_TRUE(Exists(In(dir, L"b.txt")));
        bool wipeStarted = false, completed = false;
        for (const auto& [control, text] : view.texts) {
            if (control == IDT_RUN_PHASE && text == h.texts.GetText(99)) wipeStarted = true;
            if (control == IDT_RUN_PHASE && text == h.texts.GetText(266)) completed = true;
        }
        EXPECT_TRUE(wipeStarted);
        EXPECT_EQ(completed, !c.cancelTheWipe);
        EXPECT_EQ(h.stats.plaintextLeft, c.cancelTheWipe ? 1 : 0);
        if (c.cancelTheWipe)
            EXPECT_EQ(h.drives.GETMSGID(0), txt::kPlaintextLeftOnDrive);
        else
            EXPECT_NE(h.drives.GETMSGID(0), txt::kPlaintextLeftOnDrive);
        EXPECT_EQ(h.stats.freeSpaceWipeFailed, 0);
        // The run's own cancel is still there for the dialog.
        EXPECT_EQ(h.cancel.load() != 0, c.cancelAfterFirst);
        platform::RemoveTree(dir);
    }
}

}  // namespace
