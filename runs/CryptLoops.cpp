#include "runs/CryptLoops.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "runs/RunTexts.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/CryptOutcomes.h"
#include "runs/EntryChecks.h"
#include "runs/FlushPipeline.h"
#include "runs/FreeSpaceRoute.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"
#include "settings/DialogHelpers.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {

using namespace cryptloop;
using E = C_MVT_SC_ENGINE_ERROR;

constexpr std::uint64_t kDisplayMs = 150;
constexpr std::uint64_t kPhaseTextMs = 100;

// Finished files whose targets are still to be flushed at most: two per
// flush worker, so that every worker has its next file while the loop hands
// on more, and no fewer than eight; beyond, the loop waits for the oldest.
std::size_t JobWindow(int workers) { return std::max<std::size_t>(8, 2 * static_cast<std::size_t>(workers)); }

// What the classification of an entry found out for the engine and the
// disposal of its source.
struct Plan {
    std::int32_t drive = 0;
    std::uint32_t cluster = 0;
    std::int64_t size = 0;
    int filePasses = -1;  // -1 keeps the source, 0 deletes it, above 0 overwrites it first
    bool handOn = false;  // its flush and disposal go to the pipeline
};

// One loop over the file list; encrypt and decrypt differ only where the
// flag says so.
class Loop final : public JobOwner {
  public:
    Loop(CryptRun& run, bool encrypt) : r_(run), enc_(encrypt), pipe_(*this, run.flushWorkers, encrypt) {}
    platform::Outcome Run();

  private:
    bool Cancelled() const { return r_.cancel && r_.cancel->load() != 0; }
    bool EndDue() const {
        return (r_.endRequested && r_.endRequested->load()) ||
               (r_.programTimerExpired && r_.programTimerExpired->load());
    }
    bool LiftRunCancel();
    void ResetIdle() {
        if (r_.idleSeconds && !(r_.programTimerExpired && r_.programTimerExpired->load())) r_.idleSeconds->store(0);
    }
    std::wstring T(int id) const { return r_.texts ? r_.texts->GetText(id) : std::wstring(); }
    void Text(int control, const std::wstring& text) {
        if (r_.view) r_.view->SetText(control, text);
    }
    void Bar(int control, int percent) {
        if (r_.view) r_.view->SetBar(control, percent);
    }
    // Removals come from the loop and from the flush workers: one at a time,
    // so that a caller's removeFile needs no locking of its own.
    bool Remove(const std::wstring& path, std::uint32_t& err) {
        std::lock_guard<std::mutex> lock(removeLock_);
        err = 0;
        if (!r_.removeFile) return platform::RemoveFile(path, err);
        if (r_.removeFile(path)) return true;
        err = platform::winerr::kAccessDenied;  // a caller's removal tells no reason
        return false;
    }
    bool Remove(const std::wstring& path) {
        std::uint32_t err = 0;
        return Remove(path, err);
    }
    void Mark(std::int32_t i, OutcomeIcon icon, int text, const std::wstring& extra) {
        r_.files->SETMARK(i, 0);
        r_.files->SETICON(i, static_cast<std::int32_t>(icon));
        r_.files->SETMSGID(i, text);
        r_.files->SETMSGEXTRA(i, extra);
    }
    void Count(const Outcome& o) {
        RunStatistics& s = *r_.stats;
        ++(s.*o.counter);
        switch (o.cls) {
            case Class::Refused: ++s.refused; break;
            case Class::Skipped: ++s.skipped; break;
            case Class::Already: ++s.alreadyDone; break;
            case Class::Foreign: ++s.foreign; break;
            case Class::Fatal: ++s.failed; s.fatal = 1; break;
        }
    }

    // The 0.15 s display of the current entry; forced, at once.
    void Display(bool force);
    // An entry that counts in the position shown.
    void Reached() {
        ++position_;
        reachedPath_ = path_;
    }
    void PhaseText(const std::wstring& phase) {
        if (phase != shownPhase_) {
            Text(IDT_RUN_PHASE, phase);
            shownPhase_ = phase;
        }
    }
    std::wstring ActionText() const { return T(enc_ ? txt::kEncrypt : txt::kDecrypt); }

    bool Open(const std::wstring& path, std::int64_t size, std::uint32_t cluster);
    int Step() { return enc_ ? r_.engine->EncryptStep() : r_.engine->DecryptStep(); }
    void CloseSource() { enc_ ? r_.engine->EncryptCloseSource() : r_.engine->DecryptCloseSource(); }
    void KeyLine(int filePasses);
    int CheckTarget(const std::wstring& target, std::uint32_t expected);
    // Overwrites an open source; false with wipeFailed set on an error. Only
    // the loop's own thread shows progress.
    void Overwrite(platform::File& source, int filePasses, std::uint32_t cluster, bool show, bool& wipeFailed);
    // The free-space wipe of marked drives; after an early stop only of those
    // where this run deleted sources without overwriting them.
    void WipeMarkedDrives(bool early);
    // What follows the files on every way out: figures, the free-space wipe
    // of marked drives and the wipe of the engine's buffers.
    void Finish(bool faulted);
    void PlaintextLeft(std::int32_t drive);

