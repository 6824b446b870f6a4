// The checks before anything is created: the main program's identity and
// agreement texts, the PAD archive, the backup of the PAD, and the PAD and
// passphrase file already on disk. Each runs on a worker through the
// dialog's busy guard and hands back a text id.
#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/CheckSum.h"
#include "engine/FileSha256.h"
#include "engine/PhrFile.h"
#include "engine/ScEngineConst.h"
#include "init/InitEngine.h"
#include "init/InitWin.h"
#include "ui/DialogHelpersWin.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/WorkerThread.h"
#include "resources/version/Version.h"
#include "ui/BusyGuardWin.h"
#include "settings/FileVersionInfo.h"
#include "ui/ModuleResourceWin.h"

using init::FileDone;
using init::FileFailed;
using init::Quoted;

namespace {

// The worker waits out the rest of the minimum duration in short sleeps.
void WaitOutMinimum(std::uint64_t startMs, double seconds) {
    if (seconds <= 0) return;
    const auto until = startMs + static_cast<std::uint64_t>(seconds * 1000.0);
    while (platform::MonotonicMilliseconds() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A check's end: Done, or Refused with the text id of what it found and
// what that names. A worker that did not run to its end (it threw, or no
// thread) ended the check, with the text id given for that.
platform::Outcome Checked(const platform::Outcome& ran, const init::Check& found, int failure) {
    if (!ran.Ok()) return platform::Outcome::WorkerFailed(ran.System(), failure);
    return found.result != 0 ? platform::Outcome::Refused(found.result, found.detail) : platform::Outcome::Done();
}

class ArchiveLog {
  public:
    void Add(const std::wstring& message) { text_ += (text_.empty() ? L"" : L"\r\n") + init::ArchiveLogLine(LocalNow(), message); }
    bool Empty() const { return text_.empty(); }
    // One block and an empty line.
    FileResult AppendTo(const std::wstring& path) const { return WriteTextFile(path, text_ + L"\r\n"); }

  private:
    std::wstring text_;
};

std::wstring Described(init::FileError error) { return init::FileErrorDescription(error); }

}  // namespace

FileResult FileSha256Hex(const std::wstring& path, std::string& digest) {
    digest.clear();
    std::wstring files[1] = {path};
    std::string hashes[1];
    std::int32_t errors[1] = {0};
    C_FILE_SHA256_DATA data;
    if (!data.DIMAT(files, hashes, errors, 0, 0)) return FileFailed(init::kErrInternal, {}, path);
    C_FILE_SHA256_MAIN hasher;
    hasher.P_DATA(&data);
    // The steps' workers call this: the hash runs right here, never on a
    // worker of its own with a message pump on a thread that has no windows.
    hasher.Run();
    // Nothing here cancels it: a cancelled hash is a fault.
    if (hasher.P_CANCEL()) return FileFailed(init::kErrIllegalCall, {}, path);
    if (errors[0] != 0) return FileFailed(init::kErrInternal, {}, path);
    digest = hashes[0];
    return FileDone();
}

platform::Outcome RunPreparingStep(InitState& s, BusyGuard& guard, HWND, double minimumSeconds) {
    const std::wstring mvt = s.paths.mainProgramPath;
    init::Check c;
    std::wstring de, en, fr;
    const platform::Outcome o = guard.Run([&] {
        const std::uint64_t start = platform::MonotonicMilliseconds();
        if (!platform::FileExists(mvt)) {
            c = {itxt::kFileNotFound, mvt};
        } else {
            C_FILE_VERSION_INFO v;
            v.LoadWithStrings(mvt);
            c = init::CheckMainProgramIdentity(mvt, v.OriginalFilename(), RunningProgramPath(), v.ProductName(),
                                               v.ProductVersion(), L"" MVT_VERSION_TEXT);
        }
        if (c.result == 0) {
            de = ResourceText(mvt, kAgreementGermanResource);
            en = ResourceText(mvt, kAgreementEnglishResource);
            fr = ResourceText(mvt, kAgreementFrenchResource);
            c = init::CheckAgreementTexts(mvt, de, en, fr);
        }
        WaitOutMinimum(start, minimumSeconds);
    });
    s.agreementGerman = de, s.agreementEnglish = en, s.agreementFrench = fr;
    return Checked(o, c, itxt::kProgramCorrupt);
}

std::optional<init::PadCheck> PhraseFilePadCheck(const std::wstring& phr) {
    // A valid mvt.phr is one record: a longer file is never read on, and the
    // bytes are wiped before they are freed.
    WipedBytes bytes;
    if (!ReadBoundedFile(phr, phrfile::kRecordSize, bytes).Ok()) return std::nullopt;
    phrfile::PhraseFileRecord record;
    const bool ok = phrfile::ParsePhraseFileRecord(bytes.bytes, record) == 0;
    const init::PadCheck check = record.padCheck;
    platform::SecureWipe(&record, sizeof(record));
    if (!ok) return std::nullopt;
    return check;
}

namespace {

// The archived PADs that pass for one (a digest folder, a PAD of the right
// size that loads), with their check values.
std::vector<init::ArchivedPad> ArchivedPads(InitState& s) {
    std::vector<init::ArchivedPad> pads;
    const std::wstring archive = StripTrailingBackslashes(s.paths.archiveFolder);
    std::vector<std::wstring> names;
    // The archive check before this one told a listing that fails.
    if (archive.empty() || !ListSubfolders(archive, names).Ok()) return pads;
    for (const std::wstring& name : names) {
        if (!init::IsSha256HexName(name)) continue;
        init::ArchivedPad a{archive + L"\\" + name + L"\\PAD", {}};
        if (FileSizeOf(a.path) != static_cast<std::int32_t>(s.padBuffer.size())) continue;
        if (init::LoadPadFile(s.engine, a.path, a.check.data()).Ok()) pads.push_back(a);
    }
    return pads;
}

}  // namespace

platform::Result<PadPhraseFound> RunPadPhraseCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds) {
    const std::wstring pad = s.paths.padPath, phr = s.phrase.GetPhraseFileName();
    // The file that does not load, with why; none when both do.
    std::optional<init::LoadResult> fault;
    s.ownPadCopies.clear();
    const platform::Outcome o = guard.Run([&] {
        const std::uint64_t start = platform::MonotonicMilliseconds();
        const bool padExists = platform::FileExists(pad), phrExists = platform::FileExists(phr);
        if (padExists) {
            if (init::LoadResult loaded = init::LoadPadFile(s.engine, pad, s.padCheckValue.data()); !loaded.Ok())
                fault = loaded;
        }
        // Every load starts by forgetting the last one: what an earlier
        // Accept loaded never stands for the files as they are now. A
        // passphrase file written for another PAD fails here: its stored
        // PAD check value differs. The default PAD stands in for a missing one.
        const init::PadCheck defaultPad = init::DefaultPadCheck();
        if (!fault) {
            init::LoadResult loaded =
                init::LoadPhraseFile(s.phrase, padExists ? s.padCheckValue.data() : defaultPad.data());
            // Missing is no fault: the run makes it. Neither is a mvt.phr
            // that does not load while the PAD is missing: the run makes a
            // new one for the default PAD.
            if (!loaded.Ok() && phrExists && (padExists || loaded.Value().fault == init::LoadFault::Unreadable))
                fault = loaded;
        }
        if (!fault && !padExists && !s.phrase.IsPhraseFileLoaded()) {
            // The run makes the default PAD. A mvt.phr of the default PAD
            // loads with it and is kept; for any other the user hears where
            // a copy of their own PAD lies, before it is too late.
            s.ownPadCopies = init::OwnPadCopies(ArchivedPads(s), phrExists ? PhraseFilePadCheck(phr) : std::nullopt);
        }
        WaitOutMinimum(start, minimumSeconds);
    });
    if (!o.Ok()) return {platform::Outcome::Failed(itxt::kCantLoad, o.System(), pad)};
    if (!fault) return {platform::Outcome::Done()};
    const init::Loaded why = fault->Value();
    const bool isPhr = fault->Ended().Path() == phr;
    // A mvt.phr that could not be opened or read says nothing of its
    // content: it may be whole, held by another program a moment. A whole
    // one that names another PAD is the user's, intact: the PAD beside it
    // is what changed. Either is set aside by the run only when the user
    // says so, never deleted.
    const bool otherPad = isPhr && why.fault == init::LoadFault::OtherPad;
    const PadPhraseFound found{why.fault == init::LoadFault::Unreadable ? why.error : init::FileError(),
                               isPhr && why.fault != init::LoadFault::Unreadable};
    return {platform::Outcome::Failed(otherPad ? itxt::kPadNotThePhraseFiles : itxt::kCantLoad,
                                      fault->Ended().System(), fault->Ended().Path()),
            found};
}

platform::Outcome RunArchiveCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds) {
    const std::wstring archive = StripTrailingBackslashes(s.paths.archiveFolder);
    const std::wstring onlyIfSure = s.texts.GetText(itxt::kOnlyIfSure);
    init::Check found;
    const platform::Outcome o = guard.Run([&] {
        const std::uint64_t start = platform::MonotonicMilliseconds();
        if (!archive.empty() && platform::DirectoryExists(archive)) {
            ArchiveLog log;
            std::vector<std::wstring> names;
            if (const FileResult listed = ListSubfolders(archive, names); !listed.Ok()) {
                found = {itxt::kNoListing, archive};
                log.Add(L"Can't list directory (" + Described(listed.Value()) + L"); " + Quoted(archive));
            } else {
                log.Add(std::to_wstring(names.size()) + L" subfolder(s) found in " + Quoted(archive));
            }
            for (std::size_t k = 0; found.result == 0 && k < names.size(); ++k) {
                const std::wstring name = LowerPath(names[k]);
                if (!init::IsSha256HexName(name)) continue;
                const std::wstring folder = archive + L"\\" + name;
                const std::wstring pad = folder + L"\\PAD";
                if (!platform::FileExists(pad)) continue;
                std::string digest;
                const FileResult hashed = FileSha256Hex(pad, digest);
                const std::wstring hex(digest.begin(), digest.end());
                const std::wstring file = L"File-" + std::to_wstring(k + 1) + L": ";
                if (!hashed.Ok()) {
                    found = {itxt::kNoChecksum, pad};
                    log.Add(L"Can't create checksum (" + Described(hashed.Value()) + L"); " + Quoted(pad));
                } else if (hex != name) {
                    // The archive is named, not the copy: only the user can
                    // tell which copy is the right one.
                    found = {itxt::kInconsistentArchive, s.paths.archiveFolder + L"\r\n\r\n\r\n" + onlyIfSure};
                    log.Add(file + Quoted(pad));
                    log.Add(L"File checksum:  " + Quoted(hex));
                    log.Add(L"Subfolder name: " + Quoted(name));
                    log.Add(L"Inconsistency: File checksum and subfolder name are unequal.");
                } else {
                    log.Add(file + L"Checksum OK; " + Quoted(pad) + L" >> " + hex);
                }
            }
            const std::wstring logPath = init::ArchiveLogPath(archive);
            if (!log.AppendTo(logPath).Ok()) found = {itxt::kCantSave, logPath};
        }
        WaitOutMinimum(start, minimumSeconds);
    });
    return Checked(o, found, itxt::kNoListing);
}

