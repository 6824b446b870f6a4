// The loop hands small finished files to flush workers and goes on with the
// next file. Whatever the user sees afterwards (statistics, every entry's
// outcome, the end report) and what is left on the disk must be what the
// same run one file after the other gives: the same tree is run both ways.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "CryptLoopTestUtil.h"
#include "platform/File.h"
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