    // One entry in three steps: classified (or refused), enciphered (tried
    // again once pending jobs have ended when they were in its way), its
    // source disposed of. Each step ends the entry when it can.
    void Entry(std::int32_t i, int passes);
    void AbandonFile(bool opened) noexcept;
    std::optional<Plan> Classify(std::int32_t i, int passes, Record& rec);
    std::optional<int> Encipher(const Plan& plan, Record& rec, bool& opened, std::wstring& target);
    void Dispose(std::int32_t i, const Plan& plan, Record rec, int res, bool opened, const std::wstring& target);
    // Encrypts or decrypts one file and checks its target: 0 or the result.
    int Crypt(const std::wstring& path, std::int64_t size, std::uint32_t cluster, int filePasses, bool handOn,
              bool& opened, std::wstring& target);
    // Deletes (overwriting first when asked) the source of a checked target
    // that is on the disk; the same for both ways of running.
    void DeleteSource(Record& rec, platform::File& source, const std::wstring& path, int filePasses,
                      std::uint32_t cluster, std::int32_t drive, bool show);
    // What an earlier run of the file at hand left under its target's
    // temporary name: overwritten first where this file's source would be.
    bool RemoveLeftover(const std::wstring& path, std::uint32_t& err);
    // The leftovers of earlier runs in the list that are still there.
    void TellLeftovers();

    // What the pipeline asks of the loop.
    int FlushTarget(const std::wstring& target) override {
        ResetIdle();
        return r_.flushTarget ? r_.flushTarget(target) : r_.engine->FlushCompletedTarget(target);
    }
    Record FinishJob(Job& job, int flushResult) override;
    Record DiscardJob(Job& job) override;
    void Commit(const Record& rec) override;

    CryptRun& r_;
    const bool enc_;
    bool big_ = false;
    int openResult_ = 0;
    std::int32_t position_ = 0;
    std::wstring path_, reachedPath_, shownFolder_, shownPhase_, keyLine_;
    bool displayPending_ = false;
    std::uint64_t lastDisplay_ = 0;
    int filePercent_ = -1, phasePercent_ = -1;
    std::set<std::int32_t> unwipedDeletes_;  // drives where a source went without an overwrite
    std::vector<std::int32_t> leftovers_;    // entries left by earlier runs, told at the end
    int filePasses_ = -1;                    // of the file at hand
    std::uint32_t fileCluster_ = 0;
    // Its own: the flush workers may be overwriting sources with the run's.
    std::unique_ptr<C_WIPE_ENGINE> leftoverWipe_;
    std::uint64_t discardedBytes_ = 0;      // tries given up to be tried again
    std::mutex removeLock_;
    // Last: its workers end before anything they use goes.
    FlushPipeline pipe_;
};

// The size of the file now, not the scan's: it may have changed since.
std::int64_t CurrentSize(const std::wstring& path, std::int64_t scanned) {
    std::uint64_t now = 0;
    std::uint32_t err = 0;
    return platform::FileSize(path, now, err) ? static_cast<std::int64_t>(now) : scanned;
}

std::uint32_t LinksOf(const std::wstring& path) {
    std::uint32_t links = 1, err = 0;
    // Unknown: the open that follows reports what is wrong with the file.
    return platform::FileLinkCount(path, links, err) ? links : 1;
}

void Loop::Display(bool force) {
    if (!r_.view || !displayPending_) return;
    const std::uint64_t now = platform::MonotonicMilliseconds();
    if (!force && now - lastDisplay_ < kDisplayMs) return;
    lastDisplay_ = now;
    displayPending_ = false;
    const std::wstring folder = FolderOf(reachedPath_);
    if (folder != shownFolder_) {
        Text(IDT_RUN_PATH, folder);
        shownFolder_ = folder;
    }
    Text(IDT_RUN_NAME, NameOf(reachedPath_));
    Text(IDT_RUN_COUNTER, std::to_wstring(position_) + L" / " + std::to_wstring(r_.totals->files));
}

bool Loop::Open(const std::wstring& path, std::int64_t size, std::uint32_t cluster) {
    const auto n = static_cast<std::uint64_t>(size < 0 ? 0 : size);
    openResult_ = enc_ ? r_.engine->EncryptOpen(path, L"", n, cluster) : r_.engine->DecryptOpen(path, L"", n);
    return openResult_ == 0;
}

