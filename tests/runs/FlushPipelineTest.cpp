// The flush pipeline on its own, with an owner that records what it is
// asked: records are applied in list order, and a worker that meets an
// exception ends its job in a fatal outcome that stops the run instead of
// ending the program.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainTexts.h"
#include "runs/FlushPipeline.h"

using namespace cryptloop;

namespace {

std::wstring Name(int k) { return L"file" + std::to_wstring(k); }

class RecordingOwner final : public JobOwner {
  public:
    int throwInFlush = -1, throwInFinish = -1;

    int FlushTarget(const std::wstring& target) override {
        if (target == Name(throwInFlush) + L".mvt") throw std::runtime_error("flush");
        return 0;
    }
    Record FinishJob(Job& job, int flushResult) override {
        if (job.entry == throwInFinish) throw std::bad_alloc();
        Record rec;
        rec.entry = job.entry;
        rec.done = flushResult == 0;
        job.file.Close();
        return rec;
    }
    Record DiscardJob(Job& job) override {
        std::lock_guard<std::mutex> lock(m);
        discarded.push_back(job.entry);
        Record rec;
        rec.entry = job.entry;
        return rec;
    }
    void Commit(const Record& rec) override { committed.push_back(rec); }

    std::mutex m;
    std::vector<int> discarded;
    std::vector<Record> committed;
};

std::unique_ptr<Job> MakeJob(int k) {
    auto job = std::make_unique<Job>();
    job->entry = k;
    job->source = Name(k);
    job->target = Name(k) + L".mvt";
    job->bytes = 100;
    return job;
}

}  // namespace

TEST(FlushPipeline, AWorkerThatThrowsEndsItsJobFatallyAndStopsTheRun) {
    struct Case {
        const char* what;
        bool inFlush;
    } const kCases[] = {{"the flush throws", true}, {"the source's disposal throws", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RecordingOwner owner;
        (c.inFlush ? owner.throwInFlush : owner.throwInFinish) = 3;
        FlushPipeline pipe(owner, 2, true);
        for (int k = 0; k < 8; ++k) {
            if (k == 1) {
                Record rec;  // an entry that ended on the loop's own thread
                rec.entry = k;
                rec.done = true;
                pipe.Deliver(rec);
            } else {
                pipe.Submit(MakeJob(k));
            }
        }
        pipe.Settle(0);
        pipe.Stop();

        ASSERT_EQ(owner.committed.size(), 4u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(owner.committed[k].entry, k);
            EXPECT_TRUE(owner.committed[k].done);
        }
        const Record& failed = owner.committed[3];
        EXPECT_EQ(failed.entry, 3);
        EXPECT_TRUE(failed.stop);
        EXPECT_FALSE(failed.done);
        EXPECT_EQ(failed.outcome.cls, Class::Fatal);
        EXPECT_EQ(failed.outcome.text, txt::kEncryptError);
        EXPECT_EQ(failed.outcome.counter, &RunStatistics::cryptErrors);
        EXPECT_EQ(failed.extra, Name(3));  // the source, which stays
        EXPECT_TRUE(pipe.Stopped());
        // What followed never reached the report: its jobs were discarded.
        EXPECT_EQ(owner.discarded, (std::vector<int>{4, 5, 6, 7}));
        EXPECT_EQ(pipe.DiscardedBytes(), 400u);
    }
}
