// The encrypt and decrypt work loops on real files: round trips, every
// decision before the engine, result outcomes, cleanup of targets and the
// way sources are deleted.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <stdexcept>
#include <string>

#include "CryptLoopTestUtil.h"
#include "engine/EngineTestAccess.h"
#include "engine/FileFormat.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/EntryChecks.h"
#include "runs/ScanSystem.h"

using namespace looptest;

namespace {

std::wstring In(const Harness& h, const std::wstring& name) {
    const wchar_t sep = h.dir.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
    return h.dir + sep + name;
}

constexpr int kKeep = -1;

struct RoundTripCase {
    const char* what;
    int killEncrypt, passesEncrypt;  // kill flag and passes after encryption
    int killDecrypt, passesDecrypt;
};

TEST(CryptLoops, RoundTripRestoresEveryFileAndDeletesSourcesAsTheSettingsSay) {
    constexpr RoundTripCase kCases[] = {
        {"keep sources", 0, 0, 0, 0},
        {"delete without overwrite", 1, 0, 1, 0},
        {"overwrite twice, then delete", 1, 2, 1, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const std::vector<std::pair<std::wstring, std::size_t>> sample = {
            {L"empty.txt", 0}, {L"one.bin", 1}, {L"big file.dat", 3 * 1048576 + 17},
            {L"Gr\u00fc\u00dfe \u00e4\u00f6\u00fc.doc", 5000}, {L"noext", 70000}};
        std::vector<Item> items;
        std::vector<Bytes> content;
        for (std::size_t k = 0; k < sample.size(); ++k) {
            content.push_back(PatternBytes(sample[k].second, static_cast<std::uint32_t>(k + 1)));
            WriteBytes(In(h, sample[k].first), content.back());
            items.push_back({In(h, sample[k].first)});
        }
        h.ini.I_KILLAFTERENCRYPTFILE(c.killEncrypt);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(c.passesEncrypt);
        h.ini.I_KILLAFTERDECRYPTFILE(c.killDecrypt);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(c.passesDecrypt);
        h.Select(items);
        const std::uint64_t flushedBefore = h.engine.GetFlushedTargets();
        ASSERT_EQ(h.Run(1), 0);
        // Every target is on the disk before its source goes; kept sources need no flush.
        EXPECT_EQ(h.engine.GetFlushedTargets() - flushedBefore, c.killEncrypt ? 5u : 0u);
        EXPECT_EQ(h.stats.done, 5);
        EXPECT_EQ(h.stats.entries, 5);
        EXPECT_EQ(h.stats.failed + h.stats.skipped + h.stats.alreadyDone, 0);
        EXPECT_GT(h.stats.bytesDone, 3 * 1048576);
        std::vector<Item> encrypted;
        for (const auto& it : items) {
            EXPECT_TRUE(Exists(it.path + L".mvt"));
            EXPECT_EQ(Exists(it.path), c.killEncrypt == 0);
            EXPECT_EQ(C_MVT_SC_ENGINE::IsEncryptedFile(it.path + L".mvt"), 1);
            if (c.killEncrypt == 0) {
                std::uint32_t err = 0;
                platform::RemoveFile(it.path, err);
            }
            encrypted.push_back({it.path + L".mvt"});
        }

        h.Select(encrypted);
        const std::uint64_t flushedAfterEncrypt = h.engine.GetFlushedTargets();
        ASSERT_EQ(h.Run(2), 0);
        EXPECT_EQ(h.engine.GetFlushedTargets() - flushedAfterEncrypt, c.killDecrypt ? 5u : 0u);
        EXPECT_EQ(h.stats.done, 5);
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(ReadBytes(items[k].path), content[k]) << k;
            EXPECT_EQ(Exists(encrypted[k].path), c.killDecrypt == 0);
        }
    }
}

TEST(CryptLoops, EntriesRefusedOrSkippedBeforeTheEngineKeepTheirFilesAndLetTheRunGoOn) {
    Harness h;
    const Bytes plain = PatternBytes(100, 7);
    struct Case {
        const wchar_t* name;
        std::uint32_t attributes;
        std::int32_t code, kind;
        int text;
        OutcomeIcon icon;
        std::int32_t RunStatistics::*counter;
    } cases[] = {
        {L"excluded.txt", 0, cMvtScanObjectsError::FILE_EXCLUDED(), 1, txt::kExcludedFile, OutcomeIcon::Refused,
         &RunStatistics::excludedFiles},
        {L"excludedDir", 0, cMvtScanObjectsError::FILE_EXCLUDED(), 2, txt::kExcludedFolder, OutcomeIcon::Refused,
         &RunStatistics::excludedFolders},
        {L"system.txt", scanattr::kSystem, 0, 1, txt::kSystemFile, OutcomeIcon::Refused, &RunStatistics::systemFiles},
        {L"gone.txt", 0, cMvtScanObjectsError::FILE_NOTFOUND(), 1, txt::kAccessDenied, OutcomeIcon::Warning,
         &RunStatistics::accessDenied},
        {L"long.txt", 0, cMvtScanObjectsError::FILE_TOOLONG(), 1, txt::kPathTooLong, OutcomeIcon::Warning,
         &RunStatistics::pathTooLong},
        {L"cutDir", 0, cMvtScanObjectsError::FILE_NOTFULLYREAD(), 2, txt::kFolderNotFullyRead, OutcomeIcon::Warning,
         &RunStatistics::notFullyRead},
        {L"hidden.txt", scanattr::kHidden, 0, 1, txt::kHiddenFile, OutcomeIcon::Warning, &RunStatistics::hiddenFiles},
        {L"readonly.txt", scanattr::kReadOnly, 0, 1, txt::kReadOnly, OutcomeIcon::Warning,
         &RunStatistics::readOnlyFiles},
        {L"plain.txt", 0, 0, 1, 0, OutcomeIcon::None, nullptr},
    };
    std::vector<Item> items;
    for (const auto& c : cases) {
        WriteBytes(In(h, c.name), plain);
        items.push_back({In(h, c.name), c.attributes, c.code, c.kind});
    }
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
    h.Select(items);
    ASSERT_EQ(h.Run(1), 0);
    // The report's rows: the skipped entries; the refused are left out unless the run counts them.
    EXPECT_TRUE(h.ended.Ok());
    EXPECT_EQ(ReportedEntries(h.stats, h.run.countRefused), 5);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(h.files.GETMSGID(i), c.text);
        EXPECT_EQ(h.files.GETICON(i), static_cast<std::int32_t>(c.icon));
        if (c.counter) {
            EXPECT_EQ(h.stats.*c.counter, 1);
            EXPECT_EQ(ReadBytes(In(h, c.name)), plain);
            EXPECT_FALSE(Exists(In(h, c.name) + L".mvt"));
        }
    }
    EXPECT_EQ(h.stats.refused, 3);
    EXPECT_EQ(h.stats.skipped, 5);
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_FALSE(Exists(In(h, L"plain.txt")));
}

