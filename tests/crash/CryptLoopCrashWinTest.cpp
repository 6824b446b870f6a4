// A run that dies at any moment loses no file. The host runs one loop over a
// tree and ends itself hard at a stop point of the table: at the K-th removal
// of a source (before or after it), inside the write of a large target, once
// a target is on the disk but not yet named, or at a time spread over the
// run. Every file must then be recoverable: its source whole, or its target
// complete and decrypting to the original; never neither. Every real name
// holds the whole original or the whole result: a cut-off target would pass
// for done, and an overwritten source beside its target for a failed run.
// A run to the end afterwards must finish the tree, whatever the dead run
// left behind, remove the temporary files of its targets and tell every
// other one it leaves.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CrashRunTestUtil.h"
#include "engine/FileFormat.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/RunTexts.h"
#include "ui/UiDriver.h"
#include "util/TestFiles.h"

using namespace crashrun;
using testutil::Bytes;

namespace {

constexpr std::size_t kMiB = 1048576;

// Sizes around the loop's limits: empty, a few bytes, around the 64 KiB
// padding unit, 1 MiB (the largest file the loop takes as small), and a
// large file over two blocks of the run.
constexpr struct {
    const wchar_t* name;
    std::size_t size;
} kTree[] = {
    {L"empty.txt", 0}, {L"one.b", 1}, {L"few.txt", 5},
    {L"readme", 100}, {L"u64less.bin", 65535}, {L"u64.bin", 65536},
    {L"u64more.bin", 65537}, {L"m1.dat", kMiB}, {L"m2more.dat", 2 * kMiB + 5},
    {L"sub\\empty", 0}, {L"sub\\a.txt", 3}, {L"sub\\b.txt", 17},
    {L"sub\\c.doc", 4096}, {L"sub\\d.doc", 65636}, {L"sub\\e.doc", 200000},
    {L"sub\\f", 12}, {L"sub\\g.txt", 1000}, {L"sub\\deep\\h.txt", 2},
    {L"sub\\deep\\i.txt", 30000}, {L"sub\\deep\\j", 65472}, {L"sub\\deep\\k.bin", 9},
    {L"sub\\deep\\l.bin", 70000},
};

// Most of a host's time goes to Wine starting it: a few run side by side.
constexpr std::size_t kHostsAtOnce = 4;
// A run over the tree takes well under a second.
constexpr std::chrono::seconds kHostTimeout{20};

struct Original {
    std::wstring name;  // below the tree's root
    Bytes plain;
    Bytes encrypted;  // what the decrypt runs start from
};

// Where the host stops, and what its exit must then be; leavesTemp: it
// surely leaves a target under its temporary name.
struct StopPoint {
    std::wstring arg;
    enum Expect { Killed, RanToEnd, Either } expect;
    bool leavesTemp = false;
};

// Removals before and after, at the first file, the middle and the last;
// inside the large file's write; after the first flush and one in the
// middle (every file but the large one goes to the flush workers); then
// times spread over the run, from its start to past its end.
std::vector<StopPoint> StopPoints(std::size_t files, std::chrono::microseconds run) {
    std::vector<StopPoint> v;
    for (const std::size_t k : {std::size_t{1}, files / 2, files})
        for (const wchar_t* at : {L"before:", L"after:"}) v.push_back({at + std::to_wstring(k), StopPoint::Killed});
    v.push_back({L"part:1", StopPoint::Killed, true});
    for (const std::size_t k : {std::size_t{1}, files / 2})
        v.push_back({L"flush:" + std::to_wstring(k), StopPoint::Killed, true});
    for (const double f : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0})
        v.push_back({L"time:" + std::to_wstring(std::llround(f * static_cast<double>(run.count()))),
                     StopPoint::Either});
    v.push_back({L"time:60000000", StopPoint::RanToEnd});
    return v;
}

bool Holds(const std::wstring& path, const Bytes& want) {
    Bytes got;
    std::uint32_t err = 0;
    return platform::FileExists(path) && platform::ReadWholeFile(path, got, err) && got == want;
}

