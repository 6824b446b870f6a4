// The loop hands small finished files to flush workers and goes on with the
// next file. Whatever the user sees afterwards (statistics, every entry's
// outcome, the end report) and what is left on the disk must be what the
// same run one file after the other gives: the same tree is run both ways.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "CryptLoopTestUtil.h"
#include "engine/FileFormat.h"
#include "engine/ScEngineConst.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/ScanSystem.h"

using namespace looptest;

namespace {

std::wstring In(const Harness& h, const std::wstring& name) {
    const wchar_t sep = h.dir.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
    return h.dir + sep + name;
}

std::wstring Small(int k) { return L"s" + std::to_wstring(k / 10) + std::to_wstring(k % 10) + L".txt"; }

// Files of many sizes, more than the loop keeps in flight.
std::vector<Item> SmallFiles(Harness& h, int count) {
    std::vector<Item> items;
    for (int k = 0; k < count; ++k) {
        const std::size_t size = k % 7 == 0 ? 0 : (k % 5 == 0 ? 70000 : 997u * static_cast<std::size_t>(k));
        WriteBytes(In(h, Small(k)), PatternBytes(size, static_cast<std::uint32_t>(k + 1)));
        items.push_back({In(h, Small(k))});
    }
    return items;
}

// Encrypts the given files in a run of their own, sources kept.
void EncryptAhead(Harness& h, const std::vector<std::wstring>& names) {
    std::vector<Item> items;
    for (const auto& n : names) items.push_back({In(h, n)});
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    h.Select(items);
    ASSERT_EQ(h.Run(1), 0);
}

// The sources of a run of the action over count small files: the plain
// files to encrypt, or their encryptions alone to decrypt.
std::vector<Item> SourcesFor(Harness& h, int count, int action) {
    std::vector<Item> items = SmallFiles(h, count);
    if (action != 2) return items;
    std::vector<std::wstring> names;
    for (int k = 0; k < count; ++k) names.push_back(Small(k));
    EncryptAhead(h, names);
    for (Item& it : items) {
        std::uint32_t err = 0;
        platform::RemoveFile(it.path, err);
        it.path += L".mvt";
    }
    return items;
}

struct Case {
    const char* what;
    int action;
    int passes;  // -1: sources kept
    // Makes the tree and sets the harness up; returns the selection.
    std::function<std::vector<Item>(Harness&)> build;
};

std::vector<Item> MixedEncryptTree(Harness& h) {
    std::vector<Item> items = SmallFiles(h, 24);
    WriteBytes(In(h, L"pre.txt"), PatternBytes(3000, 90));
    WriteBytes(In(h, L"hro.txt"), PatternBytes(3000, 91));
    EncryptAhead(h, {L"pre.txt", L"hro.txt"});
    std::uint32_t err = 0;
    platform::RemoveFile(In(h, L"hro.txt"), err);
    WriteBytes(In(h, L"excluded.txt"), PatternBytes(10, 92));
    WriteBytes(In(h, L"hidden.txt"), PatternBytes(10, 93));
    WriteBytes(In(h, L"big.dat"), PatternBytes(3 * 1048576 + 5, 94));
    // Special entries right behind the files they concern, while those
    // are still in flight.
    const std::vector<std::pair<std::size_t, Item>> extra = {
        {3, {In(h, L"excluded.txt"), 0, cMvtScanObjectsError::FILE_EXCLUDED()}},
        {4, {In(h, L"pre.txt.mvt")}},              // already encrypted, found by the engine
        {5, {In(h, Small(4))}},                    // listed twice
        {5, {In(h, Small(3) + L".mvt")}},          // the target of a file just before
        {6, {In(h, L"pre.txt")}},                  // its target is there already
        {7, {In(h, L"hro.txt.mvt"), scanattr::kHidden | scanattr::kReadOnly}},
        {8, {In(h, L"hidden.txt"), scanattr::kHidden}},
        {9, {In(h, L"gone.txt")}},                 // listed, gone since the scan
        {10, {In(h, L"big.dat")}},                 // a large file runs on its own
    };
    std::vector<Item> ordered;
    for (std::size_t k = 0; k < items.size(); ++k) {
        for (const auto& [after, it] : extra)
            if (after == k) ordered.push_back(it);
        ordered.push_back(items[k]);
    }
    return ordered;
}

std::vector<Item> FailedDeleteTree(Harness& h, int failAt) {
    std::vector<Item> items = SmallFiles(h, 20);
    const std::wstring refused = In(h, Small(failAt));
    h.run.removeFile = [refused](const std::wstring& path) {
        if (path == refused) return false;
        std::uint32_t err = 0;
        return platform::RemoveFile(path, err);
    };
    return items;
}

std::vector<Item> DecryptTree(Harness& h, bool corrupt) {
    std::vector<Item> plain = SmallFiles(h, 20);
    std::vector<std::wstring> names;
    for (int k = 0; k < 20; ++k) names.push_back(Small(k));
    EncryptAhead(h, names);
    // Three files under another passphrase, one cut inside its header, one
    // whose plain name is taken, one plain file listed.
    h.UsePhrase(L"another passphrase");
    WriteBytes(In(h, L"other.txt"), PatternBytes(500, 70));
    EncryptAhead(h, {L"other.txt"});
    h.UsePhrase(L"correct horse");
    std::vector<Item> items;
    for (int k = 0; k < 20; ++k) {
        std::uint32_t err = 0;
        if (k != 3) platform::RemoveFile(In(h, Small(k)), err);
        items.push_back({In(h, Small(k) + L".mvt")});
    }
    const Bytes whole = ReadBytes(In(h, Small(8) + L".mvt"));
    WriteBytes(In(h, L"cut.txt.mvt"), Bytes(whole.begin(), whole.begin() + 40));
    if (corrupt) {
        Bytes bad = ReadBytes(In(h, Small(12) + L".mvt"));
        bad[bad.size() / 2] ^= 0x5A;
        WriteBytes(In(h, Small(12) + L".mvt"), bad);
    }
    WriteBytes(In(h, L"plain.txt"), PatternBytes(100, 71));
    items.insert(items.begin() + 4, {In(h, L"other.txt.mvt")});
    items.insert(items.begin() + 9, {In(h, L"cut.txt.mvt")});
    items.insert(items.begin() + 14, {In(h, L"plain.txt")});
    return items;
}

TEST(CryptPipeline, RunsWithAndWithoutFlushWorkersLeaveTheSameReportAndFiles) {
    const Case kCases[] = {
        {"encrypt: refusals, already done, a large file, duplicates, sources deleted", 1, 0, MixedEncryptTree},
        {"encrypt: the same, sources overwritten once", 1, 1, MixedEncryptTree},
        {"encrypt: the same, sources kept", 1, -1, MixedEncryptTree},
        {"encrypt: a source that cannot be deleted stops the run", 1, 0,
         [](Harness& h) { return FailedDeleteTree(h, 7); }},
        {"encrypt: the same with an overwrite", 1, 2, [](Harness& h) { return FailedDeleteTree(h, 11); }},
        {"decrypt: foreign, cut and plain files among good ones", 2, 0,
         [](Harness& h) { return DecryptTree(h, false); }},
        {"decrypt: a corrupt file stops the run", 2, 1, [](Harness& h) { return DecryptTree(h, true); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RunTrace traces[2];
        for (int workers : {0, 4}) {
            Harness h;
            const std::vector<Item> items = c.build(h);
            h.run.flushWorkers = workers;
            const bool kill = c.passes >= 0;
            h.ini.I_KILLAFTERENCRYPTFILE(kill ? 1 : 0);
            h.ini.I_WIPEAFTERENCRYPTFILEPASS(kill ? c.passes : 0);
            h.ini.I_KILLAFTERDECRYPTFILE(kill ? 1 : 0);
            h.ini.I_WIPEAFTERDECRYPTFILEPASS(kill ? c.passes : 0);
            h.Select(items);
            traces[workers ? 1 : 0] = RunAndTrace(h, c.action);
        }
        EXPECT_EQ(traces[1].result, traces[0].result);
        EXPECT_EQ(traces[1].lines, traces[0].lines);
    }
}

// An exception on a flush worker (here from the removal of a source) ends
// that file in a fatal outcome and the run where a failure would end it; the
// program goes on, and every file is still there in one form or the other.
TEST(CryptPipeline, AnExceptionOnAFlushWorkerStopsTheRunWithEveryFileKept) {
    Harness h;
    const std::vector<Item> items = SmallFiles(h, 12);
    const std::wstring throwing = In(h, Small(5));
    h.run.removeFile = [throwing](const std::wstring& path) -> bool {
        if (path == throwing) throw std::runtime_error("removal");
        std::uint32_t err = 0;
        return platform::RemoveFile(path, err);
    };
    h.run.flushWorkers = 2;
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
    h.Select(items);
    EXPECT_EQ(h.Run(1), 1);
    EXPECT_EQ(h.stats.fatal, 1);
    EXPECT_EQ(h.stats.cryptErrors, 1);
    EXPECT_EQ(h.stats.done, 5);
    EXPECT_EQ(h.files.GETMSGID(5), txt::kEncryptError);
    EXPECT_EQ(h.files.GETMSGEXTRA(5), throwing);
    EXPECT_TRUE(Exists(throwing));
    for (int k = 6; k < 12; ++k) EXPECT_EQ(h.files.GETMSGID(k), 0) << k;  // never reached
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const bool plain = Exists(In(h, Small(k))), encrypted = Exists(In(h, Small(k) + L".mvt"));
        EXPECT_TRUE(plain || encrypted);
        if (k < 5) {
            EXPECT_FALSE(plain);
        }
        if (k > 5) {
            EXPECT_FALSE(encrypted);
        }
    }
}

}  // namespace

namespace {

// Polls until ready() holds or a generous deadline passes: false then.
bool WaitFor(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::wstring TargetOf(const std::wstring& source, int action) {
    return action == 1 ? source + L".mvt" : source.substr(0, source.size() - 4);
}

// A flush that fails keeps its file's source whole and takes its target
// away; a write error stops the run there, a full disk skips the file.
TEST(CryptPipeline, AFailedFlushKeepsItsSource) {
    struct Case {
        const char* what;
        int action, passes;
        int result;  // the failed flush's
        bool stops;
    } kCases[] = {
        {"encrypt, write error", 1, 0, C_MVT_SC_ENGINE_ERROR::SCERR_WRITE(), true},
        {"encrypt with an overwrite, write error", 1, 1, C_MVT_SC_ENGINE_ERROR::SCERR_WRITE(), true},
        {"encrypt, disk full", 1, 0, C_MVT_SC_ENGINE_ERROR::SCERR_DISK_FULL(), false},
        {"decrypt, write error", 2, 0, C_MVT_SC_ENGINE_ERROR::SCERR_WRITE(), true},
    };
    constexpr int kFailing = 6, kCount = 14;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<Item> items = SourcesFor(h, kCount, c.action);
        std::vector<Bytes> sources;
        for (const Item& it : items) sources.push_back(ReadBytes(it.path));
        const std::wstring failing = TargetOf(items[kFailing].path, c.action);
        h.run.flushTarget = [&](const std::wstring& target) {
            return target == failing ? c.result : h.engine.FlushCompletedTarget(target);
        };
        h.run.flushWorkers = 4;
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(c.passes);
        h.ini.I_KILLAFTERDECRYPTFILE(1);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(c.passes);
        h.Select(items);
        EXPECT_EQ(h.Run(c.action), c.stops ? 1 : 0);
        EXPECT_EQ(ReadBytes(items[kFailing].path), sources[kFailing]);
        EXPECT_FALSE(Exists(failing));
        EXPECT_EQ(h.files.GETMSGEXTRA(kFailing), items[kFailing].path);
        EXPECT_EQ(h.stats.done, c.stops ? kFailing : kCount - 1);
        for (int k = 0; k < kCount; ++k) {
            if (k == kFailing) continue;
            SCOPED_TRACE(k);
            const bool reached = k < kFailing || !c.stops;
            EXPECT_EQ(Exists(items[k].path), !reached);
            EXPECT_EQ(Exists(TargetOf(items[k].path, c.action)), reached);
            if (!reached) {
                EXPECT_EQ(ReadBytes(items[k].path), sources[k]);
            }
        }
    }
}

// Flushes that take their time and return out of order: no source goes
// before its own target's flush has returned, whichever worker holds it.
TEST(CryptPipeline, NoSourceGoesBeforeItsOwnTargetsFlushHasReturned) {
    struct Case {
        const char* what;
        int action, passes;
    } kCases[] = {{"encrypt, delete", 1, 0}, {"encrypt, overwrite", 1, 2}, {"decrypt, delete", 2, 0}};
    constexpr int kCount = 30;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<Item> items = SourcesFor(h, kCount, c.action);
        // An overwritten source goes under its temporary name.
        std::map<std::wstring, std::wstring> sourceAside;
        for (const Item& it : items)
            sourceAside[UpperPath(mvtformat::RunTempName(it.path, mvtformat::TempKind::Source, 0))] = it.path;
        std::mutex m;
        std::set<std::wstring> flushed;
        std::vector<std::wstring> early;
        int calls = 0, asideRemovals = 0;
        h.run.flushTarget = [&](const std::wstring& target) {
            int k = 0;
            {
                std::lock_guard<std::mutex> lock(m);
                k = calls++;
            }
            // Later files often return first.
            std::this_thread::sleep_for(std::chrono::milliseconds((k * 7) % 11));
            const int res = h.engine.FlushCompletedTarget(target);
            std::lock_guard<std::mutex> lock(m);
            flushed.insert(target);
            return res;
        };
        h.run.removeFile = [&](const std::wstring& removed) {
            {
                std::lock_guard<std::mutex> lock(m);
                const auto aside = sourceAside.find(UpperPath(removed));
                if (aside != sourceAside.end()) ++asideRemovals;
                const std::wstring path = aside != sourceAside.end() ? aside->second : removed;
                const bool source = (c.action == 1) != (path.size() > 4 && path.substr(path.size() - 4) == L".mvt");
                if (source && !flushed.count(TargetOf(path, c.action))) early.push_back(path);
            }
            std::uint32_t err = 0;
            return platform::RemoveFile(removed, err);
        };
        h.run.flushWorkers = 8;
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(c.passes);
        h.ini.I_KILLAFTERDECRYPTFILE(1);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(c.passes);
        h.Select(items);
        EXPECT_EQ(h.Run(c.action), 0);
        EXPECT_EQ(h.stats.done, kCount);
        EXPECT_EQ(flushed.size(), static_cast<std::size_t>(kCount));
        EXPECT_TRUE(early.empty()) << early.size() << " sources went before their targets were flushed";
        EXPECT_EQ(asideRemovals, c.passes > 0 ? kCount : 0);
        for (const Item& it : items) EXPECT_FALSE(Exists(it.path));
    }
}

// A flush that takes long (a large file's) holds one worker: the other
// flushes the files behind it meanwhile, and their sources go once the long
// one has gone, in list order.
TEST(CryptPipeline, FilesBehindASlowFlushAreFlushedMeanwhile) {
    Harness h;
    constexpr int kCount = 12, kBehind = 5;
    const std::vector<Item> items = SmallFiles(h, kCount);
    const std::wstring slow = items[0].path + L".mvt";
    std::atomic<int> others{0};
    bool overtaken = false;
    h.run.flushTarget = [&](const std::wstring& target) {
        if (target == slow) overtaken = WaitFor([&] { return others.load() >= kBehind; });
        const int res = h.engine.FlushCompletedTarget(target);
        if (target != slow) ++others;
        return res;
    };
    h.run.flushWorkers = 2;
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
    h.Select(items);
    EXPECT_EQ(h.Run(1), 0);
    EXPECT_TRUE(overtaken);
    EXPECT_EQ(h.stats.done, kCount);
    for (const Item& it : items) EXPECT_FALSE(Exists(it.path));
}

// A cancel while finished targets wait in the flush pipeline: those that
// had not yet gone on take their targets with them and keep their sources
// whole; every file is whole in one form, and the report counts exactly
// the sources that went.
TEST(CryptPipeline, ACancelWhileTargetsWaitForTheirFlushKeepsEveryFileWhole) {
    Harness h;
    constexpr int kCount = 16, kCancelling = 3, kWaiting = 9;
    const std::vector<Item> items = SmallFiles(h, kCount);
    std::vector<Bytes> sources;
    for (const Item& it : items) sources.push_back(ReadBytes(it.path));
    const std::wstring cancelling = items[kCancelling].path + L".mvt";
    // Finished and checked, it waits under its temporary name.
    const std::wstring waiting = mvtformat::RunTempName(items[kWaiting].path + L".mvt", mvtformat::TempKind::Target, 0);
    bool waited = false;
    h.run.flushTarget = [&](const std::wstring& target) {
        if (target == cancelling) {
            // The files after it are finished and wait for their flush.
            waited = WaitFor([&] { return Exists(waiting); });
            h.cancel.store(1);
        }
        return h.engine.FlushCompletedTarget(target);
    };
    h.run.flushWorkers = 2;
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
    h.Select(items);
    h.Run(1);
    EXPECT_TRUE(waited);
    int gone = 0;
    for (int k = 0; k < kCount; ++k) {
        SCOPED_TRACE(k);
        const bool plain = Exists(items[k].path), encrypted = Exists(items[k].path + L".mvt");
        EXPECT_NE(plain, encrypted);
        if (plain) {
            EXPECT_EQ(ReadBytes(items[k].path), sources[k]);
        }
        if (k >= kCancelling) {
            EXPECT_TRUE(plain);
        }
        if (!plain) ++gone;
    }
    EXPECT_EQ(h.stats.done, gone);
    EXPECT_EQ(h.stats.failed, 0);
}

// Two drives: files on a drive whose free space is wiped afterwards go to
// the pipeline (their sources go), files on the other keep their sources
// and end on the loop's thread. When a pipeline file fails, the files the
// loop finished meanwhile are encrypted on the disk, and so in the report.
TEST(CryptPipeline, FilesFinishedWhileAnEarlierOneFailsAreReported) {
    Harness h;
    std::vector<Item> items = SmallFiles(h, 8);
    const std::wstring failing = items[0].path, last = items.back().path + L".mvt";
    bool waited = false;
    h.run.flushTarget = [&](const std::wstring& target) {
        if (target == failing + L".mvt") waited = WaitFor([&] { return Exists(last); });
        return h.engine.FlushCompletedTarget(target);
    };
    h.run.removeFile = [&](const std::wstring& path) {
        std::uint32_t err = 0;
        return path != failing && platform::RemoveFile(path, err);
    };
    h.run.flushWorkers = 2;
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    h.Select(items);
    h.objects.DIMOBJECTS(0, 1, 2);
    h.objects.SETOBJECT(0, h.dir, 2, 0, 0, 0);
    h.objects.SETOBJECT(1, h.dir, 2, 0, 1, 0);
    h.drives.DIMDRIVES(0, 1, 2);
    h.drives.SETDRIVE(0, L"C:", L"NTFS", 3, 4096, 0, 0);
    h.drives.SETDRIVE(1, L"E:", L"NTFS", 3, 4096, /*wipeMark=*/1, 0);
    for (std::int32_t d : {0, 1}) h.drives.SETFREEBYTES(d, INT64_C(1) << 40);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(items.size()); ++i)
        h.files.SETFILE(i, items[i].path, h.files.GETSIZE(i), 1, 0, i == 0 ? 1 : 0, 0);