TEST(CryptLoops, AlreadyDoneFilesAreReportedNotProcessed) {
    Harness h;
    WriteBytes(In(h, L"a.txt"), PatternBytes(10, 1));
    WriteBytes(In(h, L"b.txt"), PatternBytes(10, 2));
    h.Select({{In(h, L"a.txt")}});
    ASSERT_EQ(h.Run(1), 0);
    const Bytes encrypted = ReadBytes(In(h, L"a.txt.mvt"));

    // Encrypting an encrypted file and a read-only encrypted one; decrypting a plain one.
    h.Select({{In(h, L"a.txt.mvt")}, {In(h, L"a.txt.mvt"), scanattr::kReadOnly}});
    ASSERT_EQ(h.Run(1), 0);
    for (int i : {0, 1}) {
        EXPECT_EQ(h.files.GETMSGID(i), txt::kAlreadyEncrypted);
        EXPECT_EQ(h.files.GETPROCESSED(i), 1);
        EXPECT_EQ(h.files.GETICON(i), static_cast<std::int32_t>(OutcomeIcon::AlreadyOrForeign));
    }
    EXPECT_EQ(h.stats.alreadyEncrypted, 2);
    EXPECT_EQ(h.stats.alreadyDone, 2);
    EXPECT_FALSE(Exists(In(h, L"a.txt.mvt.mvt")));
    EXPECT_EQ(ReadBytes(In(h, L"a.txt.mvt")), encrypted);

    h.Select({{In(h, L"b.txt")}});
    ASSERT_EQ(h.Run(2), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kAlreadyDecrypted);
    EXPECT_EQ(h.stats.alreadyDecrypted, 1);
}

TEST(CryptLoops, AnExistingTargetIsNeverTouchedAndIsNamedInTheOutcome) {
    Harness h;
    const Bytes mine = PatternBytes(3000, 3), theirs = PatternBytes(50, 4);
    WriteBytes(In(h, L"x.txt"), mine);
    WriteBytes(In(h, L"x.txt.mvt"), theirs);
    WriteBytes(In(h, L"y.txt"), mine);
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.Select({{In(h, L"x.txt")}, {In(h, L"y.txt")}});
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kNameExists);
    EXPECT_EQ(h.files.GETMSGEXTRA(0), In(h, L"x.txt.mvt"));
    EXPECT_EQ(h.stats.targetExists, 1);
    EXPECT_EQ(ReadBytes(In(h, L"x.txt.mvt")), theirs);
    EXPECT_EQ(ReadBytes(In(h, L"x.txt")), mine);
    EXPECT_EQ(h.stats.done, 1);  // the run went on
    EXPECT_TRUE(Exists(In(h, L"y.txt.mvt")));
}

// Writes a file of someone else's under a target's name while the loop is at
// that target: on the loop's thread once the key line shows (after the open),
// on a flush worker before that target's flush.
class IntrudingView : public CryptView {
  public:
    std::wstring at;
    Bytes bytes;
    void SetText(int control, const std::wstring&) override {
        if (control == IDT_RUN_KEYLINE && !at.empty()) {
            WriteBytes(at, bytes);
            at.clear();
        }
    }
};

