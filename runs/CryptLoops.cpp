#include "runs/CryptLoops.h"

#include <set>

#include "app/MainTexts.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "runs/EntryChecks.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"
#include "settings/DialogHelpers.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {

using E = C_MVT_SC_ENGINE_ERROR;

constexpr std::int64_t kBigFile = 1048576;
constexpr std::uint64_t kDisplayMs = 150;
constexpr std::uint64_t kPhaseTextMs = 100;

enum class Class { Refused, Skipped, Already, Foreign, Fatal };

struct Outcome {
    OutcomeIcon icon;
    int text;
    bool targetExtra;
    std::int32_t RunStatistics::*counter;
    Class cls;
};

OutcomeIcon IconOf(Class c) {
    switch (c) {
        case Class::Refused: return OutcomeIcon::Refused;
        case Class::Skipped: return OutcomeIcon::Warning;
        case Class::Already:
        case Class::Foreign: return OutcomeIcon::AlreadyOrForeign;
        case Class::Fatal: return OutcomeIcon::Fatal;
    }
    return OutcomeIcon::None;
}

// The outcome of an engine result; nothing for 0 or a code the table lacks
// (which then counts as a crypt error).
Outcome ResultOutcome(int r, bool encrypt) {
    const int crypt = encrypt ? txt::kEncryptError : txt::kDecryptError;
    auto o = [](int text, bool target, std::int32_t RunStatistics::*c, Class cls) {
        return Outcome{IconOf(cls), text, target, c, cls};
    };
    if (r == E::SCERR_SOURCE_PATH_LONG())
        return o(txt::kPathTooLong, false, &RunStatistics::pathTooLong, Class::Skipped);
    if (r == E::SCERR_TARGET_PATH_LONG())
        return o(txt::kPathTooLong, true, &RunStatistics::pathTooLong, Class::Skipped);
    if (r == E::SCERR_SOURCE_NOT_FOUND())
        return o(txt::kFileDoesNotExist, false, &RunStatistics::notFound, Class::Skipped);
    if (r == E::SCERR_TARGET_EXISTS()) return o(txt::kNameExists, true, &RunStatistics::targetExists, Class::Skipped);
    if (r == E::SCERR_DISK_FULL()) return o(txt::kNoSpace, false, &RunStatistics::noSpace, Class::Skipped);
    if (r == E::SCERR_VERIFY()) return o(txt::kWriteFailed, false, &RunStatistics::writeFailed, Class::Fatal);
    if (r == E::SCERR_SOURCE_ACCESS()) return o(txt::kAccessDenied, false, &RunStatistics::accessDenied, Class::Fatal);
    if (r == E::SCERR_TARGET_ACCESS()) return o(txt::kAccessDenied, true, &RunStatistics::accessDenied, Class::Fatal);
    if (encrypt) {
        if (r == E::SCERR_NON_ANSI_NAME())
            return o(txt::kInvalidExtension, false, &RunStatistics::invalidExtension, Class::Skipped);
        if (r == E::SCERR_ALREADY_ENCRYPTED())
            return o(txt::kAlreadyEncrypted, false, &RunStatistics::alreadyEncrypted, Class::Already);
    } else {
        if (r == E::SCERR_HEADER()) return o(txt::kOtherVersion, false, &RunStatistics::otherVersion, Class::Foreign);
        if (r == E::SCERR_WRONG_PAD()) return o(txt::kOtherPad, false, &RunStatistics::otherPad, Class::Foreign);
        if (r == E::SCERR_WRONG_PHRASE())
            return o(txt::kOtherPassphrase, false, &RunStatistics::otherPassphrase, Class::Foreign);
        if (r == E::SCERR_CRC()) return o(txt::kCorruptFile, false, &RunStatistics::corruptFiles, Class::Fatal);
        // A cut encrypted file: an error of that file alone; it stays as it is.
        if (r == E::SCERR_DAMAGED()) return o(txt::kCorruptFile, false, &RunStatistics::corruptFiles, Class::Skipped);
        if (r == E::SCERR_NOT_ENCRYPTED() || r == E::SCERR_TOO_SHORT())
            return o(txt::kAlreadyDecrypted, false, &RunStatistics::alreadyDecrypted, Class::Already);
    }
    return o(crypt, false, &RunStatistics::cryptErrors, Class::Fatal);
}

// One loop over the file list; encrypt and decrypt differ only where the
// flag says so.
class Loop {
  public:
    Loop(CryptRun& run, bool encrypt) : r_(run), enc_(encrypt) {}
    int Run();