void Loop::KeyLine(int filePasses) {
    if (!r_.view) return;
    std::wstring line =
        std::to_wstring(r_.engine->GetKeyBits()) + L" Bit " + T(enc_ ? txt::kEncryption : txt::kDecryption);
    if (filePasses > 0)
        line += L", " + T(txt::kDelete) + L" (" + std::to_wstring(filePasses) + T(txt::kPassSuffix) + L")";
    if (line != keyLine_) {
        Text(IDT_RUN_KEYLINE, line);
        keyLine_ = line;
    }
}

int Loop::CheckTarget(const std::wstring& target, std::uint32_t expected) {
    C_MVT_SC_ENGINE& e = *r_.engine;
    int res = e.CheckOpen(target, enc_ ? 0 : 1);
    const std::uint64_t start = platform::MonotonicMilliseconds();
    bool phaseShown = false;
    if (big_ && r_.view) Bar(IDC_RUN_FILEBAR, 100);
    while (res == 0 && !Cancelled() && !e.IsCryptFinished()) {
        ResetIdle();
        res = e.CheckStep();
        if (big_ && r_.view) {
            if (e.GetCryptProgressFlag() && e.GetCryptPercent() > phasePercent_) {
                phasePercent_ = e.GetCryptPercent();
                Bar(IDC_RUN_PHASEBAR, phasePercent_);
            }
            if (!phaseShown && platform::MonotonicMilliseconds() - start > kPhaseTextMs) {
                PhaseText(ActionText() + L", " + T(txt::kVerify));
                phaseShown = true;
            }
        }
        Display(false);
    }
    e.CheckClose();
    if (res == 0 && !Cancelled() && e.GetCheckCrc() != expected) res = E::SCERR_VERIFY();
    return res;
}

void Loop::Overwrite(platform::File& source, int filePasses, std::uint32_t cluster, bool show, bool& wipeFailed) {
    C_WIPE_ENGINE& w = *r_.wipe;
    show = show && r_.view;
    wipeFailed = w.OpenWipeHandle(source, filePasses, cluster) != 0;
    const std::uint64_t start = platform::MonotonicMilliseconds();
    bool phaseShown = false;
    for (int pass = 1; !wipeFailed && pass <= filePasses && !Cancelled(); ++pass) {
        int res = w.BeginWipePass(pass);
        int shown = -1;
        while (res == 0 && !Cancelled() && !w.IsWipePassDone()) {
            ResetIdle();
            res = w.WipeStep();
            if (!show) continue;
            if (big_) {
                Bar(IDC_RUN_FILEBAR, 100);
                if (w.GetWipeProgressFlag() && w.GetWipePercent() > shown) {
                    shown = w.GetWipePercent();
                    Bar(IDC_RUN_PHASEBAR, shown);
                }
                if (!phaseShown && platform::MonotonicMilliseconds() - start > kPhaseTextMs) {
                    PhaseText(ActionText() + L", " + T(txt::kDelete));
                    phaseShown = true;
                }
            }
            Display(false);
        }
        if (res != 0) wipeFailed = true;
    }
    w.CloseWipe();
    if (show) PhaseText(ActionText());
}

// Gives the source a temporary name beside it, so that its overwrite never
// stands under its real name: a run broken off during the passes leaves the
// real name to the complete target alone, and the overwritten bytes under a
// name every later run tells. False with err when it cannot be moved.
bool MoveAside(const std::wstring& path, std::wstring& temp, std::uint32_t& err) {
    for (int attempt = 0; attempt < mvtformat::kTempTries; ++attempt) {
        temp = mvtformat::RunTempName(path, mvtformat::TempKind::Source, attempt);
        if (platform::RenameNoReplace(path, temp, true, err)) return true;
        if (!platform::FileExists(temp) && !platform::DirectoryExists(temp)) return false;
    }
    return false;
}

void Loop::DeleteSource(Record& rec, platform::File& source, const std::wstring& path, int filePasses,
                        std::uint32_t cluster, std::int32_t drive, bool show) {
    source.Close();
    if (filePasses == 0) {
        if (!Remove(path)) {
            rec.Simple(Class::Fatal, txt::kDeleteFailed, &RunStatistics::deleteFailed, path);
            return;
        }
        if (enc_ && r_.drives->GETWIPEMARK(drive) > 0) rec.unwipedDrive = drive;
        rec.done = true;
        return;
    }
    std::wstring temp;
    std::uint32_t err = 0;
    if (!MoveAside(path, temp, err)) {
        rec.Simple(Class::Fatal, txt::kWipeError, &RunStatistics::wipeFailed, path);
        rec.sysError = err;
        return;
    }
    // Unshared again for the passes, as the run held it.
    platform::File aside;
    if (!aside.Open(temp, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone,
                    platform::kFlagNone, err)) {
        // Nothing overwritten: it takes its name back where it can.
        std::uint32_t ignored = 0;
        const bool back = platform::RenameNoReplace(temp, path, true, ignored);
        rec.Simple(Class::Fatal, txt::kWipeError, &RunStatistics::wipeFailed,
                   back ? path : mvtformat::UsualPathForm(temp));
        rec.sysError = err;
        return;
    }
    bool wipeFailed = false;
    Overwrite(aside, filePasses, cluster, show, wipeFailed);
    aside.Close();
    if (wipeFailed) {
        rec.Simple(Class::Fatal, txt::kWipeError, &RunStatistics::wipeFailed, mvtformat::UsualPathForm(temp));
        return;
    }
    // A source cut short by a cancel during its overwrite is deleted
    // all the same: its target is complete and checked, so the file is done
    // and the run ends with it.
    if (!Remove(temp)) {
        if (enc_)
            rec.Simple(Class::Fatal, txt::kOverwrittenNotDeleted, &RunStatistics::overwrittenNotDeleted,
                       mvtformat::UsualPathForm(temp));
        else
            rec.Simple(Class::Fatal, txt::kDeleteFailed, &RunStatistics::deleteFailed, mvtformat::UsualPathForm(temp));
        return;
    }
    rec.done = true;
    if (Cancelled()) rec.stop = true;
}