    EXPECT_EQ(h.Run(1), 1);
    EXPECT_TRUE(waited);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kDeleteFailed);
    std::int64_t bytes = 0;
    for (std::size_t k = 1; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Exists(items[k].path + L".mvt"));
        EXPECT_EQ(h.files.GETMSGID(static_cast<std::int32_t>(k)), 0);
        bytes += static_cast<std::int64_t>(ReadBytes(items[k].path).size());
    }
    EXPECT_EQ(h.stats.done, static_cast<std::int32_t>(items.size()) - 1);
    EXPECT_EQ(h.stats.failed, 1);
    EXPECT_GE(h.stats.bytesDone, bytes);
}

// A fault on the loop's own thread while a flush worker has just deleted
// a source unwiped on a drive whose free space is wiped afterwards: the
// worker's record is applied before the clean-up decides, so that drive is
// wiped, or named in the report where no wipe can run; the file cut off by
// the fault keeps its source.
TEST(CryptPipeline, AFaultOnTheLoopsThreadStillProtectsTheSourcesTheWorkersDeleted) {
    class FaultOnBar : public RecordingView {
      public:
        std::function<void()> fault;
        void SetBar(int control, int percent) override {
            RecordingView::SetBar(control, percent);
            if (control == IDC_RUN_FILEBAR && percent >= 1 && fault) std::exchange(fault, nullptr)();
        }
    };
    for (const bool wipeAvailable : {true, false}) {
        SCOPED_TRACE(wipeAvailable ? "wiped" : "no wipe");
        Harness h;
        const std::wstring small = In(h, L"a.txt"), big = In(h, L"b.dat");
        WriteBytes(small, PatternBytes(5000, 1));
        const Bytes bigData = PatternBytes(3 * 1048576, 2);
        WriteBytes(big, bigData);
        // The small file's flush waits until the loop works on the large
        // one; the loop faults there once the small file's source is gone.
        std::atomic<bool> bigUnderway{false};
        bool smallWaited = false, smallGone = false;
        h.run.flushTarget = [&](const std::wstring& target) {
            if (target == small + L".mvt") smallWaited = WaitFor([&] { return bigUnderway.load(); });
            return h.engine.FlushCompletedTarget(target);
        };
        FaultOnBar view;
        view.fault = [&] {
            bigUnderway = true;
            smallGone = WaitFor([&] { return !Exists(small); });
            throw std::runtime_error("fault");
        };
        h.run.view = &view;
        int wipes = 0;
        if (wipeAvailable)
            h.run.wipeFreeSpace = [&](const std::wstring&, int) {
                ++wipes;
                return platform::Outcome::Done();
            };
        h.run.flushWorkers = 2;
        h.ini.I_KILLAFTERENCRYPTFILE(0);
        h.Select({{small}, {big}}, INT64_C(1) << 40, 4096, 3, /*wipeMark=*/1, L"E:");
        EXPECT_THROW(h.Run(1), std::runtime_error);
        EXPECT_TRUE(smallWaited);
        EXPECT_TRUE(smallGone);
        EXPECT_EQ(h.stats.fatal, 1);
        EXPECT_EQ(h.stats.done, 1);
        EXPECT_TRUE(Exists(small + L".mvt"));
        EXPECT_EQ(ReadBytes(big), bigData);
        EXPECT_FALSE(Exists(big + L".mvt"));
        EXPECT_EQ(wipes, wipeAvailable ? 1 : 0);
        EXPECT_EQ(h.stats.plaintextLeft, wipeAvailable ? 0 : 1);
        EXPECT_EQ(h.drives.GETMSGID(0) == txt::kPlaintextLeftOnDrive, !wipeAvailable);
    }
}

}  // namespace
