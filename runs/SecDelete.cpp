#include "runs/SecDelete.h"

#include "runs/RunTexts.h"
#include "engine/WipeEngine.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/EntryChecks.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"
#include "settings/Language.h"

namespace {

class Wiper {
  public:
    explicit Wiper(SecDeleteRun& run) : r_(run) {}

    bool Cancelled() const { return r_.cancel && r_.cancel->load() != 0; }
    void ResetIdle() {
        if (r_.idleSeconds && !(r_.programTimerExpired && r_.programTimerExpired->load())) r_.idleSeconds->store(0);
    }
    void Text(int control, const std::wstring& text) {
        if (r_.view) r_.view->SetText(control, text);
    }
    void Bar(int percent) {
        if (r_.view) r_.view->SetBar(IDC_SEC_BAR, percent);
    }

    // The passes over whatever the engine has opened; the bar only moves
    // forward and only when showBar.
    int Passes(bool showBar) {
        C_WIPE_ENGINE& w = *r_.wipe;
        int shown = 0;
        for (int pass = 1; pass <= r_.passes && !Cancelled(); ++pass) {
            int res = w.BeginWipePass(pass);
            while (res == 0 && !Cancelled() && !w.IsWipePassDone()) {
                ResetIdle();
                res = w.WipeStep();
                if (showBar && w.GetWipeProgressFlag() && w.GetWipePercent() > shown) {
                    shown = w.GetWipePercent();
                    Bar(shown);
                }
            }
            if (res != 0) return res;
        }
        return 0;
    }

    bool CanOpen(const std::wstring& path) {
        if (r_.canOpen) return r_.canOpen(path);
        platform::File f;
        std::uint32_t err = 0;
        return f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone,
                      platform::kFlagNoFollow, err);
    }
    bool Remove(const std::wstring& path) {
        if (r_.removeFile) return r_.removeFile(path);
        std::uint32_t err = 0;
        return platform::RemoveFile(path, err);
    }
    // The link itself, never its target: 0, or the Windows error
    // (kCantAccessFile when the entry is no link that can be held).
    std::uint32_t RemoveLink(const std::wstring& path) {
        std::uint32_t err = 0;
        return platform::RemoveLinkOnly(path, err) ? 0 : (err ? err : platform::winerr::kAccessDenied);
    }
    std::uint32_t Links(const std::wstring& path) {
        std::uint32_t links = 1, err = 0;
        // Unknown: the open for the wipe reports what is wrong with the file.
        return platform::FileLinkCount(path, links, err) ? links : 1;
    }
    std::wstring Long(const std::wstring& path) { return r_.longPath ? r_.longPath(path) : path; }

    void Mark(std::int32_t i, OutcomeIcon icon, int text, const std::wstring& extra) {
        r_.files->SETICON(i, static_cast<std::int32_t>(icon));
        r_.files->SETMSGID(i, text);
        r_.files->SETMSGEXTRA(i, extra);
    }
    void Refuse(std::int32_t i, int text, std::int32_t RunStatistics::*counter, const std::wstring& path) {
        Mark(i, OutcomeIcon::Refused, text, path);
        ++(r_.stats->*counter);
        ++r_.stats->refused;
    }
    void Refuse(std::int32_t i, EntryRefusal r, std::int32_t kind, const std::wstring& path) {
        const RefusalText t = RefusalTextOf(r, kind);
        Refuse(i, t.text, t.counter, path);
    }
    void Fail(std::int32_t i, int text, std::int32_t RunStatistics::*counter, const std::wstring& path) {
        Mark(i, OutcomeIcon::Fatal, text, path);
        ++(r_.stats->*counter);
        ++r_.stats->failed;
        r_.stats->fatal = 1;
    }

    platform::Outcome List();

  private:
    SecDeleteRun& r_;
};