void Loop::Entry(std::int32_t i, int passes) {
    Record rec;
    rec.entry = i;
    const std::optional<Plan> plan = Classify(i, passes, rec);
    if (!plan) return;
    bool opened = false;
    std::wstring target;
    std::optional<int> res;
    try {
        res = Encipher(*plan, rec, opened, target);
    } catch (...) {
        AbandonFile(opened);
        throw;
    }
    if (!res) return;
    Dispose(i, *plan, std::move(rec), *res, opened, target);
}

// A fault cut the file off: what was written of its target goes, whether
// the check had begun or not, and its source stays as it was. Nothing here
// may hide the fault that is on its way out.
void Loop::AbandonFile(bool opened) noexcept {
    try {
        C_MVT_SC_ENGINE& e = *r_.engine;
        const std::wstring target = opened ? e.GetTargetFileName() : std::wstring();
        e.CheckClose();
        if (enc_)
            e.EncryptCloseTarget();
        else
            e.DecryptCloseTarget();
        CloseSource();
        if (!target.empty()) e.DropCompletedTarget(target);
    } catch (...) {
    }
}

// The tests before the engine: a refusal or an outcome known already is
// delivered here and ends the entry (nothing returned), as does a stop met
// while waiting for pending jobs.
std::optional<Plan> Loop::Classify(std::int32_t i, int passes, Record& rec) {
    cMvtScanObjectsData& files = *r_.files;
    path_ = files.GETPATH(i);
    const std::int32_t kind = files.GETKIND(i);
    const std::uint32_t attr = files.GETATTRIBUTES(i);
    const std::int32_t code = files.GETERROR(i);
    EntryFacts facts{kind, code, attr};
    const auto deliver = [&]() -> std::optional<Plan> {
        pipe_.Deliver(std::move(rec));
        return std::nullopt;
    };
    const auto refuse = [&](EntryRefusal r, Class cls) {
        const RefusalText t = RefusalTextOf(r, kind);
        rec.Simple(cls, t.text, t.counter, path_);
        return deliver();
    };
    Plan plan;
    plan.drive = r_.objects ? r_.objects->GETDRIVEINDEX(files.GETOBJECTINDEX(i)) : 0;
    plan.cluster = r_.drives->GETCLUSTERSIZE(plan.drive);
    const std::int32_t driveType = r_.drives->GETDRIVETYPE(plan.drive);
    const bool network = driveType == static_cast<std::int32_t>(scandrive::kRemote);
    if (r_.countRefused) Reached();

    if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kListed); r != EntryRefusal::None)
        return refuse(r, Class::Refused);
    if (!r_.countRefused) Reached();
    if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kMissing); r != EntryRefusal::None)
        return refuse(r, Class::Skipped);
    // Told at the end, where it still stays: the run of the file it belongs
    // to, later in the list, removes it.
    if (FirstRefusal(facts, entrycheck::kLeftover) != EntryRefusal::None) {
        leftovers_.push_back(i);
        return std::nullopt;
    }

    // A file a pending job holds (listed twice, or the target of one) is
    // looked at only once that job has ended, as one after the other.
    if (pipe_.Busy(path_)) {
        pipe_.Settle(0);
        if (pipe_.Stopped()) return std::nullopt;
    }

    const std::int32_t doneMark = enc_ ? 1 : -1;
    auto alreadyState = [&] {
        return enc_ ? C_MVT_SC_ENGINE::IsEncryptedFile(path_) == 1 : C_MVT_SC_ENGINE::IsNotEncryptedFile(path_) == 1;
    };
    auto markAlready = [&] {
        rec.setProcessed = true;
        if (enc_)
            rec.Simple(Class::Already, txt::kAlreadyEncrypted, &RunStatistics::alreadyEncrypted, path_);
        else
            rec.Simple(Class::Already, txt::kAlreadyDecrypted, &RunStatistics::alreadyDecrypted, path_);
        return deliver();
    };
    const std::int32_t processed = files.GETPROCESSED(i);
    if (processed == doneMark ||
        (processed == 0 && (attr & (scanattr::kHidden | scanattr::kReadOnly)) && alreadyState()))
        return markAlready();
    if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kHidden | entrycheck::kReadOnly);
        r != EntryRefusal::None)
        return refuse(r, Class::Skipped);
    plan.size = CurrentSize(path_, files.GETSIZE(i));
    big_ = plan.size > kBigFileBytes;
    if (big_ && !network) {
        // 64-bit throughout: a large file or many files on a drive with
        // big clusters must not wrap the figure.
        const std::int64_t need = plan.size + C_MVT_SC_ENGINE_CONST::GetPaddingUnit() +
                                  static_cast<std::int64_t>(r_.drives->GETFILECOUNT(plan.drive)) * plan.cluster;
        if (r_.drives->GETFREEBYTES(plan.drive) < need) {
            if (alreadyState()) return markAlready();
            rec.Simple(Class::Skipped, txt::kNoSpace, &RunStatistics::noSpace, path_);
            return deliver();
        }
    }

    plan.filePasses = passes;
    if (!network) {
        if (enc_ && r_.drives->GETWIPEMARK(plan.drive) > 0) plan.filePasses = 0;
        if (!enc_ && r_.usbAdfs && !r_.programDrive.empty() &&
            UpperPath(r_.drives->GETROOT(plan.drive)) == UpperPath(r_.programDrive))
            plan.filePasses = 0;
    }
    if (plan.filePasses > 0) {
        facts.links = LinksOf(path_);
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kHardLinked); r != EntryRefusal::None)
            return refuse(r, Class::Skipped);
    }

    // Files whose sources go are handed on once checked: their flush and
    // the deletion of the source run while the next file is worked on. A
    // large file's overwrite shows its progress, so it runs here, after
    // the jobs before it have ended.
    plan.handOn = pipe_.HasWorkers() && (plan.filePasses == 0 || (plan.filePasses > 0 && !big_));
    if (!plan.handOn && plan.filePasses >= 0) {
        pipe_.Settle(0);
        if (pipe_.Stopped()) return std::nullopt;
    }
    return plan;
}