// A file that takes a target's name after the run began is never replaced:
// the file counts as one whose target exists, its source stays whole, the
// run's own copy goes, and the run goes on.
TEST(CryptLoops, AFileThatTakesTheTargetsNameMeanwhileIsNeverReplaced) {
    const struct {
        const char* what;
        int action, kill, workers;
    } kCases[] = {
        {"encrypt, source kept", 1, 0, 2},
        {"encrypt, source deleted on the loop's thread", 1, 1, 0},
        {"encrypt, source deleted by a flush worker", 1, 1, 2},
        {"decrypt, source kept", 2, 0, 2},
        {"decrypt, source deleted by a flush worker", 2, 1, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Bytes mine = PatternBytes(3000, 3), theirs = PatternBytes(50, 4);
        std::wstring source = In(h, L"x.txt"), other = In(h, L"y.txt");
        WriteBytes(source, mine);
        WriteBytes(other, mine);
        if (c.action == 2) {
            h.ini.I_KILLAFTERENCRYPTFILE(1);
            h.Select({{source}, {other}});
            ASSERT_EQ(h.Run(1), 0);
            source += L".mvt";
            other += L".mvt";
        }
        const Bytes sourceBytes = ReadBytes(source);
        const std::wstring target = c.action == 1 ? source + L".mvt" : In(h, L"x.txt");
        IntrudingView view;
        if (c.workers == 0 || c.kill == 0) {
            view.at = target;
            view.bytes = theirs;
            h.run.view = &view;
        } else {
            h.run.flushTarget = [&](const std::wstring& t) {
                if (t == target) WriteBytes(target, theirs);
                return h.engine.FlushCompletedTarget(t);
            };
        }
        h.run.flushWorkers = c.workers;
        h.ini.I_KILLAFTERENCRYPTFILE(c.kill);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
        h.ini.I_KILLAFTERDECRYPTFILE(c.kill);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(0);
        h.Select({{source}, {other}});
        ASSERT_EQ(h.Run(c.action), 0);
        EXPECT_EQ(h.files.GETMSGID(0), txt::kNameExists);
        EXPECT_EQ(h.files.GETMSGEXTRA(0), target);
        EXPECT_EQ(h.stats.targetExists, 1);
        EXPECT_EQ(h.stats.skipped, 1);
        EXPECT_EQ(ReadBytes(target), theirs);
        EXPECT_EQ(ReadBytes(source), sourceBytes);
        EXPECT_FALSE(Exists(mvtformat::RunTempName(target, mvtformat::TempKind::Target, 0)));
        EXPECT_EQ(h.stats.done, 1);
        EXPECT_EQ(Exists(other), c.kill == 0);
    }
}

TEST(CryptLoops, ForeignFilesAreCountedAndTheRunGoesOn) {
    Harness h(L"first passphrase");
    WriteBytes(In(h, L"f.txt"), PatternBytes(500, 5));
    WriteBytes(In(h, L"g.txt"), PatternBytes(500, 6));
    h.Select({{In(h, L"f.txt")}});
    ASSERT_EQ(h.Run(1), 0);
    h.UsePhrase(L"second passphrase");
    h.Select({{In(h, L"g.txt")}});
    ASSERT_EQ(h.Run(1), 0);

    h.ini.I_KILLAFTERDECRYPTFILE(1);
    h.Select({{In(h, L"f.txt.mvt")}, {In(h, L"g.txt.mvt")}});
    std::uint32_t err = 0;
    platform::RemoveFile(In(h, L"f.txt"), err);
    platform::RemoveFile(In(h, L"g.txt"), err);
    ASSERT_EQ(h.Run(2), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kOtherPassphrase);
    EXPECT_EQ(h.files.GETICON(0), static_cast<std::int32_t>(OutcomeIcon::AlreadyOrForeign));
    EXPECT_EQ(h.stats.otherPassphrase, 1);
    EXPECT_EQ(h.stats.foreign, 1);
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_TRUE(Exists(In(h, L"f.txt.mvt")));
    EXPECT_FALSE(Exists(In(h, L"f.txt")));
    EXPECT_EQ(ReadBytes(In(h, L"g.txt")), PatternBytes(500, 6));
}

TEST(CryptLoops, TooLittleSpaceSkipsABigFileUnlessItIsAlreadyDone) {
    Harness h;
    WriteBytes(In(h, L"big.dat"), PatternBytes(3 * 1048576, 8));
    h.Select({{In(h, L"big.dat")}}, /*freeBytes=*/3 * 1048576);
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kNoSpace);
    EXPECT_EQ(h.stats.noSpace, 1);
    EXPECT_FALSE(Exists(In(h, L"big.dat.mvt")));

    // Cluster size times the drive's file count is part of the need, in 64 bits.
    h.Select({{In(h, L"big.dat")}}, /*freeBytes=*/INT64_C(5) * 1024 * 1048576, /*cluster=*/65536);
    h.drives.SETFILECOUNT(0, 100000);
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kNoSpace);

    // A network drive is not tested.
    h.Select({{In(h, L"big.dat")}}, 0, 4096, static_cast<std::int32_t>(scandrive::kRemote));
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.stats.done, 1);
    h.Select({{In(h, L"big.dat.mvt")}}, 0);
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.files.GETMSGID(0), txt::kAlreadyEncrypted);
}