  private:
    bool Cancelled() const { return r_.cancel && r_.cancel->load() != 0; }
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
    bool Remove(const std::wstring& path) {
        if (r_.removeFile) return r_.removeFile(path);
        std::uint32_t err = 0;
        return platform::RemoveFile(path, err);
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
    void Apply(std::int32_t i, const Outcome& o, const std::wstring& extra) {
        Mark(i, o.icon, o.text, extra);
        Count(o);
    }
    void Simple(std::int32_t i, Class cls, int text, std::int32_t RunStatistics::*counter, const std::wstring& extra) {
        Apply(i, Outcome{IconOf(cls), text, false, counter, cls}, extra);
    }

    // The 0.15 s display of the current entry.
    void Display(bool force);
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
    // Overwrites the open source; false with wipeFailed set on an error.
    void Overwrite(int filePasses, std::uint32_t cluster, bool& wipeFailed);
    // The free-space wipe of marked drives; after an early stop only of those
    // where this run deleted sources without overwriting them.
    void WipeMarkedDrives(bool early);
    void PlaintextLeft(std::int32_t drive);

    CryptRun& r_;
    const bool enc_;
    bool big_ = false;
    int openResult_ = 0;
    std::int32_t position_ = 0;
    std::wstring path_, shownFolder_, shownPhase_, keyLine_;
    bool displayPending_ = false;
    std::uint64_t lastDisplay_ = 0;
    int filePercent_ = -1, phasePercent_ = -1;
    std::set<std::int32_t> unwipedDeletes_;  // drives where a source went without an overwrite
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
    const std::wstring folder = FolderOf(path_);
    if (folder != shownFolder_) {
        Text(IDT_RUN_PATH, folder);
        shownFolder_ = folder;
    }
    Text(IDT_RUN_NAME, NameOf(path_));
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

void Loop::Overwrite(int filePasses, std::uint32_t cluster, bool& wipeFailed) {
    C_WIPE_ENGINE& w = *r_.wipe;
    wipeFailed = w.OpenWipeHandle(r_.engine->GetSourceHandle(), filePasses, cluster) != 0;
    const std::uint64_t start = platform::MonotonicMilliseconds();
    bool phaseShown = false;
    for (int pass = 1; !wipeFailed && pass <= filePasses && !Cancelled(); ++pass) {
        int res = w.BeginWipePass(pass);
        int shown = -1;
        while (res == 0 && !Cancelled() && !w.IsWipePassDone()) {
            ResetIdle();
            res = w.WipeStep();
            if (big_ && r_.view) {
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
    if (r_.view) PhaseText(ActionText());
}

int Loop::Run() {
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

    bool stop = false;
    for (std::int32_t i = files.P_LBOUND(); i <= files.P_UBOUND() && !stop; ++i) {
        // A list without files keeps one blank entry: nothing to do there.
        if (files.GETPATH(i).empty()) continue;
        ResetIdle();
        path_ = files.GETPATH(i);
        const std::int32_t kind = files.GETKIND(i);
        const std::uint32_t attr = files.GETATTRIBUTES(i);
        const std::int32_t code = files.GETERROR(i);
        EntryFacts facts{kind, code, attr};
        const auto refuse = [&](EntryRefusal r, Class cls) {
            const RefusalText t = RefusalTextOf(r, kind);
            Simple(i, cls, t.text, t.counter, path_);
        };
        const std::int32_t drive = r_.objects ? r_.objects->GETDRIVEINDEX(files.GETOBJECTINDEX(i)) : 0;
        const std::uint32_t cluster = r_.drives->GETCLUSTERSIZE(drive);
        const std::int32_t driveType = r_.drives->GETDRIVETYPE(drive);
        const bool network = driveType == static_cast<std::int32_t>(scandrive::kRemote);
        if (r_.countRefused) ++position_;

        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kListed); r != EntryRefusal::None) {
            refuse(r, Class::Refused);
            continue;
        }
        if (!r_.countRefused) ++position_;
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kMissing); r != EntryRefusal::None) {
            refuse(r, Class::Skipped);
            continue;
        }

        const std::int32_t doneMark = enc_ ? 1 : -1;
        auto alreadyState = [&] {
            return enc_ ? C_MVT_SC_ENGINE::IsEncryptedFile(path_) == 1
                        : C_MVT_SC_ENGINE::IsNotEncryptedFile(path_) == 1;
        };
        auto markAlready = [&] {
            if (enc_)
                Simple(i, Class::Already, txt::kAlreadyEncrypted, &RunStatistics::alreadyEncrypted, path_);
            else
                Simple(i, Class::Already, txt::kAlreadyDecrypted, &RunStatistics::alreadyDecrypted, path_);
        };
        if (files.GETPROCESSED(i) == 0 && (attr & (scanattr::kHidden | scanattr::kReadOnly)) && alreadyState())
            files.SETPROCESSED(i, doneMark);
        if (files.GETPROCESSED(i) == doneMark) {
            markAlready();
            continue;
        }
        if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kHidden | entrycheck::kReadOnly);
            r != EntryRefusal::None) {
            refuse(r, Class::Skipped);
            continue;
        }
        const std::int64_t size = CurrentSize(path_, files.GETSIZE(i));
        big_ = size > kBigFile;
        if (big_ && !network) {
            // 64-bit throughout: a large file or many files on a drive with
            // big clusters must not wrap the figure.
            const std::int64_t need = size + C_MVT_SC_ENGINE_CONST::GetPaddingUnit() +
                                      static_cast<std::int64_t>(r_.drives->GETFILECOUNT(drive)) * cluster;
            if (r_.drives->GETFREEBYTES(drive) < need) {
                if (alreadyState()) {
                    files.SETPROCESSED(i, doneMark);
                    markAlready();
                } else {
                    Simple(i, Class::Skipped, txt::kNoSpace, &RunStatistics::noSpace, path_);
                }
                continue;
            }
        }

