// The initialisation run: mvt.ini with the chosen language, the default PAD
// when there is none, its check value, and mvt.phr from the first
// passphrase (or the existing one brought up to date with the PAD).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/DefaultPad.h"
#include "engine/PhraseThreads.h"
#include "engine/Random.h"
#include "engine/ScEngineConst.h"
#include "init/InitEngine.h"
#include "init/InitIds.h"
#include "init/InitWin.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "ui/BusyGuardWin.h"

using init::FileDone;
using init::FileFailed;

namespace {

constexpr std::uint64_t kBaseUnits = 500000;
constexpr wchar_t CR[] = L"\r";

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000))); }

// The bar only grows; it is written through messages that the dialog's
// thread answers while it pumps.
class Bar {
  public:
    Bar(HWND bar, std::uint64_t total) : bar_(bar), total_(total) {}
    void SetTotal(std::uint64_t total) { total_ = total; }
    std::uint64_t Total() const { return total_; }
    void At(std::uint64_t units) { Percent(init::ProgressPercent(units, total_)); }
    void Percent(int p) {
        if (p <= last_) return;
        last_ = p;
        if (bar_) SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(p), 0);
    }

  private:
    HWND bar_;
    std::uint64_t total_;
    int last_ = -1;
};

// A file the run could not write: it names it, says so and why.
FileResult SaveFailed(const FileResult& failed, const std::wstring& path) {
    return FileFailed(failed.Value(), failed.Ended().System(), path, itxt::kCantSave);
}

// The default PAD into the state's buffer, with the bar moving: at most
// every 0.1 s while filling and every 0.25 s while mixing, each time
// followed by a short pause so that the bar is seen.
std::uint32_t GeneratePadBytes(InitState& s, Bar& bar, std::uint64_t& counter) {
    RandomGenerator random;
    std::uint64_t lastTell = platform::MonotonicMilliseconds();
    std::uint32_t lastDone[3] = {0, 0, 0};
    const std::uint32_t n = GenerateDefaultPad(s.padBuffer, random, [&](int pass, std::uint32_t done) {
        counter += done - lastDone[pass];
        lastDone[pass] = done;
        const std::uint64_t now = platform::MonotonicMilliseconds();
        if (now - lastTell >= (pass == 1 ? 100u : 250u)) {
            bar.At(counter);
            Pause(0.1);
            lastTell = platform::MonotonicMilliseconds();
        }
        if (done == s.padBuffer.size()) Pause(0.1);
    });
    return n;
}

// A mvt.phr that is about to be replaced goes into the archive first: it
// holds the channels of a PAD the user may still bring back.
FileResult KeepPhraseFile(InitState& s, const std::wstring& phr) {
    const platform::LocalDateTime now = LocalNow();
    const std::wstring archive = StripTrailingBackslashes(s.paths.archiveFolder);
    const std::wstring kept = init::KeptPhraseFilePath(archive, now);
    s.underWay = L"Backup " + phr;
    FileResult e = EnsureFolder(archive);
    if (e.Ok()) e = CopyFileIfAbsent(phr, kept, phrfile::kRecordSize);
    // Longer than a passphrase file: faulty, and never read whole. It goes
    // into the archive as it is.
    if (e.Value() == init::kErrTooLong) {
        const DWORD err = MoveFileExW(phr.c_str(), kept.c_str(), 0) ? 0 : GetLastError();
        e = err == 0 ? FileDone() : FileFailed(init::FileErrorOf(err), platform::SystemError(err), kept);
    }
    const std::wstring log = init::ArchiveLogPath(archive);
    // The log is a record only: a line that cannot be written stops nothing.
    if (!e.Ok()) {
        const std::wstring line = L"Can't backup file (" + init::FileErrorDescription(e.Value()) + L"); " + init::Quoted(kept);
        platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(now, line) + L"\r\n"));
        return FileFailed(e.Value(), e.Ended().System(), phr + L"\r\n\r\n >> " + kept, itxt::kNoBackup);
    }
    platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(now, L"File backuped; " + init::Quoted(phr) + L" >> " +
                                                                     init::Quoted(kept)) + L"\r\n"));
    return FileDone();
}