TEST(CryptLoops, CancelLeavesTheFileInWorkWhole) {
    struct Case {
        const char* what;
        int bar, percent;
    } cases[] = {{"during encryption", IDC_RUN_FILEBAR, 1}, {"during the check", IDC_RUN_FILEBAR, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Bytes big = PatternBytes(5 * 1048576, 9);
        WriteBytes(In(h, L"big.dat"), big);
        WriteBytes(In(h, L"later.txt"), PatternBytes(10, 1));
        RecordingView view;
        view.cancel = &h.cancel;
        view.cancelOnBar = c.bar;
        view.cancelAtPercent = c.percent;
        h.run.view = &view;
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
        h.Select({{In(h, L"big.dat")}, {In(h, L"later.txt")}});
        EXPECT_EQ(h.Run(1), 0);
        EXPECT_EQ(h.ended.Is(), platform::Ending::Cancelled);
        EXPECT_EQ(ReadBytes(In(h, L"big.dat")), big);
        EXPECT_FALSE(Exists(In(h, L"big.dat.mvt")));
        EXPECT_FALSE(Exists(In(h, L"later.txt.mvt")));
        EXPECT_EQ(h.stats.done, 0);
    }
}

// Cancels once the overwrite of a source has written its first bytes.
class CancelInOverwrite : public RecordingView {
  public:
    explicit CancelInOverwrite(Harness& h) : h_(h) {}
    void SetBar(int control, int percent) override {
        RecordingView::SetBar(control, percent);
        if (h_.wipe.GetWipeBytesWritten() > 0) {
            h_.cancel.store(1);
            fired = true;
        }
    }
    bool fired = false;

  private:
    Harness& h_;
};

// The target is complete and checked when the source's overwrite starts: a
// source cut short by a cancel goes all the same, the run ends there, and
// the report counts the file as done, as it is on the disk.
TEST(CryptLoops, ACancelDuringTheSourcesOverwriteFinishesThatFileAndEndsTheRun) {
    Harness h;
    const Bytes big = PatternBytes(5 * 1048576, 9);
    WriteBytes(In(h, L"big.dat"), big);
    WriteBytes(In(h, L"later.txt"), PatternBytes(10, 1));
    CancelInOverwrite view(h);
    h.run.view = &view;
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(2);
    h.Select({{In(h, L"big.dat")}, {In(h, L"later.txt")}});
    EXPECT_EQ(h.Run(1), 0);
    EXPECT_TRUE(view.fired);
    EXPECT_FALSE(Exists(In(h, L"big.dat")));
    EXPECT_TRUE(Exists(In(h, L"later.txt")));
    EXPECT_FALSE(Exists(In(h, L"later.txt.mvt")));
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_EQ(h.stats.failed, 0);

    h.cancel.store(0);
    h.run.view = nullptr;
    h.Select({{In(h, L"big.dat.mvt")}});
    ASSERT_EQ(h.Run(2), 0);
    EXPECT_EQ(ReadBytes(In(h, L"big.dat")), big);
}

// A read that fails in the middle of a file: the source stays as it is,
// the part of the target written so far goes, and the run ends there with
// the source named.
TEST(CryptLoops, AReadErrorInTheMiddleOfAFileKeepsItsSourceAndEndsTheRun) {
#ifdef _WIN32
    GTEST_SKIP() << "the source's handle cannot be swapped under Wine; the native build runs this";
#else
    // Once the first block is through, the source's descriptor is swapped
    // for a folder's, whose reads fail.
    class FailReads : public RecordingView {
      public:
        explicit FailReads(Harness& h) : h_(h) {}
        void SetBar(int control, int percent) override {
            RecordingView::SetBar(control, percent);
            if (fired || control != IDC_RUN_FILEBAR || percent < 1) return;
            const int folder = ::open(platform::ToNativePath(h_.dir).c_str(), O_RDONLY | O_DIRECTORY);
            fired = folder >= 0 && ::dup2(folder, static_cast<int>(h_.engine.GetSourceHandle().NativeHandle())) >= 0;
            if (folder >= 0) ::close(folder);
        }
        bool fired = false;

      private:
        Harness& h_;
    };
    for (int action : {1, 2}) {
        SCOPED_TRACE(action);
        Harness h;
        const Bytes big = PatternBytes(40 * 1048576, 6);
        WriteBytes(In(h, L"big.dat"), big);
        WriteBytes(In(h, L"later.txt"), PatternBytes(10, 1));
        std::wstring source = In(h, L"big.dat"), later = In(h, L"later.txt");
        if (action == 2) {
            h.Select({{source}, {later}});
            ASSERT_EQ(h.Run(1), 0);
            std::uint32_t err = 0;
            platform::RemoveFile(source, err);
            platform::RemoveFile(later, err);
            source += L".mvt";
            later += L".mvt";
        }
        const Bytes before = ReadBytes(source);
        FailReads view(h);
        h.run.view = &view;
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
        h.ini.I_KILLAFTERDECRYPTFILE(1);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(1);
        h.Select({{source}, {later}});
        EXPECT_EQ(h.Run(action), 1);
        EXPECT_TRUE(view.fired);
        EXPECT_EQ(ReadBytes(source), before);
        EXPECT_FALSE(Exists(action == 1 ? source + L".mvt" : In(h, L"big.dat")));
        EXPECT_EQ(h.files.GETMSGID(0), action == 1 ? txt::kEncryptError : txt::kDecryptError);
        EXPECT_EQ(h.files.GETMSGEXTRA(0), source);
        EXPECT_EQ(h.stats.fatal, 1);
        EXPECT_EQ(h.stats.done, 0);
        EXPECT_TRUE(Exists(later));  // never reached
    }
#endif
}

// A fault that cuts a file off, while it is enciphered or while its
// target is checked: the fault goes on, the part of the target written so
// far goes with it, and the source stays as it was.
TEST(CryptLoops, AFaultInTheMiddleOfAFileLeavesNoTargetAndTheSourceWhole) {
    struct Case {
        const char* name;
        int bar;  // the bar whose first step past 0 throws
    };
    // The file bar moves while the file is enciphered; the phase bar moves
    // past 0 only in the check of a large file.
    const Case cases[] = {{"enciphering", IDC_RUN_FILEBAR}, {"checking", IDC_RUN_PHASEBAR}};
    class ThrowOnBar : public RecordingView {
      public:
        explicit ThrowOnBar(int bar) : bar_(bar) {}
        void SetBar(int control, int percent) override {
            RecordingView::SetBar(control, percent);
            if (control == bar_ && percent >= 1 && !fired) {
                fired = true;
                throw std::runtime_error("view");
            }
        }
        bool fired = false;

      private:
        int bar_;
    };
    for (const Case& c : cases) {
        for (int action : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (action == 1 ? " encrypt" : " decrypt"));
            Harness h;
            std::wstring source = In(h, L"big.dat");
            WriteBytes(source, PatternBytes(40 * 1048576, 7));
            if (action == 2) {
                h.ini.I_KILLAFTERENCRYPTFILE(1);
                h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
                h.Select({{source}});
                ASSERT_EQ(h.Run(1), 0);
                source += L".mvt";
            }
            const Bytes before = ReadBytes(source);
            const std::wstring target = action == 1 ? source + L".mvt" : In(h, L"big.dat");
            ThrowOnBar view(c.bar);
            h.run.view = &view;
            h.ini.I_KILLAFTERENCRYPTFILE(1);
            h.ini.I_KILLAFTERDECRYPTFILE(1);
            h.Select({{source}});
            EXPECT_THROW(h.Run(action), std::runtime_error);
            EXPECT_TRUE(view.fired);
            EXPECT_FALSE(Exists(target));
            EXPECT_FALSE(Exists(mvtformat::RunTempName(target, mvtformat::TempKind::Target, 0)));
            EXPECT_EQ(ReadBytes(source), before);
        }
    }
}

