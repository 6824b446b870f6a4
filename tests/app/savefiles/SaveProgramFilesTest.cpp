// The backup's decisions: which files, the dated folder, the names in it,
// the row outcomes and the progress figure.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/MainProgram.h"
#include "app/SaveProgramFiles.h"
#include "SaveFilesTestUtil.h"
#include "util/BoundProgram.h"

namespace {

// Takes the program file first and the data folder second, the reverse of BindProgram's order.
std::unique_ptr<MainProgram> ProgramIn(const std::wstring& programFile, const std::wstring& dataFolder) {
    return testutil::BindProgram(dataFolder, programFile);
}

TEST(SaveProgramFiles, ListsTheInstallationsFilesThatExistInOrder) {
    // The program folder is also the data folder, so every source lies under R:\Tools.
    const auto p = ProgramIn(L"R:\\Tools\\mvt.exe", L"R:\\Tools");
    // The PAD program and the copy program count as missing, so the list must leave them out and
    // keep the order of the rest.
    const std::set<std::wstring> missing = {p->State.Paths.PadProgramPath, p->State.Paths.CopyProgramPath};
    const BackupSources sources = savetest::SourcesOf(*p);
    const auto files = BackupCandidates(sources, [&](const std::wstring& f) { return !missing.count(f); });
    // The program path is expected in lower case, while the other paths keep the case they have in
    // the sources.
    const std::vector<std::wstring> want = {L"r:\\tools\\mvt.exe", L"R:\\Tools\\init.exe", L"R:\\Tools\\mvt.bmp",
                                            L"R:\\Tools\\mvt.ini", L"R:\\Tools\\mvt.phr", L"R:\\Tools\\PAD"};
    EXPECT_EQ(files, want);
    // When no file exists, the list is empty.
    EXPECT_TRUE(BackupCandidates(sources, [](const std::wstring&) { return false; }).empty());
}

TEST(SaveProgramFiles, DatedFolderAndStoredNames) {
    // A root that already ends in a backslash gets no second one. The folder name is the
    // timestamp, then "_v", then the version.
    EXPECT_EQ(BackupFolderName(L"D:\\", L"20260314_093015", L"02040033"), L"D:\\20260314_093015_v02040033");
    EXPECT_EQ(BackupFolderName(L"E:\\Backups", L"20260314_093015", L"02040033"),
              L"E:\\Backups\\20260314_093015_v02040033");
    constexpr struct {
        const wchar_t* source;
        const wchar_t* target;
    } kNames[] = {
        {L"r:\\tools\\mvt.exe", L"F:\\b\\mvt.ex_"},
        {L"R:\\TOOLS\\INIT.EXE", L"F:\\b\\INIT.ex_"},
        {L"R:\\TOOLS\\mvt.bmp", L"F:\\b\\mvt.bmp"},
        {L"R:\\My.Folder\\PAD", L"F:\\b\\PAD"},              // a dot in the folder is no extension
        {L"R:\\TOOLS\\setup.exe.bak", L"F:\\b\\setup.exe.bak"},  // only the last extension counts
    };
    // Only the last extension of the file name is looked at: an "exe" in any case becomes "ex_",
    // while the base name keeps its case.
    for (const auto& k : kNames) {
        SCOPED_TRACE(k.source);
        EXPECT_EQ(BackupTargetPath(L"F:\\b", k.source), k.target);
    }
}

TEST(SaveProgramFiles, RowStatusAndPercent) {
    EXPECT_EQ(BackupRowStatus(0, 1, L"OK"), L"OK");
    // A nonzero error wins over the verify flag. Only error 0 with verified 0 gives VERIFY ERROR.
    EXPECT_EQ(BackupRowStatus(80, 0, L"OK"), L"ERROR 80");
    EXPECT_EQ(BackupRowStatus(112, 1, L"OK"), L"ERROR 112");
    EXPECT_EQ(BackupRowStatus(0, 0, L"OK"), L"VERIFY ERROR");
    // Nothing to copy (every file empty) is no division by zero.
    EXPECT_EQ(BackupPercent(0, 0), 0);
    EXPECT_EQ(BackupPercent(5, 0), 0);
    // The percentage of done over total is truncated and held at 100: 1 of 3 gives 33, and 4 of 3
    // gives 100.
    EXPECT_EQ(BackupPercent(1, 3), 33);
    EXPECT_EQ(BackupPercent(3, 3), 100);
    EXPECT_EQ(BackupPercent(4, 3), 100);
}

}  // namespace