        int filePasses = passes;
        if (!network) {
            if (enc_ && r_.drives->GETWIPEMARK(drive) > 0) filePasses = 0;
            if (!enc_ && r_.usbAdfs && !r_.programDrive.empty() &&
                UpperPath(r_.drives->GETROOT(drive)) == UpperPath(r_.programDrive))
                filePasses = 0;
        }
        if (filePasses > 0) {
            facts.links = LinksOf(path_);
            if (const EntryRefusal r = FirstRefusal(facts, entrycheck::kHardLinked); r != EntryRefusal::None) {
                refuse(r, Class::Skipped);
                continue;
            }
        }

        displayPending_ = true;
        Display(false);
        filePercent_ = phasePercent_ = -1;
        shownPhase_.clear();

        // A source that goes afterwards needs its target on the disk first.
        e.SetFlushOnFinish(filePasses >= 0);
        // The target is this run's own only when the open succeeded: the
        // engine creates it new and refuses a name that exists, and removes
        // whatever it created when the open itself fails.
        const bool opened = Open(path_, size, cluster);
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
        const std::wstring target = e.GetTargetFileName();
        if (enc_)
            e.EncryptCloseTarget();
        else
            e.DecryptCloseTarget();

        if (res == 0 && !Cancelled()) res = CheckTarget(target, enc_ ? e.GetDataCrc() : e.GetPlainCrc());

        if (opened && (res != 0 || Cancelled()) && !target.empty() && platform::FileExists(target))
            Remove(target);
        if (Cancelled()) {
            CloseSource();
            break;
        }
        if (res != 0) {
            const Outcome o = ResultOutcome(res, enc_);
            if (o.cls == Class::Already) files.SETPROCESSED(i, doneMark);
            Apply(i, o, o.targetExtra && !target.empty() ? target : path_);
            CloseSource();
            if (o.cls == Class::Fatal) break;
            continue;
        }