TEST(CryptLoops, AFailedDeleteStopsTheRunWithTheSourceNamed) {
    Harness h;
    WriteBytes(In(h, L"a.txt"), PatternBytes(10, 1));
    WriteBytes(In(h, L"b.txt"), PatternBytes(10, 2));
    for (int passes : {0, 2}) {
        SCOPED_TRACE(passes);
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(passes);
        h.run.removeFile = [&](const std::wstring& p) {
            std::uint32_t err = 0;
            return p.size() >= 4 && p.substr(p.size() - 4) == L".mvt" && platform::RemoveFile(p, err);
        };
        h.Select({{In(h, L"a.txt")}, {In(h, L"b.txt")}});
        EXPECT_EQ(h.Run(1), 1);
        EXPECT_EQ(h.ended.Is(), platform::Ending::Failed);
        EXPECT_EQ(ReportedEntries(h.stats, h.run.countRefused), 1);
        EXPECT_EQ(h.files.GETMSGID(0), passes ? txt::kOverwrittenNotDeleted : txt::kDeleteFailed);
        EXPECT_EQ(h.files.GETICON(0), static_cast<std::int32_t>(OutcomeIcon::Fatal));
        EXPECT_EQ(h.stats.failed, 1);
        EXPECT_EQ(h.stats.fatal, 1);
        EXPECT_EQ(h.files.GETMSGID(1), 0);  // never reached
        EXPECT_FALSE(Exists(In(h, L"b.txt.mvt")));
        std::uint32_t err = 0;
        platform::RemoveFile(In(h, L"a.txt.mvt"), err);
        WriteBytes(In(h, L"a.txt"), PatternBytes(10, 1));
    }
}

TEST(CryptLoops, ProgressShowsTheFileCounterAndKeyLine) {
    Harness h;
    WriteBytes(In(h, L"big.dat"), PatternBytes(3 * 1048576, 2));
    RecordingView view;
    h.run.view = &view;
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(3);
    h.Select({{In(h, L"big.dat")}});
    ASSERT_EQ(h.Run(1), 0);
    auto has = [&](int control, const std::wstring& text) {
        for (const auto& [c, t] : view.texts)
            if (c == control && t == text) return true;
        return false;
    };
    EXPECT_TRUE(has(IDT_RUN_COUNTER, L"1 / 1"));
    EXPECT_TRUE(has(IDT_RUN_NAME, L"big.dat"));
    EXPECT_TRUE(has(IDT_RUN_KEYLINE, L"128 Bit Encryption, Delete (3-pass)"));
    int last = -1;
    bool rising = true;
    for (const auto& [c, p] : view.bars)
        if (c == IDC_RUN_FILEBAR) {
            if (p < last && p != 0) rising = false;
            last = p;
        }
    EXPECT_TRUE(rising);
    EXPECT_EQ(last, 100);
}

// The display keeps up only every 0.15 s; however a run of small files
// ends, it ends on the position and the name it reached.
TEST(CryptLoops, ARunEndsShowingThePositionAndTheNameItReached) {
    enum Stop { None, Cancel, Failure, Fault };
    const struct Case {
        const char* what;
        Stop stop;
        int atRemoval;  // of this source; a cancel stops the file after it
        const wchar_t* counter;
        const wchar_t* name;
    } kCases[] = {
        {"done", None, 0, L"3 / 3", L"c.txt"},
        {"cancelled", Cancel, 1, L"2 / 3", L"b.txt"},
        {"failed", Failure, 2, L"2 / 3", L"b.txt"},
        {"faulted", Fault, 2, L"2 / 3", L"b.txt"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) WriteBytes(In(h, name), PatternBytes(100, 1));
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
        h.run.flushWorkers = 0;
        int removals = 0;
        h.run.removeFile = [&](const std::wstring& path) -> bool {
            std::uint32_t err = 0;
            if (++removals != c.atRemoval) return platform::RemoveFile(path, err);
            if (c.stop == Fault) throw std::runtime_error("removal");
            if (c.stop == Failure) return false;
            h.cancel.store(1);
            return platform::RemoveFile(path, err);
        };
        RecordingView view;
        h.run.view = &view;
        h.Select({{In(h, L"a.txt")}, {In(h, L"b.txt")}, {In(h, L"c.txt")}});
        if (c.stop == Fault) {
            EXPECT_THROW(h.Run(1), std::runtime_error);
        } else {
            h.Run(1);
        }
        auto last = [&](int control) {
            std::wstring shown;
            for (const auto& [id, text] : view.texts)
                if (id == control) shown = text;
            return shown;
        };
        EXPECT_EQ(last(IDT_RUN_COUNTER), c.counter);
        EXPECT_EQ(last(IDT_RUN_NAME), c.name);
    }
}

