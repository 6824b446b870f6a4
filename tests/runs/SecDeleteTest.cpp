// The secure deletion of a file list on real trees: every file overwritten
// before it goes, refusals kept and reported, the first failure ends the
// list, a cancel leaves the interrupted file, links go without their targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "CryptLoopTestUtil.h"
#include "platform/File.h"
#include "runs/EndReport.h"
#include "runs/EntryChecks.h"
#include "runs/ScanSystem.h"
#include "runs/SecDelete.h"

using namespace looptest;

namespace {

// Takes the separator the harness folder already uses, so the built paths match the platform.
std::wstring Sep(const Harness& h) { return h.dir.find(L'\\') != std::wstring::npos ? L"\\" : L"/"; }

// A harness with a tree under its folder and a deletion run over it.
struct DeleteFixture {
    Harness h;
    SecDeleteRun run;
    RecordingView view;
    // The content each file was written with, to compare against after the run.
    std::map<std::wstring, Bytes> original;
    std::map<std::wstring, Bytes> atDeletion;  // what each file held when it was removed
    // The selection handed to Harness::Select in Run, in the order Add was called.
    std::vector<Item> items;

    // Points every input of the run at the harness's records. The view shares the cancel flag, so
    // it can stop the run from a progress callback.
    DeleteFixture() {
        run.wipe = &h.wipe;
        run.texts = &h.texts;
        run.files = &h.files;
        run.objects = &h.objects;
        run.drives = &h.drives;
        run.stats = &h.stats;
        run.cancel = &h.cancel;
        run.idleSeconds = &h.idle;
        run.view = &view;
        view.cancel = &h.cancel;
        // Keeps what each file held just before removal, which lets the tests check it was
        // overwritten first.
        run.removeFile = [this](const std::wstring& p) {
            atDeletion[p] = ReadBytes(p);
            std::uint32_t err = 0;
            return platform::RemoveFile(p, err);
        };
    }
    std::wstring Path(const std::wstring& rel) {
        std::wstring p = h.dir + Sep(h) + rel;
        // On backslash hosts every '/' in rel is turned into '\', so the tests can write
        // "sub/b.doc" on every platform.
        if (Sep(h) == L"\\")
            for (auto& c : p)
                if (c == L'/') c = L'\\';
        return p;
    }
    // Creates the parent folders and writes a pattern seeded by the number of files so far plus 7,
    // so no two files hold the same bytes. The tests read each file's record by its position in
    // Add order.
    std::wstring Add(const std::wstring& rel, std::size_t size, std::uint32_t attributes = 0) {
        const std::wstring p = Path(rel);
        std::uint32_t err = 0;
        platform::CreateDirectories(p.substr(0, p.find_last_of(L"\\/")), err);
        original[p] = PatternBytes(size, static_cast<std::uint32_t>(original.size() + 7));
        WriteBytes(p, original[p]);
        items.push_back({p, attributes});
        return p;
    }
    // Every Add must come before this, since the selection is taken here.
    platform::Outcome Run() {
        h.Select(items);
        return SecDeleteFileList(run);
    }
    std::vector<ReportRow> Report() {
        ReportInput in;
        in.files = &h.files;
        in.drives = &h.drives;
        in.stats = &h.stats;
        in.texts = &h.texts;
        in.action = 3;
        in.countRefused = true;
        return BuildReportRows(in);
    }
    // True when text occurs anywhere inside any row's text.
    static bool Lists(const std::vector<ReportRow>& rows, const std::wstring& text) {
        for (const auto& r : rows)
            if (r.text.find(text) != std::wstring::npos) return true;
        return false;
    }
};

// The run is repeated for 1, 3 and 7 overwrite passes, each on a fresh tree.
TEST(SecDelete, TreeIsOverwrittenAndDeletedWithEveryCycleCount) {
    for (const int passes : {1, 3, 7}) {
        SCOPED_TRACE(passes);
        DeleteFixture f;
        f.run.passes = passes;
        f.Add(L"a.txt", 1);
        f.Add(L"empty.bin", 0);
        f.Add(L"sub/b.doc", 70000);
        f.Add(L"sub/deeper/big.dat", 2 * 1048576 + 5);
        f.Add(L"sub/deeper/hidden.ini", 300, scanattr::kHidden);
        ASSERT_TRUE(f.Run().Ok());
        EXPECT_EQ(f.h.stats.entries, 5);
        EXPECT_EQ(f.h.stats.done, 5);
        EXPECT_EQ(f.h.stats.refused + f.h.stats.failed, 0);
        // 2 × 1048576 + 70306 is the total size of the five files (1 + 0 + 70000 + 2097157 + 300),
        // so every byte was counted at least once.
        EXPECT_GE(f.h.stats.bytesDone, 2 * 1048576 + 70306);
        for (const auto& [path, bytes] : f.original) {
            SCOPED_TRACE(std::filesystem::path(path).string());
            EXPECT_FALSE(Exists(path));
            ASSERT_EQ(f.atDeletion.count(path), 1u);
            const Bytes& seen = f.atDeletion[path];
            // The file may have grown while it was overwritten, so only its first original-length
            // bytes are compared; the empty file has nothing to compare.
            ASSERT_GE(seen.size(), bytes.size());
            // Nothing of the content is left where it was.
            if (!bytes.empty()) {
                EXPECT_NE(Bytes(seen.begin(), seen.begin() + bytes.size()), bytes);
            }
        }
        // The folders stay, empty.
        EXPECT_TRUE(platform::DirectoryExists(f.Path(L"sub/deeper")));
        // Only the big file moves the bar; the counter runs over the entries.
        for (const auto& [control, percent] : f.view.bars) EXPECT_EQ(control, IDC_SEC_BAR);
        EXPECT_FALSE(f.view.bars.empty());
        bool counted = false;
        // The counter text reads entries done out of the total.
        for (const auto& [control, text] : f.view.texts) counted |= control == IDT_SEC_COUNTER && text == L"5 / 5";
        EXPECT_TRUE(counted);
    }
}

// Read-only, system, locked and excluded files are each refused and left as they were. Only
// plain.txt is deleted, and the run ends Failed with four report rows.
TEST(SecDelete, RefusedEntriesAreKeptCountedAndReported) {
    DeleteFixture f;
    f.run.passes = 3;
    const auto readOnly = f.Add(L"ro.txt", 100, scanattr::kReadOnly);
    const auto system = f.Add(L"sub/sys.dat", 100, scanattr::kSystem);
    const auto locked = f.Add(L"sub/locked.txt", 100);
    const auto excluded = f.Add(L"sub/pagefile.sys", 100);
    const auto plain = f.Add(L"sub/plain.txt", 100);
    // items[3] is pagefile.sys, the fourth file added.
    f.items[3].code = cMvtScanObjectsError::FILE_EXCLUDED();
#ifdef _WIN32
    // Held open alone by someone else: the run cannot have it alone.
    platform::File holder;
    std::uint32_t err = 0;
    ASSERT_TRUE(holder.Open(locked, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareNone,
                            0, err));
#else
    // Without a share-none open elsewhere, the canOpen hook refuses the locked file instead.
    f.run.canOpen = [&](const std::wstring& p) { return p != locked; };
#endif
    const platform::Outcome ended = f.Run();
    EXPECT_EQ(ended.Is(), platform::Ending::Failed);
    EXPECT_EQ(ReportedEntries(f.h.stats, true), 4) << "the rows of the end report";
#ifdef _WIN32
    // Closed before the locked file's content is read back below.
    holder.Close();
#endif
    for (const auto& p : {readOnly, system, locked, excluded}) {
        EXPECT_TRUE(Exists(p));
        EXPECT_EQ(ReadBytes(p), f.original[p]);
    }
    EXPECT_FALSE(Exists(plain));
    const RunStatistics& s = f.h.stats;
    EXPECT_EQ(s.refused, 4);
    EXPECT_EQ(s.done, 1);
    // The four refusals are spread over the four reason counters.
    EXPECT_EQ(s.readOnlyFiles + s.systemFiles + s.accessDenied + s.excludedFiles, 4);
    EXPECT_EQ(f.h.files.GETMSGID(0), txt::kReadOnly);
    EXPECT_EQ(f.h.files.GETMSGID(1), txt::kSystemFile);
    EXPECT_EQ(f.h.files.GETMSGID(2), txt::kAccessDenied);
    EXPECT_EQ(f.h.files.GETMSGID(3), txt::kExcludedFile);
    const auto rows = f.Report();
    for (const auto& p : {readOnly, system, locked, excluded})
        EXPECT_TRUE(DeleteFixture::Lists(rows, std::filesystem::path(p).filename().wstring()));
}

TEST(SecDelete, FileThatCannotBeDeletedEndsTheListAndIsReported) {
    DeleteFixture f;
    const auto first = f.Add(L"first.txt", 10);
    const auto stuck = f.Add(L"stuck.txt", 4000);
    const auto after = f.Add(L"after.txt", 10);
    // Records the content like the default hook, but never removes stuck.txt, so its removal fails
    // after the overwrite.
    f.run.removeFile = [&](const std::wstring& p) {
        f.atDeletion[p] = ReadBytes(p);
        std::uint32_t err = 0;
        return p != stuck && platform::RemoveFile(p, err);
    };
    const platform::Outcome ended = f.Run();
    EXPECT_EQ(ended.Is(), platform::Ending::Failed);
    // Only stuck.txt is reported; after.txt is never reached.
    EXPECT_EQ(ReportedEntries(f.h.stats, true), 1);
    EXPECT_FALSE(Exists(first));
    // Overwritten but still there; the rest untouched.
    ASSERT_TRUE(Exists(stuck));
    EXPECT_NE(ReadBytes(stuck), f.original[stuck]);
    EXPECT_EQ(ReadBytes(after), f.original[after]);
    EXPECT_EQ(f.h.stats.overwrittenNotDeleted, 1);
    EXPECT_EQ(f.h.stats.failed, 1);
    EXPECT_EQ(f.h.files.GETMSGID(1), txt::kOverwrittenNotDeleted);
    EXPECT_EQ(ReportSummaryIcon(f.h.stats), OutcomeIcon::Fatal);
    EXPECT_TRUE(DeleteFixture::Lists(f.Report(), L"stuck.txt"));
}

// Cancels once the bar reaches 40 percent, which falls inside big.dat's three passes over 3 MB.
// small.txt is gone by then and later.txt is never touched.
TEST(SecDelete, CancelHalfWayLeavesTheInterruptedFileAndTheRest) {
    DeleteFixture f;
    f.run.passes = 3;
    const auto small = f.Add(L"small.txt", 10);
    const auto big = f.Add(L"big.dat", 3 * 1048576);
    const auto later = f.Add(L"later.txt", 10);
    f.view.cancelOnBar = IDC_SEC_BAR;
    f.view.cancelAtPercent = 40;
    EXPECT_EQ(f.Run().Is(), platform::Ending::Cancelled);
    EXPECT_FALSE(Exists(small));
    EXPECT_TRUE(Exists(big));
    EXPECT_EQ(ReadBytes(later), f.original[later]);
    EXPECT_EQ(f.h.stats.done, 1);
}

#ifndef _WIN32
// Links to a file and to a folder outside the tree are removed while their targets keep their
// content. A real file marked as a reparse point is refused, counted as access denied and
// reported.
TEST(SecDelete, LinksGoWithoutTheirTargetsAndOtherMarkedEntriesStay) {
    namespace fs = std::filesystem;
    DeleteFixture f;
    const testutil::TempDir outsideDir(L"mvt_target_");
    const std::wstring& outside = outsideDir.path;
    const std::wstring target = outside + L"/keep.txt";
    const Bytes content = PatternBytes(5000, 3);
    WriteBytes(target, content);
    const std::wstring fileLink = f.Path(L"link.txt"), folderLink = f.Path(L"linkdir");
    fs::create_symlink(fs::path(target), fs::path(fileLink));
    fs::create_directory_symlink(fs::path(outside), fs::path(folderLink));
    // Marked as a reparse point but no link: neither wiped nor deleted.
    const std::wstring placeholder = f.Add(L"cloud.txt", 3000, scanattr::kReparsePoint);
    // items.back() is the cloud.txt entry that Add has just pushed.
    f.items.back().code = cMvtScanObjectsError::FILE_NOTFOUND();
    f.items.push_back({fileLink, scanattr::kReparsePoint, cMvtScanObjectsError::FILE_NOTFOUND()});
    // The folder link is given with a trailing "/" and the directory attribute.
    f.items.push_back({folderLink + L"/", scanattr::kReparsePoint | scanattr::kDirectory,
                       cMvtScanObjectsError::FILE_NOTFOUND(), 2});
    const platform::Outcome ended = f.Run();
    EXPECT_EQ(ended.Is(), platform::Ending::Failed);
    EXPECT_EQ(ReportedEntries(f.h.stats, true), 1);
    EXPECT_FALSE(fs::is_symlink(fs::path(fileLink)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(folderLink))));
    EXPECT_EQ(ReadBytes(target), content);
    EXPECT_EQ(ReadBytes(placeholder), f.original[placeholder]);
    // The two links are the entries done; the placeholder is the one refusal.
    EXPECT_EQ(f.h.stats.done, 2);
    EXPECT_EQ(f.h.stats.refused, 1);
    EXPECT_EQ(f.h.stats.accessDenied, 1);
    EXPECT_TRUE(DeleteFixture::Lists(f.Report(), L"cloud.txt"));
}
#endif