// The engine's run and check over the file: its result, or nothing when the
// run stopped while the entry waited for pending jobs.
std::optional<int> Loop::Encipher(const Plan& plan, Record& rec, bool& opened, std::wstring& target) {
    C_MVT_SC_ENGINE& e = *r_.engine;
    displayPending_ = true;
    Display(false);

    std::uint64_t bytesBefore = e.GetCryptBytesDone();
    int res = Crypt(path_, plan.size, plan.cluster, plan.filePasses, plan.handOn, opened, target);
    // A file a pending job still holds, or a disk that is full only because
    // the sources of pending jobs have not gone yet: once they have ended,
    // the file meets the disk a run one file after the other would meet.
    if (pipe_.JobsPending() > 0 && !Cancelled() &&
        (res == E::SCERR_DISK_FULL() ||
         (!opened && (res == E::SCERR_SOURCE_ACCESS() || res == E::SCERR_TARGET_EXISTS() ||
                      res == E::SCERR_TARGET_ACCESS())))) {
        if (opened && !target.empty()) e.DropCompletedTarget(target);
        CloseSource();
        discardedBytes_ += e.GetCryptBytesDone() - bytesBefore;
        pipe_.Settle(0);
        if (pipe_.Stopped()) return std::nullopt;
        bytesBefore = e.GetCryptBytesDone();
        res = Crypt(path_, plan.size, plan.cluster, plan.filePasses, plan.handOn, opened, target);
    }
    rec.bytes = e.GetCryptBytesDone() - bytesBefore;
    return res;
}

// The target of a failed or cancelled file goes; a checked one gets its
// name, and its source stays, goes, or is handed to the pipeline, as the
// plan says.
void Loop::Dispose(std::int32_t i, const Plan& plan, Record rec, int res, bool opened, const std::wstring& target) {
    C_MVT_SC_ENGINE& e = *r_.engine;
    if (opened && (res != 0 || Cancelled()) && !target.empty()) e.DropCompletedTarget(target);
    if (Cancelled()) {
        CloseSource();
        rec.stop = true;
        return pipe_.Deliver(std::move(rec));
    }
    // A job's target gets its name on a worker, once it is on the disk; one
    // whose source goes here was put there by the finish.
    if (res == 0 && !plan.handOn) res = e.NameCompletedTarget(target, plan.filePasses >= 0);
    if (res != 0) {
        const Outcome o = ResultOutcome(res, enc_);
        if (o.cls == Class::Already) rec.setProcessed = true;
        if (res == E::SCERR_LEFTOVER()) {
            rec.Apply(o, mvtformat::UsualPathForm(e.GetTargetTempName()));
            rec.sysError = e.GetLastWinError();
        } else {
            rec.Apply(o, o.targetExtra && !target.empty() ? target : path_);
        }
        CloseSource();
        return pipe_.Deliver(std::move(rec));
    }
    if (plan.filePasses < 0) {
        CloseSource();
        rec.done = true;
        return pipe_.Deliver(std::move(rec));
    }
    if (plan.handOn) {
        auto job = std::make_unique<Job>();
        job->entry = i;
        job->drive = plan.drive;
        job->source = path_;
        job->target = target;
        job->file = std::move(e.GetSourceHandle());
        job->passes = plan.filePasses;
        job->cluster = plan.cluster;
        job->bytes = rec.bytes;
        return pipe_.Submit(std::move(job));
    }
    DeleteSource(rec, e.GetSourceHandle(), path_, plan.filePasses, plan.cluster, plan.drive, true);
    pipe_.Deliver(std::move(rec));
}