TEST(CryptLoops, SourcesOnDrivesThatAreWipedAfterwardsAreDeletedWithoutOverwriting) {
    // Encrypting on a drive whose free space is wiped after the run, and
    // decrypting on the program's own USB drive, delete the source even
    // when the settings keep it; a network drive keeps it.
    struct Case {
        const char* what;
        int action;
        std::int32_t driveType, wipeMark;
        bool usbAdfs;
        bool sourceDeleted;
    } cases[] = {
        {"encrypt, marked drive", 1, 3, 1, false, true},
        {"encrypt, marked network drive", 1, 4, 1, false, false},
        {"decrypt, own USB drive", 2, 2, 0, true, true},
        {"decrypt, other drive", 2, 2, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Bytes data = PatternBytes(700, 5);
        WriteBytes(In(h, L"s.txt"), data);
        std::wstring source = In(h, L"s.txt");
        if (c.action == 2) {
            h.Select({{source}});
            ASSERT_EQ(h.Run(1), 0);
            std::uint32_t err = 0;
            platform::RemoveFile(source, err);
            source += L".mvt";
        }
        h.ini.I_KILLAFTERENCRYPTFILE(0);
        h.ini.I_KILLAFTERDECRYPTFILE(0);
        h.run.usbAdfs = c.usbAdfs;
        h.run.programDrive = L"E:";
        h.Select({{source}}, INT64_C(1) << 40, 4096, c.driveType, c.wipeMark, L"E:");
        const std::uint64_t flushedBefore = h.engine.GetFlushedTargets();
        ASSERT_EQ(h.Run(c.action), 0);
        EXPECT_EQ(h.stats.done, 1);
        EXPECT_EQ(Exists(source), !c.sourceDeleted);
        EXPECT_EQ(h.engine.GetFlushedTargets() - flushedBefore, c.sourceDeleted ? 1u : 0u);
    }
}


TEST(CryptLoops, ACutEncryptedFileIsAnErrorOfItsOwnAndStays) {
    Harness h;
    WriteBytes(In(h, L"good.txt"), PatternBytes(5000, 3));
    h.Select({{In(h, L"good.txt")}});
    ASSERT_EQ(h.Run(1), 0);
    const Bytes whole = ReadBytes(In(h, L"good.txt.mvt"));
    const Bytes inHeader(whole.begin(), whole.begin() + 40), inExtension(whole.begin(), whole.begin() + 70);
    WriteBytes(In(h, L"header.txt.mvt"), inHeader);
    WriteBytes(In(h, L"ext.txt.mvt"), inExtension);
    WriteBytes(In(h, L"hidden.txt.mvt"), inHeader);

    // Deleted after decryption if it were counted done: it must never be.
    h.ini.I_KILLAFTERDECRYPTFILE(1);
    h.ini.I_WIPEAFTERDECRYPTFILEPASS(1);
    h.Select({{In(h, L"header.txt.mvt")}, {In(h, L"ext.txt.mvt")}, {In(h, L"hidden.txt.mvt"), scanattr::kHidden},
              {In(h, L"good.txt.mvt")}});
    EXPECT_EQ(h.Run(2), 0);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.files.GETMSGID(i), 180);
        EXPECT_NE(h.files.GETPROCESSED(i), -1);
    }
    EXPECT_EQ(h.files.GETMSGID(2), 193);  // hidden, not "already decrypted"
    EXPECT_EQ(h.stats.corruptFiles, 2);
    EXPECT_EQ(h.stats.alreadyDecrypted, 0);
    EXPECT_EQ(h.stats.done, 1);  // the run went on to the whole file
    EXPECT_EQ(ReadBytes(In(h, L"header.txt.mvt")), inHeader);
    EXPECT_EQ(ReadBytes(In(h, L"ext.txt.mvt")), inExtension);
    EXPECT_EQ(ReadBytes(In(h, L"good.txt")), PatternBytes(5000, 3));
    EXPECT_FALSE(Exists(In(h, L"header.txt")));
    EXPECT_FALSE(Exists(In(h, L"ext.txt")));
}

TEST(CryptLoops, ASourceThatGrewSinceTheScanIsEncryptedWholeBeforeItIsWiped) {
    Harness h;
    // The scan saw exactly one engine block; the file grew after it.
    const std::size_t block = 2097152;
    WriteBytes(In(h, L"grew.dat"), PatternBytes(block, 4));
    h.Select({{In(h, L"grew.dat")}});
    const Bytes grown = PatternBytes(block + 5000, 4);
    WriteBytes(In(h, L"grew.dat"), grown);
    h.ini.I_KILLAFTERENCRYPTFILE(1);
    h.ini.I_WIPEAFTERENCRYPTFILEPASS(1);
    ASSERT_EQ(h.Run(1), 0);
    EXPECT_EQ(h.stats.done, 1);
    EXPECT_FALSE(Exists(In(h, L"grew.dat")));
    h.Select({{In(h, L"grew.dat.mvt")}});
    ASSERT_EQ(h.Run(2), 0);
    EXPECT_EQ(ReadBytes(In(h, L"grew.dat")), grown);
}