#ifndef _WIN32
// Overwriting one name of a file destroys the content under every other:
// a file with further hard links is kept and listed with its own text.
TEST(SecDelete, AFileWithFurtherHardLinksIsKeptAndListed) {
    namespace fs = std::filesystem;
    // shared.txt gets a second name, so both names must keep the original bytes. The file is
    // refused with its own message, while plain.txt is still deleted.
    DeleteFixture f;
    const auto shared = f.Add(L"shared.txt", 4000);
    const auto plain = f.Add(L"plain.txt", 100);
    const std::wstring other = f.Path(L"sub-other-name");
    // Both names are passed in native form so std::filesystem can make the hard link.
    fs::create_hard_link(fs::path(platform::ToNativePath(shared)), fs::path(platform::ToNativePath(other)));
    EXPECT_EQ(f.Run().Is(), platform::Ending::Failed);
    EXPECT_EQ(ReadBytes(other), f.original[shared]);
    EXPECT_EQ(ReadBytes(shared), f.original[shared]);
    EXPECT_FALSE(Exists(plain));
    EXPECT_EQ(f.h.stats.hardLinked, 1);
    EXPECT_EQ(f.h.stats.refused, 1);
    EXPECT_EQ(f.h.files.GETMSGID(0), txt::kHardLinkKept);
    EXPECT_TRUE(DeleteFixture::Lists(f.Report(), f.h.texts.GetText(txt::kHardLinkKept)));
    EXPECT_TRUE(DeleteFixture::Lists(f.Report(), L"shared.txt"));
}
#endif

}  // namespace