int Loop::Crypt(const std::wstring& path, std::int64_t size, std::uint32_t cluster, int filePasses, bool handOn,
                bool& opened, std::wstring& target) {
    C_MVT_SC_ENGINE& e = *r_.engine;
    filePercent_ = phasePercent_ = -1;
    shownPhase_.clear();
    filePasses_ = filePasses;
    fileCluster_ = cluster;
    // A source that goes afterwards needs its target on the disk first; a
    // job's target is put there by the workers.
    e.SetFlushOnFinish(filePasses >= 0 && !handOn);
    // The target is this run's own only when the open succeeded: the
    // engine creates it new and refuses a name that exists, and removes
    // whatever it created when the open itself fails.
    opened = Open(path, size, cluster);
    int res = openResult_;
    if (enc_ || opened) KeyLine(filePasses);
    while (res == 0 && !Cancelled() && !e.IsCryptFinished()) {
        ResetIdle();
        res = Step();
        if (big_ && r_.view && e.GetCryptProgressFlag()) {
            if (e.GetCryptPercent() > filePercent_) {
                filePercent_ = e.GetCryptPercent();
                Bar(IDC_RUN_FILEBAR, filePercent_);
            }
            if (shownPhase_.empty()) {
                Bar(IDC_RUN_PHASEBAR, 0);
                PhaseText(ActionText());
            }
        }
        Display(false);
    }
    if (opened) {
        const int f = enc_ ? e.EncryptFinish(0) : e.DecryptFinish(0);
        if (res == 0 && !Cancelled()) res = f;
    }
    target = e.GetTargetFileName();
    if (enc_)
        e.EncryptCloseTarget();
    else
        e.DecryptCloseTarget();
    // Read back where it was written: it gets its name only once it passed.
    if (res == 0 && !Cancelled()) res = CheckTarget(e.GetTargetTempName(), enc_ ? e.GetDataCrc() : e.GetPlainCrc());
    return res;
}

bool Loop::RemoveLeftover(const std::wstring& path, std::uint32_t& err) {
    // Marked to stay by someone: never overwritten, though the system may let
    // a privileged user write it.
    if (platform::HasReadOnlyAttribute(path)) {
        err = platform::winerr::kAccessDenied;
        return false;
    }
    if (filePasses_ > 0) {
        if (!leftoverWipe_) leftoverWipe_ = std::make_unique<C_WIPE_ENGINE>();
        C_WIPE_ENGINE& w = *leftoverWipe_;
        platform::File f;
        if (!f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone,
                    platform::kFlagNone, err))
            return false;
        int res = w.OpenWipeHandle(f, filePasses_, fileCluster_);
        for (int pass = 1; res == 0 && pass <= filePasses_; ++pass) {
            res = w.BeginWipePass(pass);
            while (res == 0 && !w.IsWipePassDone()) {
                ResetIdle();
                res = w.WipeStep();
            }
        }
        const int closed = w.CloseWipe();
        if (res != 0 || closed != 0) {
            err = w.GetLastWinError();
            return false;
        }
    }
    return Remove(path, err);
}

void Loop::TellLeftovers() {
    for (const std::int32_t i : leftovers_) {
        const std::wstring path = r_.files->GETPATH(i);
        if (!platform::FileExists(path)) continue;
        Record rec;
        rec.entry = i;
        const RefusalText t = RefusalTextOf(EntryRefusal::Leftover, 1);
        rec.Simple(Class::Skipped, t.text, t.counter, path);
        Commit(rec);
    }
}