        if (filePasses < 0) {
            CloseSource();
            ++st.done;
            continue;
        }
        if (filePasses == 0) {
            CloseSource();
            if (!Remove(path_)) {
                Simple(i, Class::Fatal, txt::kDeleteFailed, &RunStatistics::deleteFailed, path_);
                break;
            }
            if (enc_ && r_.drives->GETWIPEMARK(drive) > 0) unwipedDeletes_.insert(drive);
            ++st.done;
            continue;
        }
        bool wipeFailed = false;
        Overwrite(filePasses, cluster, wipeFailed);
        CloseSource();
        if (wipeFailed) {
            Simple(i, Class::Fatal, txt::kWipeError, &RunStatistics::wipeFailed, path_);
            break;
        }
        // A source cut short by a cancel during its overwrite is deleted
        // all the same: its target is complete and checked.
        if (!Remove(path_)) {
            if (enc_)
                Simple(i, Class::Fatal, txt::kOverwrittenNotDeleted, &RunStatistics::overwrittenNotDeleted, path_);
            else
                Simple(i, Class::Fatal, txt::kDeleteFailed, &RunStatistics::deleteFailed, path_);
            break;
        }
        if (Cancelled()) break;
        ++st.done;
    }

    if (!enc_) st.bytesDone = static_cast<std::int64_t>(e.GetCryptBytesDone());
    if (r_.view) {
        Bar(IDC_RUN_FILEBAR, 100);
        Bar(IDC_RUN_PHASEBAR, 100);
    }
    // A stop ends the files, not the protection of those already deleted.
    if (enc_) {
        const bool early = st.fatal != 0 || Cancelled();
        if (!early || !unwipedDeletes_.empty()) WipeMarkedDrives(early);
    }
    if (enc_) st.bytesDone = static_cast<std::int64_t>(e.GetCryptBytesDone());
    e.ClearBuffers();
    return st.fatal;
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
    // After a cancel the word is cleared, so that only a new cancel stops
    // this wipe; the run's own cancel is given back at the end.
    const bool runCancelled = Cancelled();
    if (runCancelled) r_.cancel->store(0);
    bool stopped = false;
    for (std::int32_t k = d.P_LBOUND(); k <= d.P_UBOUND(); ++k) {
        const std::int32_t mark = d.GETWIPEMARK(k);
        const bool exposed = unwipedDeletes_.count(k) != 0;
        if (mark <= 0 || (early && !exposed)) continue;
        if (stopped || !r_.freeSpace) {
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
        const int res = WipeDriveAndFreeSpace(*r_.freeSpace, *r_.texts, r_.view,
                                              {IDI_RUN_ICON, IDC_RUN_PHASEBAR, IDT_RUN_COUNTER, IDT_RUN_PHASE},
                                              d.GETROOTPATH(k), mark, r_.cancel ? *r_.cancel : kNever, r_.idleSeconds);
        if (Cancelled()) {
            stopped = true;
            if (exposed) PlaintextLeft(k);
        } else if (res == 0) {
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
    if (runCancelled) r_.cancel->store(1);
}

}  // namespace

int FileActionLoop1(CryptRun& run) { return Loop(run, true).Run(); }
int FileActionLoop0(CryptRun& run) { return Loop(run, false).Run(); }
int RunCryptLoop(CryptRun& run, int action) { return action == 1 ? FileActionLoop1(run) : FileActionLoop0(run); }

int WipeDriveAndFreeSpace(C_WIPE_FREESPACE& fs, const C_LANGUAGE& texts, CryptView* view,
                          const FreeSpaceControls& c, const std::wstring& root, int passes,
                          const std::atomic<std::int32_t>& cancel, std::atomic<int>* idleSeconds) {
    auto text = [&](int control, const std::wstring& t) {
        if (view && control) view->SetText(control, t);
    };
    auto cancelled = [&] { return cancel.load() != 0; };
    if (view && c.icon) view->SetDriveIcon(c.icon, root);

    std::uint64_t freeBytes = 0, total = 0;
    std::uint32_t err = 0;
    if (!platform::VolumeSpace(root, freeBytes, total, err)) freeBytes = 0;
    text(c.sizeLabel, FormatByteSize(freeBytes));
    text(c.statusLabel, texts.GetText(txt::kPreparing) + L" " + texts.GetText(txt::kWipeFreeSpace));

    int r = fs.StartFreeSpace(root, passes);
    if (r == 0) {
        r = 1;
        while (r == 1 && !cancelled()) r = fs.ReserveStep();
        if (r == 1) r = 0;  // cancelled while reserving
    }
    if (r != 0 || cancelled()) {
        text(c.statusLabel, texts.GetText(txt::kCleaningUp));
    } else if (fs.GetReservedBytes() >= 1) {
        text(c.sizeLabel, FormatByteSize(fs.GetReservedBytes()));
        text(c.statusLabel, texts.GetText(txt::kWipeFreeSpace));
        int shown = -1;
        for (int pass = 1; pass <= passes; ++pass) {
            r = fs.BeginFreeSpacePass(pass);
            if (passes > 1)
                text(c.statusLabel, texts.GetText(txt::kWipeFreeSpace) + L" ( " + std::to_wstring(pass) + L"/" +
                                        std::to_wstring(passes) + L" )");
            while (r == 0 && !cancelled() && !fs.IsFreeSpacePassDone()) {
                if (idleSeconds) idleSeconds->store(0);
                r = fs.FreeSpaceWriteStep();
                if (view && c.bar && fs.GetFreeSpaceProgressFlag() && fs.GetFreeSpacePercent() > shown) {
                    shown = fs.GetFreeSpacePercent();
                    view->SetBar(c.bar, shown);
                }
            }
            if (r != 0 || cancelled()) break;
        }
        text(c.statusLabel, texts.GetText(cancelled() ? txt::kProcessCancelled
                                          : r != 0    ? txt::kCleaningUp
                                                      : txt::kCompleting));
    }
    if (view) view->EnableClose(false);
    const int truncate = cancelled() ? 1 : 0;
    while (fs.ReleaseStep(truncate) == 1) {
    }
    if (view) view->EnableClose(true);
    return r;
}