// The temporary files of targets anywhere below folder.
std::vector<std::wstring> TempsBelow(const std::wstring& folder) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (std::wstring& t : TempsBelow(folder + L"\\" + name)) found.push_back(std::move(t));
        } else if (mvtformat::IsRunTempName(name)) {
            found.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return found;
}

class CryptLoopCrash : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SetUpKey(engine_));
        std::uint32_t seed = 1;
        for (const auto& f : kTree) originals_.push_back({f.name, testutil::PatternBytes(f.size, seed++), {}});
    }

    static std::wstring PlainPath(const std::wstring& root, const Original& o) { return root + L"\\" + o.name; }
    static std::wstring SourcePath(const std::wstring& root, const Original& o, int action) {
        return action == kEncrypt ? PlainPath(root, o) : PlainPath(root, o) + L".mvt";
    }
    static std::wstring TargetPath(const std::wstring& root, const Original& o, int action) {
        return action == kEncrypt ? PlainPath(root, o) + L".mvt" : PlainPath(root, o);
    }

    // A fresh tree: the plain files, or the encrypted ones for a decrypt run.
    void Lay(const std::wstring& root, int action) {
        platform::RemoveTree(root);
        for (const Original& o : originals_) {
            const std::wstring path = SourcePath(root, o, action);
            std::uint32_t err = 0;
            ASSERT_TRUE(platform::CreateDirectories(path.substr(0, path.rfind(L'\\')), err)) << err;
            ASSERT_TRUE(testutil::WriteBytes(path, action == kEncrypt ? o.plain : o.encrypted));
        }
    }

    // The encrypted files of the decrypt runs, made once by a run to the end.
    void EncryptOriginals() {
        const std::wstring root = temp_ / L"originals";
        ASSERT_NO_FATAL_FAILURE(Lay(root, kEncrypt));
        FolderRun run(engine_, root, kEncrypt, 0);
        ASSERT_EQ(run.Run(), 0);
        for (Original& o : originals_) {
            std::uint32_t err = 0;
            ASSERT_TRUE(platform::ReadWholeFile(TargetPath(root, o, kEncrypt), o.encrypted, err)) << err;
        }
        platform::RemoveTree(root);
    }

    // Decrypted here with the same key, to a scratch file outside the tree.
    bool DecryptsTo(const std::wstring& mvt, const Bytes& plain) {
        if (!platform::FileExists(mvt)) return false;
        const std::wstring out = temp_ / L"check.out";
        std::uint32_t err = 0;
        std::uint64_t size = 0;
        platform::FileSize(mvt, size, err);
        engine_.SetFlushOnFinish(false);
        int r = engine_.DecryptOpen(mvt, out, size);
        while (r == 0 && !engine_.IsCryptFinished()) r = engine_.DecryptStep();
        const int finish = engine_.DecryptFinish(1);
        const bool ok = r == 0 && finish == 0 && Holds(out, plain);
        platform::RemoveFile(out, err);
        return ok;
    }

    bool SourceWhole(const std::wstring& root, const Original& o, int action) {
        return Holds(SourcePath(root, o, action), action == kEncrypt ? o.plain : o.encrypted);
    }
    bool TargetComplete(const std::wstring& root, const Original& o, int action) {
        return action == kEncrypt ? DecryptsTo(TargetPath(root, o, action), o.plain)
                                  : Holds(TargetPath(root, o, action), o.plain);
    }

    void ExpectRecoverable(const std::wstring& root, int action) {
        for (const Original& o : originals_) {
            const bool named = platform::FileExists(TargetPath(root, o, action));
            const bool complete = named && TargetComplete(root, o, action);
            const bool sourceNamed = platform::FileExists(SourcePath(root, o, action));
            const bool whole = sourceNamed && SourceWhole(root, o, action);
            EXPECT_TRUE(whole || complete)
                << "lost: " << testing::PrintToString(o.name) << ", a file at its target name " << named;
            EXPECT_TRUE(!named || complete) << "a cut-off file under the target name of "
                                            << testing::PrintToString(o.name);
            EXPECT_TRUE(!sourceNamed || whole) << "an overwritten or cut file under the source name of "
                                               << testing::PrintToString(o.name);
        }
    }

    // Per file: whether a file holds its target's name.
    std::vector<bool> NamesTaken(const std::wstring& root, int action) const {
        std::vector<bool> taken;
        for (const Original& o : originals_) taken.push_back(platform::FileExists(TargetPath(root, o, action)));
        return taken;
    }

    // Every target complete; only where something a dead run left held the
    // target's name (taken: as the run started) may the run have passed a
    // file by, its source whole.
    void ExpectFinished(const std::wstring& root, int action, const std::vector<bool>& taken) {
        for (std::size_t i = 0; i < originals_.size(); ++i) {
            const Original& o = originals_[i];
            if (TargetComplete(root, o, action)) continue;
            const bool whole = SourceWhole(root, o, action);
            EXPECT_TRUE(whole && taken[i]) << "not finished: " << testing::PrintToString(o.name)
                                           << ", source whole " << whole << ", its target's name taken " << taken[i];
        }
    }

    // The host once over each tree with its stop, a few at a time; each
    // exit code (-1: the host did not start or end) goes to ended as soon as
    // its host is gone, while the others still run.
    template <class Ended>
    void RunHosts(int action, int passes, const std::vector<std::wstring>& roots,
                  const std::vector<StopPoint>& stops, Ended ended) {
        using Clock = std::chrono::steady_clock;
        struct Running {
            std::size_t index;
            ui::ChildProcess host;
            Clock::time_point due;
        };
        std::vector<Running> running;
        std::deque<std::size_t> waiting;
        for (std::size_t i = 0; i < roots.size(); ++i) waiting.push_back(i);
        std::vector<bool> retried(roots.size(), false);
        const auto fill = [&] {
            while (!waiting.empty() && running.size() < kHostsAtOnce) {
                const std::size_t i = waiting.front();
                waiting.pop_front();
                ui::ChildProcess host;
                const DWORD started = host.Start(ui::ProgramFolder() + L"runs_crash_host.exe",
                                                 {roots[i], action == kEncrypt ? L"encrypt" : L"decrypt",
                                                  std::to_wstring(passes), stops[i].arg});
                if (started == 0)
                    running.push_back({i, std::move(host), Clock::now() + kHostTimeout});
                else
                    ended(i, -1L);
            }
        };
        fill();
        while (!running.empty()) {
            std::vector<HANDLE> handles;
            Clock::time_point due = running.front().due;
            for (const Running& r : running) {
                handles.push_back(r.host.Handle());
                due = std::min(due, r.due);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
            const DWORD w = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                                   static_cast<DWORD>(std::max<long long>(left.count(), 0)));
            if (w < WAIT_OBJECT_0 + handles.size()) {
                Running done = std::move(running[w - WAIT_OBJECT_0]);
                running.erase(running.begin() + (w - WAIT_OBJECT_0));
                fill();  // the next host works while this one's tree is checked
                const auto code = done.host.WaitExit(ui::Millis{0});
                ended(done.index, code ? static_cast<long>(*code) : -1L);
                continue;
            }
            // Under Wine a process that ends itself very rarely never goes
            // away. It is ended from here and its stop runs once more over
            // a fresh tree; a second time is a failure.
            for (auto r = running.begin(); r != running.end();) {
                if (Clock::now() < r->due) {
                    ++r;
                    continue;
                }
                r->host.Kill();
                const std::size_t i = r->index;
                r = running.erase(r);
                if (retried[i]) {
                    ADD_FAILURE() << "host did not end, twice, stop " << testing::PrintToString(stops[i].arg);
                    ended(i, -1L);
                    continue;
                }
                std::fprintf(stderr, "host did not end at stop %ls: once more\n", stops[i].arg.c_str());
                retried[i] = true;
                Lay(roots[i], action);
                waiting.push_back(i);
            }
            fill();
        }
    }

    // Kills the host at every stop point, each over a tree of its own; checks
    // what it left, runs the loop to the end here and checks the tree again.
    void KillAtEveryStop(int action, int passes) {
        SCOPED_TRACE(testing::Message() << (action == kEncrypt ? "encrypt" : "decrypt") << ", " << passes
                                        << " overwrite passes");
        // The whole run here first, timed to spread the time stops over it.
        const std::wstring first = temp_ / L"whole";
        ASSERT_NO_FATAL_FAILURE(Lay(first, action));
        std::chrono::microseconds took{};
        {
            FolderRun run(engine_, first, action, passes);
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(run.Run(), 0);
            took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            EXPECT_EQ(run.stats.done, static_cast<std::int32_t>(originals_.size()));
        }
        ExpectFinished(first, action, std::vector<bool>(originals_.size(), false));
        platform::RemoveTree(first);

        const std::vector<StopPoint> stops = StopPoints(originals_.size(), took);
        std::vector<std::wstring> roots;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            roots.push_back(temp_ / (L"stop" + std::to_wstring(i)));
            ASSERT_NO_FATAL_FAILURE(Lay(roots[i], action));
        }
        RunHosts(action, passes, roots, stops, [&](std::size_t i, long code) {
            SCOPED_TRACE(testing::Message() << "stop " << testing::PrintToString(stops[i].arg));
            switch (stops[i].expect) {
                case StopPoint::Killed: EXPECT_EQ(code, kKilled); break;
                case StopPoint::RanToEnd: EXPECT_EQ(code, kRanToEnd); break;
                case StopPoint::Either: EXPECT_TRUE(code == kKilled || code == kRanToEnd) << code; break;
            }
            ExpectRecoverable(roots[i], action);
            if (stops[i].leavesTemp) {
                EXPECT_FALSE(TempsBelow(roots[i]).empty()) << "no target left under its temporary name";
            }
            const std::vector<bool> taken = NamesTaken(roots[i], action);
            FolderRun rest(engine_, roots[i], action, passes);
            EXPECT_EQ(rest.Run(), 0) << "a run to the end stopped on a fatal outcome";
            ExpectFinished(roots[i], action, taken);
            // Each target's run removed what the dead run left of it; what
            // stays (overwritten sources) is told, never passed over.
            std::set<std::wstring> told;
            for (std::int32_t k = rest.files.P_LBOUND(); k <= rest.files.P_UBOUND(); ++k) {
                if (rest.files.GETMSGID(k) == txt::kLeftoverOfEarlierRun) told.insert(UpperPath(rest.files.GETPATH(k)));
            }
            EXPECT_EQ(static_cast<std::size_t>(rest.stats.leftovers), told.size());
            for (const std::wstring& left : TempsBelow(roots[i])) {
                EXPECT_EQ(mvtformat::FileNamePart(left)[13], L's') << "a target's leftover stays: "
                                                                   << testing::PrintToString(left);
                EXPECT_EQ(told.count(UpperPath(left)), 1u) << "left untold: " << testing::PrintToString(left);
            }
            platform::RemoveTree(roots[i]);
        });
    }

    testutil::TempDir temp_{L"mvt_crash_"};
    C_MVT_SC_ENGINE engine_;
    std::vector<Original> originals_;
};

TEST_F(CryptLoopCrash, AnEncryptRunKilledAnywhereLeavesEveryFileRecoverable) {
    for (const int passes : {0, 1}) KillAtEveryStop(kEncrypt, passes);
}

TEST_F(CryptLoopCrash, ADecryptRunKilledAnywhereLeavesEveryFileRecoverable) {
    ASSERT_NO_FATAL_FAILURE(EncryptOriginals());
    for (const int passes : {0, 1}) KillAtEveryStop(kDecrypt, passes);
}

}  // namespace