Record Loop::FinishJob(Job& job, int flushResult) {
    Record rec;
    rec.entry = job.entry;
    rec.bytes = job.bytes;
    if (Cancelled()) {
        rec = DiscardJob(job);
        rec.stop = true;
        return rec;
    }
    if (flushResult != 0) {
        r_.engine->DropCompletedTarget(job.target);
        job.file.Close();
        rec.Apply(ResultOutcome(flushResult, enc_), job.source);
        return rec;
    }
    ResetIdle();
    // On the disk, so it may take its name; a file that took the name
    // meanwhile stays as it is, and so does the source.
    if (const int named = r_.engine->NameCompletedTarget(job.target, true); named != 0) {
        job.file.Close();
        const Outcome o = ResultOutcome(named, enc_);
        rec.Apply(o, o.targetExtra ? job.target : job.source);
        return rec;
    }
    DeleteSource(rec, job.file, job.source, job.passes, job.cluster, job.drive, false);
    return rec;
}

Record Loop::DiscardJob(Job& job) {
    // Never reached in the report: the target goes, the source stays whole.
    r_.engine->DropCompletedTarget(job.target);
    job.file.Close();
    Record rec;
    rec.entry = job.entry;
    rec.bytes = job.bytes;
    return rec;
}

void Loop::Commit(const Record& rec) {
    cMvtScanObjectsData& files = *r_.files;
    if (rec.setProcessed) files.SETPROCESSED(rec.entry, enc_ ? 1 : -1);
    if (rec.marked) {
        Mark(rec.entry, rec.outcome.icon, rec.outcome.text, rec.extra);
        files.SETSYSERROR(rec.entry, rec.sysError);
        Count(rec.outcome);
    }
    if (rec.unwipedDrive >= 0) unwipedDeletes_.insert(rec.unwipedDrive);
    if (rec.done) ++r_.stats->done;
}

platform::Outcome Loop::Run() {
    C_MVT_SC_ENGINE& e = *r_.engine;
    const C_MVT_INI_DATA& ini = *r_.settings;
    cMvtScanObjectsData& files = *r_.files;
    RunStatistics& st = *r_.stats;
    st.fatal = 0;
    st.entries = r_.totals->files;
    position_ = 0;

    const bool kill = enc_ ? ini.I_KILLAFTERENCRYPTFILE() == 1 : ini.I_KILLAFTERDECRYPTFILE() == 1;
    const int passes = kill ? (enc_ ? ini.I_WIPEAFTERENCRYPTFILEPASS() : ini.I_WIPEAFTERDECRYPTFILEPASS()) : -1;

    if (r_.view) {
        Bar(IDC_RUN_FILEBAR, 0);
        Bar(IDC_RUN_PHASEBAR, 0);
    }
    if (enc_)
        e.InitHeader(ini.I_ENCRYPTKEYLEN(), ini.I_FILETIMESTAMP());
    else
        e.ResetBytesDone();
    r_.wipe->ResetWipe();
    // Leftovers of this run's targets go the way of its sources; the engine
    // is the program's and outlives the loop.
    e.SetLeftoverRemoval([this](const std::wstring& path, std::uint32_t& err) { return RemoveLeftover(path, err); });
    struct LeftoverRemovalEnd {
        C_MVT_SC_ENGINE& e;
        ~LeftoverRemovalEnd() { e.SetLeftoverRemoval({}); }
    } removalEnd{e};

    // A fault (a bug, no memory) stops the files like a fatal outcome; the
    // protection of sources already deleted and the wipe of the buffers
    // still run before it goes on to the thread's barrier.
    std::exception_ptr fault;
    try {
        for (std::int32_t i = files.P_LBOUND(); i <= files.P_UBOUND() && !pipe_.Stopped(); ++i) {
            // A list without files keeps one blank entry: nothing to do there.
            if (files.GETPATH(i).empty()) continue;
            ResetIdle();
            Entry(i, passes);
            if (pipe_.LastStops()) break;
            pipe_.Settle(JobWindow(r_.flushWorkers));
        }
        pipe_.Settle(0);
        TellLeftovers();
    } catch (...) {
        fault = std::current_exception();
        st.fatal = 1;
    }
    pipe_.Stop();
    if (fault) {
        // What the workers finished before the fault is applied first: a
        // source one of them deleted unwiped calls for the wipe below. A
        // fault in that leaves the first one to go on.
        try {
            pipe_.Settle(0);
        } catch (...) {
        }
        Finish(true);
        std::rethrow_exception(fault);
    }
    Finish(false);
    if (st.fatal != 0) return platform::Outcome::Failed(0);
    if (Cancelled()) return platform::Outcome::Cancelled();
    return platform::Outcome::Done();
}

// The one look at the cancel once the files are over. A user's cancel that
// stopped them is lifted, so that only a further one stops the protective
// wipe of drives where sources went unwiped. One that came with the
// program's end stays raised: the end must not wait for whole free-space
// wipes. A cancel raised after this look stops whatever wipe follows.
bool Loop::LiftRunCancel() {
    if (!enc_ || !r_.cancel || EndDue()) return false;
    return r_.cancel->exchange(0) != 0;
}