// What a broken-off run left beside the files is never passed over: the run
// of the file it belongs to removes it (overwritten first where that file's
// source is, since it may hold plain data), and one that stays is told in
// the report, wherever it stands in the list.
TEST(CryptLoops, LeftoversOfEarlierRunsAreRemovedByTheirOwnRunOrTold) {
    struct Case {
        const char* what;
        int action, kill, passes;
    } kCases[] = {{"encrypt, keep", 1, 0, 0},
                  {"encrypt, overwrite", 1, 1, 2},
                  {"decrypt, delete", 2, 1, 0},
                  {"decrypt, overwrite", 2, 1, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Bytes plain = PatternBytes(5000, 3), ownBytes = PatternBytes(3000, 9), otherBytes = PatternBytes(700, 4);
        std::wstring source = In(h, L"a.txt");
        WriteBytes(source, plain);
        if (c.action == 2) {
            h.ini.I_KILLAFTERENCRYPTFILE(1);
            h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
            h.Select({{source}});
            ASSERT_EQ(h.Run(1), 0);
            source += L".mvt";
        }
        const std::wstring target = c.action == 1 ? source + L".mvt" : In(h, L"a.txt");
        const std::wstring own = mvtformat::RunTempName(target, mvtformat::TempKind::Target, 0);
        const std::wstring other = mvtformat::RunTempName(In(h, L"b.doc.mvt"), mvtformat::TempKind::Target, 0);
        WriteBytes(own, ownBytes);
        WriteBytes(other, otherBytes);
        Bytes removedAs;  // what the run's own leftover held as it went
        h.run.removeFile = [&](const std::wstring& path) {
            if (EqualsNoCase(path, own)) removedAs = ReadBytes(path);
            std::uint32_t err = 0;
            return platform::RemoveFile(path, err);
        };
        h.ini.I_KILLAFTERENCRYPTFILE(c.kill);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(c.passes);
        h.ini.I_KILLAFTERDECRYPTFILE(c.kill);
        h.ini.I_WIPEAFTERDECRYPTFILEPASS(c.passes);
        const std::int32_t leftover = cMvtScanObjectsError::FILE_LEFTOVER();
        h.Select({{own, 0, leftover}, {source}, {other, 0, leftover}});
        ASSERT_EQ(h.Run(c.action), 0);
        EXPECT_EQ(h.stats.done, 1);
        if (c.action == 2) {
            EXPECT_EQ(ReadBytes(target), plain);
        } else {
            EXPECT_TRUE(Exists(target));
        }
        EXPECT_FALSE(Exists(own));
        EXPECT_GE(removedAs.size(), ownBytes.size());
        EXPECT_EQ(removedAs != ownBytes, c.passes > 0 && c.kill == 1) << "overwritten before it went";
        EXPECT_EQ(ReadBytes(other), otherBytes);
        EXPECT_EQ(h.files.GETMSGID(0), 0) << "told, though its own run removed it";
        EXPECT_EQ(h.files.GETMSGID(2), txt::kLeftoverOfEarlierRun);
        EXPECT_EQ(h.files.GETMSGEXTRA(2), other);
        EXPECT_EQ(h.files.GETICON(2), static_cast<std::int32_t>(OutcomeIcon::Warning));
        EXPECT_EQ(h.stats.leftovers, 1);
        EXPECT_EQ(h.stats.skipped, 1);
        EXPECT_TRUE(h.ended.Ok());
        EXPECT_EQ(ReportedEntries(h.stats, h.run.countRefused), 1) << "the rows of the end report";
    }
}

TEST(CryptLoops, AFileWithFurtherHardLinksIsNeverOverwritten) {
#ifdef _WIN32
    GTEST_SKIP() << "hard links cannot be made under this Wine; the native build runs this";
#else
    // Only an overwrite destroys the other name's content: with the source
    // kept or deleted unwiped, the run goes on as usual.
    struct Case {
        const char* what;
        int kill, passes;
        bool refused;
    } kCases[] = {{"wipe after", 1, 1, true}, {"delete without overwrite", 1, 0, false}, {"keep", 0, 0, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Bytes data = PatternBytes(3000, 8);
        WriteBytes(In(h, L"shared.txt"), data);
        ASSERT_EQ(::link(platform::ToNativePath(In(h, L"shared.txt")).c_str(),
                         platform::ToNativePath(In(h, L"other.name")).c_str()),
                  0);
        h.ini.I_KILLAFTERENCRYPTFILE(c.kill);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(c.passes);
        h.Select({{In(h, L"shared.txt")}});
        EXPECT_EQ(h.Run(1), 0);
        EXPECT_EQ(ReadBytes(In(h, L"other.name")), data);
        EXPECT_EQ(h.stats.hardLinked, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(h.files.GETMSGID(0), txt::kHardLinkKept);
            EXPECT_EQ(h.files.GETICON(0), static_cast<std::int32_t>(OutcomeIcon::Warning));
            EXPECT_EQ(ReadBytes(In(h, L"shared.txt")), data);
            EXPECT_FALSE(Exists(In(h, L"shared.txt.mvt")));
        } else {
            EXPECT_EQ(h.stats.done, 1);
        }
    }
#endif
}

TEST(CryptLoops, AStoppedRunOnAMarkedDriveReportsTheDriveItCouldNotWipe) {
    // No free-space engine here (it would fill the disk the tests run on):
    // a drive where a source went unwiped is named in the report, after a
    // failure as after a completed run; one where nothing went is not.
    struct Case {
        const char* what;
        bool failSecond;
        std::int32_t plaintextLeft;
    } kCases[] = {{"completed", false, 1}, {"stopped by a failed delete", true, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        WriteBytes(In(h, L"a.txt"), PatternBytes(100, 1));
        WriteBytes(In(h, L"b.txt"), PatternBytes(100, 2));
        h.ini.I_KILLAFTERENCRYPTFILE(0);
        int removals = 0;
        h.run.removeFile = [&](const std::wstring& path) {
            if (++removals == 2 && c.failSecond) return false;
            std::uint32_t err = 0;
            return platform::RemoveFile(path, err);
        };
        h.Select({{In(h, L"a.txt")}, {In(h, L"b.txt")}}, INT64_C(1) << 40, 4096, 3, /*wipeMark=*/1, L"E:");
        h.Run(1);
        EXPECT_EQ(h.stats.fatal, c.failSecond ? 1 : 0);
        EXPECT_EQ(h.stats.plaintextLeft, c.plaintextLeft);
        EXPECT_EQ(h.drives.GETMSGID(0), txt::kPlaintextLeftOnDrive);
        EXPECT_EQ(h.stats.freeSpaceWipeFailed, 0);
    }
    Harness h;
    WriteBytes(In(h, L"locked.txt"), PatternBytes(100, 1));
    h.Select({{In(h, L"locked.txt"), 0, cMvtScanObjectsError::FILE_NOTFOUND()}, {In(h, L"x.txt")}}, INT64_C(1) << 40,
             4096, 3, 1, L"E:");
    h.Run(1);
    EXPECT_EQ(h.stats.plaintextLeft, 0);
}

// Sources that went unwiped on a marked drive are protected by a free-space
// wipe even after a cancel stopped the files; a further cancel stops that
// wipe. A cancel that came with the program's end (its drive pulled), or
// one that came only once the files were done, is never lifted for it: the
// wipe does not start and the drive is reported.
TEST(CryptLoops, OnlyTheCancelThatStoppedTheFilesIsLiftedForTheProtectiveWipe) {
    enum Raise { None, UserCancel, DrivePulled };
    struct Case {
        const char* what;
        Raise duringFiles;      // raised once the first source has gone
        bool afterFiles;        // raised when the files are done, before the wipe
        bool furtherCancel;     // raised by the user while the wipe works
        int wipesStarted;
        std::int32_t plaintextLeft;
        std::int32_t wiped;  // the drive's record says its free space was wiped
    } kCases[] = {
        {"a user's cancel", UserCancel, false, false, 1, 0, 1},
        {"a user's cancel, then another", UserCancel, false, true, 1, 1, 0},
        {"the program's drive pulled", DrivePulled, false, false, 0, 1, 0},
        {"a cancel once the files are done", None, true, false, 0, 1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::atomic<bool> end{false};
        h.run.endRequested = &end;
        WriteBytes(In(h, L"a.txt"), PatternBytes(100, 1));
        WriteBytes(In(h, L"b.txt"), PatternBytes(100, 2));
        h.ini.I_KILLAFTERENCRYPTFILE(0);
        h.run.flushWorkers = 0;
        int removals = 0;
        h.run.removeFile = [&](const std::wstring& path) {
            std::uint32_t err = 0;
            const bool removed = platform::RemoveFile(path, err);
            if (++removals == 1 && c.duringFiles != None) {
                if (c.duringFiles == DrivePulled) end = true;  // before its cancel, as the dialogs raise them
                h.cancel.store(1);
            }
            return removed;
        };
        RecordingView view;
        if (c.afterFiles) {
            view.cancel = &h.cancel;
            view.cancelOnBar = IDC_RUN_FILEBAR;
            view.cancelAtPercent = 100;  // the last word on the files, before any wipe
        }
        h.run.view = &view;
        int wipesStarted = 0;
        h.run.wipeFreeSpace = [&](const std::wstring&, int) {
            ++wipesStarted;
            if (c.furtherCancel) h.cancel.fetch_add(1);
            return h.cancel.load() != 0 ? platform::Outcome::Cancelled() : platform::Outcome::Done();
        };
        h.Select({{In(h, L"a.txt")}, {In(h, L"b.txt")}}, INT64_C(1) << 40, 4096, 3, /*wipeMark=*/1, L"E:");
        EXPECT_EQ(h.Run(1), 0);
        EXPECT_EQ(wipesStarted, c.wipesStarted);
        EXPECT_EQ(h.stats.plaintextLeft, c.plaintextLeft);
        EXPECT_EQ(h.drives.GETFREESPACEWIPED(0), c.wiped);
        EXPECT_EQ(h.stats.freeSpaceWipeFailed, 0);
        EXPECT_NE(h.cancel.load(), 0) << "the run's cancel stands when it ends";
    }
}

// A fault on the loop's own thread (here the removal of the second source,
// with no flush workers) goes on to the thread's barrier only after the
// drive where the first source went unwiped is marked and the engine's
// buffers are wiped.
TEST(CryptLoops, AFaultOnTheLoopsThreadStillMarksTheUnwipedDriveAndWipesTheBuffers) {
    Harness h;
    WriteBytes(In(h, L"a.txt"), PatternBytes(5000, 1));
    WriteBytes(In(h, L"b.txt"), PatternBytes(5000, 2));
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    h.run.flushWorkers = 0;
    int removals = 0;
    h.run.removeFile = [&](const std::wstring& path) -> bool {
        if (++removals == 2) throw std::runtime_error("removal");
        std::uint32_t err = 0;
        return platform::RemoveFile(path, err);
    };
    h.Select({{In(h, L"a.txt")}, {In(h, L"b.txt")}}, INT64_C(1) << 40, 4096, 3, /*wipeMark=*/1, L"E:");
    EXPECT_THROW(h.Run(1), std::runtime_error);
    EXPECT_EQ(h.stats.fatal, 1);
    EXPECT_EQ(h.stats.plaintextLeft, 1);
    EXPECT_EQ(h.drives.GETMSGID(0), txt::kPlaintextLeftOnDrive);
    const auto zero = [](auto span) { return std::all_of(span.begin(), span.end(), [](auto v) { return v == 0; }); };
    EXPECT_TRUE(zero(EngineTestAccess::DataBuffer(h.engine)));
    EXPECT_TRUE(zero(EngineTestAccess::CipherState(h.engine)));
}

}  // namespace