platform::Outcome Wiper::List() {
    cMvtScanObjectsData& files = *r_.files;
    RunStatistics& st = *r_.stats;
    st = {};
    const std::int32_t lower = files.P_LBOUND(), upper = files.P_UBOUND();
    st.entries = upper - lower + 1;
    r_.wipe->ResetWipe();

    for (std::int32_t i = lower; i <= upper && !Cancelled(); ++i) {
        const std::wstring path = files.GETPATH(i);
        // An empty list keeps one blank entry.
        if (path.empty()) continue;
        const std::int32_t kind = files.GETKIND(i);
        const std::int32_t code = files.GETERROR(i);
        const std::uint32_t attr = files.GETATTRIBUTES(i);
        EntryFacts facts{kind, code, attr};

        // A leftover of a broken-off run comes as a file only where the
        // scan was asked to list them so.
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kListed | entrycheck::kLeftover);
            r != EntryRefusal::None) {
            Refuse(i, r, kind, path);
            continue;
        }
        if (attr & scanattr::kReparsePoint) {
            // A link goes, what it points to stays: never opened for the wipe.
            ResetIdle();
            const std::uint32_t err = RemoveLink(path);
            if (err == 0) {
                ++st.done;
            } else if (err == platform::winerr::kCantAccessFile) {
                // Another kind of reparse point, or a link the system would
                // resolve: kept and listed.
                Refuse(i, txt::kAccessDenied, &RunStatistics::accessDenied, path);
            } else {
                Fail(i, txt::kDeleteFailed, &RunStatistics::deleteFailed, path);
                break;
            }
            continue;
        }
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kMissing); r != EntryRefusal::None) {
            Refuse(i, r, kind, path);
            continue;
        }
        // Folders stay; only their files are deleted.
        if (kind != 1) continue;
        facts.links = Links(path);
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kReadOnly | entrycheck::kHardLinked);
            r != EntryRefusal::None) {
            Refuse(i, r, kind, path);
            continue;
        }
        if (!CanOpen(path)) {
            Refuse(i, txt::kAccessDenied, &RunStatistics::accessDenied, path);
            continue;
        }

        ResetIdle();
        const std::int32_t drive = r_.objects ? r_.objects->GETDRIVEINDEX(files.GETOBJECTINDEX(i)) : 0;
        const std::uint32_t cluster = r_.drives ? r_.drives->GETCLUSTERSIZE(drive) : 0;
        Text(IDT_SEC_PATH, Long(FolderOf(path)));
        Text(IDT_SEC_NAME, NameOf(path));
        Text(IDT_SEC_COUNTER, std::to_wstring(i - lower + 1) + L" / " + std::to_wstring(st.entries));

        // The engine takes the size of the file it opened; the bar follows
        // that size, not the scan's.
        C_WIPE_ENGINE& w = *r_.wipe;
        if (w.OpenWipeFile(path, r_.passes, cluster) == 0 && !Cancelled()) {
            const bool big = w.GetWipeSize() > static_cast<std::uint64_t>(kBigFileBytes);
            if (big) Bar(0);
            Passes(big);
        }
        const int rc = w.CloseWipe();
        if (rc != 0) {
            Fail(i, txt::kWipeError, &RunStatistics::wipeFailed, path);
            break;
        }
        // Interrupted: the file stays, partly overwritten.
        if (Cancelled()) break;
        if (!Remove(path)) {
            // Counted where the end report lists text 191.
            Fail(i, txt::kOverwrittenNotDeleted, &RunStatistics::overwrittenNotDeleted, path);
            break;
        }
        st.bytesDone += static_cast<std::int64_t>(w.GetWipeSize());
        ++st.done;
    }
    // Refused entries belong to a deletion: the report lists every file that stayed.
    if (Cancelled()) return platform::Outcome::Cancelled();
    return ReportedEntries(st, true) > 0 ? platform::Outcome::Failed(0) : platform::Outcome::Done();
}

}  // namespace

platform::Outcome SecDeleteFileList(SecDeleteRun& run) {
    if (!run.wipe || !run.files || !run.stats) return platform::Outcome::Done();
    return Wiper(run).List();
}

bool IsProtectedWipeDrive(const std::wstring& root, const std::wstring& windowsDrive,
                          const std::wstring& programDrive, const std::wstring& dataFolder) {
    const wchar_t d = DriveLetterOf(root);
    // Anything that is not a drive letter is never wiped whole.
    if (!d) return true;
    for (const std::wstring* p : {&windowsDrive, &programDrive, &dataFolder})
        if (DriveLetterOf(*p) == d) return true;
    return false;
}

platform::Outcome SecDeleteWholeDrive(SecDeleteRun& run, const std::wstring& root, const std::wstring& windowsDrive,
                                      const std::wstring& programDrive, const std::wstring& dataFolder) {
    if (!run.wipe || IsProtectedWipeDrive(root, windowsDrive, programDrive, dataFolder))
        return platform::Outcome::Refused(0, root);
    Wiper wiper(run);
    C_WIPE_ENGINE& w = *run.wipe;
    w.ResetWipe();
    w.SetDataFolder(dataFolder);
    if (w.OpenWipeDevice(root.substr(0, 2), run.passes) == 0 && !wiper.Cancelled()) wiper.Passes(true);
    const int closed = w.CloseWipe();
    if (wiper.Cancelled()) return platform::Outcome::Cancelled();
    return closed == 0 ? platform::Outcome::Done() : platform::Outcome::Failed(0, {}, root);
}
