// The flush pipeline of a work loop: files that are encrypted or decrypted
// and checked are handed to worker threads, which put the targets on the
// disk, many at once and in any order, while the loop goes on with the next
// file. Behind the flushes, sources are deleted (or overwritten and deleted)
// in list order, each only after its own target's flush has succeeded, by
// whichever worker finds the next one ready: no worker waits for an earlier
// file's flush, so a small file's flush never waits for a large one's.
// Records are applied in list order, so what a run reports and leaves is
// what the same run one file after the other gives. A worker never lets an
// exception end its thread: the job it was on ends in a fatal outcome, which
// stops the run. Portable.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "runs/CryptOutcomes.h"

namespace cryptloop {

// A file encrypted or decrypted and checked whose target is still to be put
// on the disk before its source goes.
struct Job {
    std::int32_t entry = -1, drive = 0;
    std::wstring source, target;
    platform::File file;  // the source, held unshared until it goes
    int passes = 0;
    std::uint32_t cluster = 0;
    std::uint64_t bytes = 0;

    // The pipeline's own.
    bool flushed = false, threw = false;
    int flushResult = 0;
    bool finished = false;
    Record result;
};

// What the pipeline asks of the loop that feeds it.
class JobOwner {
  public:
    virtual ~JobOwner() = default;
    // Puts a finished target on the disk: 0 or the engine's code. On a
    // worker, at any time.
    virtual int FlushTarget(const std::wstring& target) = 0;
    // Ends a job whose flush gave flushResult: its source goes only after a
    // flush that succeeded. On a worker, in list order.
    virtual Record FinishJob(Job& job, int flushResult) = 0;
    // Ends a job after the run stopped: never reported. In list order.
    virtual Record DiscardJob(Job& job) = 0;
    // Applies an ended record. On the loop's thread, in list order.
    virtual void Commit(const Record& rec) = 0;
};

class FlushPipeline {
  public:
    // workers: threads started at the first job; the loop runs every file to
    // its end itself when there are none.
    FlushPipeline(JobOwner& owner, int workers, bool encrypt)
        : owner_(owner), workerCount_(workers), encrypt_(encrypt) {}
    ~FlushPipeline() { Stop(); }
    FlushPipeline(const FlushPipeline&) = delete;
    FlushPipeline& operator=(const FlushPipeline&) = delete;

    bool HasWorkers() const { return workerCount_ > 0; }
    // An entry that ended on the loop's thread.
    void Deliver(Record rec);
    // A job for the workers.
    void Submit(std::unique_ptr<Job> job);
    // Applies ended records in order until at most maxJobs jobs are pending
    // (0: all); after a stop, what follows is discarded, except files that
    // the loop finished on its own.
    void Settle(std::size_t maxJobs);
    // Ends the workers once the jobs they hold have ended. A settle after it
    // applies what they ended and waits for nothing.
    void Stop();

    // A committed record stopped the run.
    bool Stopped() const { return stopped_; }
    // The entry delivered last stops the run.
    bool LastStops() const { return !pending_.empty() && !pending_.back().job && pending_.back().rec.stop; }
    std::size_t JobsPending() const { return jobsPending_; }
    // A source or target of a pending job, compared without case.
    bool Busy(const std::wstring& path) const;
    // What the engine counted for entries the stop discarded.
    std::uint64_t DiscardedBytes() const { return discardedBytes_; }

  private:
    void Worker();
    // Ends the flushed jobs at the front of the list, one thread at a time.
    void FinishReady(std::unique_lock<std::mutex>& lock);
    Record Failed(const Job& job) const;

    struct Slot {
        Record rec;
        std::unique_ptr<Job> job;
    };

    JobOwner& owner_;
    const int workerCount_;
    const bool encrypt_;

    // The loop's thread only.
    std::deque<Slot> pending_;
    std::multiset<std::wstring> busyNames_;  // sources and targets of pending jobs, upper case
    std::size_t jobsPending_ = 0;
    bool stopped_ = false;
    bool ended_ = false;  // Stop has ended the workers
    std::uint64_t discardedBytes_ = 0;

    std::mutex m_;  // guards what follows and every Job's fields of the pipeline's own
    std::condition_variable cv_;
    std::deque<Job*> queue_;  // jobs no worker has taken yet
    std::deque<Job*> order_;  // jobs not yet ended, in list order
    bool finishing_ = false;  // a worker ends the jobs at the front of order_
    bool halt_ = false, quit_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace cryptloop