// The size check and the load of the PAD on disk, its check value into
// the state.
FileResult LoadThePad(InitState& s, std::uint32_t padSize) {
    const bool padExists = platform::FileExists(s.paths.padPath);
    const std::int32_t size = padExists ? FileSizeOf(s.paths.padPath) : 0;
    s.underWay = L"The size of existing file 'PAD' is " + std::to_wstring(size) + L" Bytes.";
    if (size != static_cast<std::int32_t>(padSize))
        return FileFailed({}, {}, s.paths.padPath + L" (" + std::to_wstring(size) + L" Bytes)", itxt::kCantLoad);
    const init::LoadResult loaded = init::LoadPadFile(s.engine, s.paths.padPath, s.padCheckValue.data());
    if (!loaded.Ok()) {
        const bool missing = loaded.Value().fault == init::LoadFault::Missing;
        return FileFailed(loaded.Value().error == init::kErrFileNotFound ? init::FileError() : loaded.Value().error,
                          loaded.Ended().System(), s.paths.padPath, missing ? itxt::kFileNotFound : itxt::kCantLoad);
    }
    return FileDone();
}

// The first passphrase's check value under the loaded PAD, into the
// passphrase-file object. A PAD that gives it none (all zero, as a PAD of
// zeros gives every passphrase) could hold no channel: refused.
FileResult CheckNewPassphrase(InitState& s, HWND dialog) {
    const std::wstring step = L"Check new passphrase";
    s.underWay = step;
    // Only a passphrase that the user entered in this start becomes the
    // master passphrase; the buffer is never taken as it happens to be.
    if (!s.passphraseEntered) return FileFailed(init::kErrIllegalCall, {}, step);
    s.encMem.UNSCRAMBLE();
    s.encMem.Clear();
    std::uint8_t* check = s.phrase.GetPhraseCheckBuffer();
    const platform::Outcome computed = init::ComputePhraseCheck(s.engine, s.passphrase, dialog, check);
    s.passphraseEntered = false;  // the check overwrote it
    if (!computed.Ok()) return FileFailed(init::kErrIllegalCall, {}, step);
    if (std::all_of(check, check + 8, [](std::uint8_t b) { return b == 0; }))
        return FileFailed({}, {}, s.paths.padPath, itxt::kPadGivesNoKey);
    return FileDone();
}

}  // namespace

FileResult WritePadFile(InitState& s, HWND progressBar, std::uint64_t total, std::uint64_t& counter,
                        std::uint64_t& written, const std::wstring& path) {
    Bar bar(progressBar, total);
    const std::uint32_t n = static_cast<std::uint32_t>(s.padBuffer.size());
    const std::uint32_t chunk = init::PadChunkSize(n);
    // Written beside the target and renamed once it is whole: a failure
    // never leaves a short PAD that the next start would refuse.
    const std::wstring temp = path + L".0.tmp";
    std::uint32_t err = 0;
    init::FileError result;
    {
        platform::File f;
        if (!f.Open(temp, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                    platform::kFlagNone, err))
            return FileFailed(init::FileErrorOf(err), platform::SystemError(err), temp);
        std::uint64_t lastTell = platform::MonotonicMilliseconds();
        std::uint32_t at = 0;
        while (result == init::FileError() && at < n) {
            const std::uint32_t piece = n - at > chunk ? chunk : n - at;
            std::size_t done = 0;
            const bool ok = f.Write(s.padBuffer.data() + at, piece, done, err);
            at += static_cast<std::uint32_t>(done);
            written += done;
            counter += done;
            if (!ok || done != piece) result = init::kErrInternal;
            if (platform::MonotonicMilliseconds() - lastTell >= 100) {
                bar.At(counter);
                Pause(0.1);
                lastTell = platform::MonotonicMilliseconds();
            }
        }
        if (result == init::FileError() && !f.Flush(err)) result = init::kErrInternal;
    }
    if (result == init::FileError() && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        err = GetLastError();
        result = init::FileErrorOf(err);
    }
    if (result == init::FileError()) return FileDone();
    DeleteFileW(temp.c_str());
    return FileFailed(result, platform::SystemError(err), path);
}