platform::Outcome RunBackupStep(InitState& s, BusyGuard& guard, double minimumSeconds) {
    const std::wstring archive = StripTrailingBackslashes(s.paths.archiveFolder);
    const std::wstring pad = s.paths.padPath;
    init::Check found;
    const platform::Outcome o = guard.Run([&] {
        const std::uint64_t start = platform::MonotonicMilliseconds();
        if (!archive.empty() && platform::FileExists(pad)) {
            ArchiveLog log;
            std::string d1, d2;
            const FileResult hashed = FileSha256Hex(pad, d1);
            const std::wstring h1(d1.begin(), d1.end());
            if (!hashed.Ok()) {
                found = {itxt::kNoChecksum, pad};
                log.Add(L"Can't create checksum (" + Described(hashed.Value()) + L"); " + Quoted(pad));
            } else {
                log.Add(L"Checksum created; " + Quoted(pad) + L" >> " + h1);
            }
            for (const std::wstring& folder : {archive, archive + L"\\" + h1}) {
                if (found.result != 0) break;
                const FileResult made = EnsureFolder(folder);
                if (made.Ok() && made.Value() == init::FileError()) {
                    log.Add(L"Folder created; " + Quoted(folder));
                } else {
                    log.Add(L"Can't create folder (" + Described(made.Value()) + L"); " + Quoted(folder));
                    if (!made.Ok()) found = {itxt::kNoFolder, folder};
                }
            }
            const std::wstring target = archive + L"\\" + h1 + L"\\PAD";
            if (found.result == 0) {
                const FileResult copied = CopyFileIfAbsent(pad, target, C_MVT_SC_ENGINE_CONST::GetPadSize());
                if (copied.Ok()) {
                    log.Add(L"File backuped; " + Quoted(pad) + L" >> " + Quoted(target));
                } else {
                    log.Add(L"Can't backup file (" + Described(copied.Value()) + L"); " + Quoted(target));
                    // Longer than a PAD: faulty, and said as the PAD check
                    // says it. A copy there already is the backup.
                    if (copied.Value() == init::kErrTooLong)
                        found = {itxt::kCantLoad, pad};
                    else if (copied.Ended().Is() != platform::Ending::Refused)
                        found = {itxt::kNoBackup, pad + L"\r\n\r\n >> " + target};
                }
            }
            if (found.result == 0) {
                const FileResult copyHashed = FileSha256Hex(target, d2);
                if (!copyHashed.Ok()) {
                    found = {itxt::kNoChecksum, target};
                    log.Add(L"Can't create checksum (" + Described(copyHashed.Value()) + L"); " + Quoted(target));
                } else {
                    log.Add(L"Checksum created; " + Quoted(target) + L" >> " + std::wstring(d2.begin(), d2.end()));
                }
            }
            if (found.result == 0) {
                if (d1 != d2) {
                    found = {itxt::kCompareFailed, L"1) \r\n" + pad + L"\r\n\r\n2) \r\n" + target};
                    log.Add(L"File comparison failed; " + Quoted(pad) + L" <> " + Quoted(target));
                } else {
                    log.Add(L"File comparison successful; " + Quoted(pad) + L" = " + Quoted(target));
                }
            }
            const std::wstring logPath = init::ArchiveLogPath(archive);
            if (!log.AppendTo(logPath).Ok()) found = {itxt::kCantSave, logPath};
        }
        WaitOutMinimum(start, minimumSeconds);
    });
    return Checked(o, found, itxt::kNoBackup);
}