void Loop::Finish(bool faulted) {
    C_MVT_SC_ENGINE& e = *r_.engine;
    RunStatistics& st = *r_.stats;
    // The buffers are wiped, and a lifted cancel raised again, whatever
    // happens below.
    struct Restore {
        C_MVT_SC_ENGINE& e;
        CancelWord* liftedCancel;
        ~Restore() {
            if (liftedCancel) liftedCancel->store(1);
            e.ClearBuffers();
        }
    } restore{e, nullptr};
    const bool lifted = LiftRunCancel();
    if (lifted) restore.liftedCancel = r_.cancel;

    const std::uint64_t discarded = discardedBytes_ + pipe_.DiscardedBytes();
    const std::uint64_t bytes = e.GetCryptBytesDone() - discarded;
    if (!enc_) st.bytesDone = static_cast<std::int64_t>(bytes);
    // The display keeps up only every 0.15 s: however the files ended, the
    // position and the name they reached stand at the end. Nothing shown
    // may keep a fault from the protection below.
    try {
        if (position_ > 0) {
            displayPending_ = true;
            Display(true);
        }
        if (r_.view) {
            Bar(IDC_RUN_FILEBAR, 100);
            Bar(IDC_RUN_PHASEBAR, 100);
        }
    } catch (...) {
        if (!faulted) throw;
    }
    // A stop ends the files, not the protection of those already deleted.
    if (enc_) {
        const bool early = st.fatal != 0 || lifted || Cancelled();
        if (!early || !unwipedDeletes_.empty()) {
            try {
                WipeMarkedDrives(early);
            } catch (...) {
                if (!faulted) throw;  // the first fault is the one that goes on
            }
        }
    }
    if (enc_) st.bytesDone = static_cast<std::int64_t>(e.GetCryptBytesDone() - discarded);
}

void Loop::PlaintextLeft(std::int32_t k) {
    cMvtScanDriveData& d = *r_.drives;
    d.SETMSGSTYLE(k, static_cast<std::int32_t>(OutcomeIcon::Warning));
    d.SETMSGID(k, txt::kPlaintextLeftOnDrive);
    ++r_.stats->plaintextLeft;
    ++r_.stats->skipped;
}

void Loop::WipeMarkedDrives(bool early) {
    cMvtScanDriveData& d = *r_.drives;
    bool stopped = false;
    for (std::int32_t k = d.P_LBOUND(); k <= d.P_UBOUND(); ++k) {
        const std::int32_t mark = d.GETWIPEMARK(k);
        const bool exposed = unwipedDeletes_.count(k) != 0;
        if (mark <= 0 || (early && !exposed)) continue;
        if (Cancelled()) stopped = true;
        if (stopped || (!r_.freeSpace && !r_.wipeFreeSpace)) {
            if (exposed) PlaintextLeft(k);
            continue;
        }
        if (r_.view) {
            Text(IDT_RUN_KEYLINE, d.GETFILESYSTEM(k) + L", " + FormatByteSize(d.GETCLUSTERSIZE(k)) + L", " +
                                      T(txt::kEraseCycles) + L": " + std::to_wstring(mark));
            Text(IDT_RUN_PATH, T(txt::kDrive) + L" " + d.GETROOT(k));
            Text(IDT_RUN_NAME, L"");
            Bar(IDC_RUN_PHASEBAR, 0);
        }
        static const std::atomic<std::int32_t> kNever{0};
        const platform::Outcome res = r_.wipeFreeSpace
                            ? r_.wipeFreeSpace(d.GETROOTPATH(k), mark)
                            : WipeDriveAndFreeSpace(*r_.freeSpace, *r_.texts, r_.view,
                                                    {IDI_RUN_ICON, IDC_RUN_PHASEBAR, IDT_RUN_COUNTER, IDT_RUN_PHASE},
                                                    d.GETROOTPATH(k), mark, r_.cancel ? *r_.cancel : kNever,
                                                    r_.idleSeconds);
        if (Cancelled()) {
            stopped = true;
            if (exposed) PlaintextLeft(k);
        } else if (res.Ok()) {
            d.SETFREESPACEWIPED(k, 1);
            Bar(IDC_RUN_PHASEBAR, 100);
        } else if (exposed) {
            PlaintextLeft(k);
        } else {
            d.SETMSGSTYLE(k, static_cast<std::int32_t>(OutcomeIcon::Warning));
            d.SETMSGID(k, txt::kFreeSpaceWipeError);
            ++r_.stats->freeSpaceWipeFailed;
            ++r_.stats->skipped;
        }
    }
}

}  // namespace

platform::Outcome FileActionLoop1(CryptRun& run) { return Loop(run, true).Run(); }
platform::Outcome FileActionLoop0(CryptRun& run) { return Loop(run, false).Run(); }
platform::Outcome RunCryptLoop(CryptRun& run, int action) {
    return action == 1 ? FileActionLoop1(run) : FileActionLoop0(run);
}