FileResult RunInitialisation(InitState& s, HWND dialog) {
    const std::uint32_t padSize = C_MVT_SC_ENGINE_CONST::GetPadSize();
    Bar bar(GetDlgItem(dialog, IDP_INIT_PROGRESS), kBaseUnits);
    s.underWay.clear();
    // The data folder and what the virtual store and the program folder
    // held were brought in before the checks, on Accept.
    const bool padMissing = !platform::FileExists(s.paths.padPath);
    if (padMissing) bar.SetTotal(kBaseUnits + 2ull * padSize);
    const std::wstring phr = s.phrase.GetPhraseFileName();
    const bool newPhraseFile = !s.phrase.IsPhraseFileLoaded();
    // A PAD on disk is loaded, and the new first passphrase checked under
    // it, before anything is written: a PAD that could hold no channel
    // changes nothing, and mvt.phr stays where it is.
    if (!padMissing) {
        if (FileResult loaded = LoadThePad(s, padSize); !loaded.Ok()) return loaded;
        if (newPhraseFile) {
            if (FileResult checked = CheckNewPassphrase(s, dialog); !checked.Ok()) return checked;
        }
    }
    // A mvt.phr that the run replaces goes into the archive before anything
    // is written: a failed copy leaves the files as they were, and a default
    // PAD never comes to lie beside it.
    if (newPhraseFile && platform::FileExists(phr)) {
        if (FileResult kept = KeepPhraseFile(s, phr); !kept.Ok()) return kept;
    }
    bar.At(170000);
    Pause(0.5);

    // Settings: written only when missing or when the language changed.
    const int language = s.texts.CurrentLanguage();
    if (!(s.ini.IsLoaded() && language == s.startLanguage)) {
        const bool wasRead = s.ini.IsLoaded() != 0;
        if (!wasRead) s.ini.SetIniDefaults();
        s.settings.I_LANGUAGE(language);
        if (const platform::Outcome written = s.ini.WriteIniFile(); !written.Ok()) {
            const std::uint32_t e = written.System().code;
            const init::FileError n = e > 0 && e < 256 ? init::FileErrorOf(e) : init::kErrInternal;
            return FileFailed(n, {}, s.ini.IniPath(), itxt::kCantSave);
        }
        s.underWay = std::wstring(wasRead ? L"Write " : L"Create ") + s.ini.IniPath() + L", Language: " +
                   std::to_wstring(language) + L" (" + s.texts.GetText(itxt::kLanguageName) + L")";
    }
    bar.At(200000);
    Pause(0.5);
    bar.At(300000);
    Pause(0.25);

    std::uint64_t counter = 300000;
    if (padMissing) {
        if (s.padBuffer.size() != padSize) s.padBuffer.assign(padSize, 0);
        const std::uint32_t n = GeneratePadBytes(s, bar, counter);
        s.underWay = L"Generate PAD, " + std::to_wstring(n) + L" Bytes";
        if (n != padSize) return FileFailed(init::kErrIllegalCall, {}, s.underWay);
        std::uint64_t written = 0;
        const FileResult padWritten = WritePadFile(s, GetDlgItem(dialog, IDP_INIT_PROGRESS), bar.Total(), counter,
                                                   written, s.paths.padPath);
        platform::SecureWipe(s.padBuffer.data(), s.padBuffer.size());
        s.underWay = L"Create PAD, " + std::to_wstring(written) + L" Bytes";
        if (!padWritten.Ok()) return SaveFailed(padWritten, s.paths.padPath);
        if (FileResult loaded = LoadThePad(s, padSize); !loaded.Ok()) return loaded;
        if (newPhraseFile) {
            if (FileResult checked = CheckNewPassphrase(s, dialog); !checked.Ok()) return checked;
        }
    }

    s.underWay = (newPhraseFile ? L"Create " : L"Write PAD-hash to ") + phr;
    const FileResult saved = newPhraseFile ? init::CreatePhraseFile(s.phrase, s.padCheckValue.data())
                                           : init::UpdatePhraseFilePad(s.phrase, s.padCheckValue.data());
    if (!saved.Ok()) return SaveFailed(saved, phr);
    // What was written is read back as the main program will read it: no
    // success for a passphrase file that it would refuse.
    if (const init::LoadResult loaded = init::LoadPhraseFile(s.phrase, s.padCheckValue.data()); !loaded.Ok()) {
        // A file not read says why; a faulty one is said to be so.
        const init::Loaded why = loaded.Value();
        return FileFailed(why.fault == init::LoadFault::Unreadable || why.fault == init::LoadFault::Missing
                              ? why.error : init::FileError(),
                          {}, phr, itxt::kCantLoad);
    }

    // The success note is made by the dialog's own thread.
    SendMessageW(dialog, WMAPP_INIT_SUCCESS, 0, 0);
    bar.Percent(100);
    Pause(0.75);
    return FileDone();
}

FileResult RunInitStartStep(InitState& s, BusyGuard& guard, HWND dialog) {
    FileResult result = FileDone();
    const platform::Outcome o = guard.Run([&] { result = RunInitialisation(s, dialog); });
    // Named by what was under way: no reason is known.
    if (!o.Ok()) return FileFailed({}, o.System(), s.underWay);
    return result;
}
