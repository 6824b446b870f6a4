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
#include "init/InitIds.h"
#include "init/InitWin.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "ui/BusyGuardWin.h"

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

std::wstring SaveFailure(InitState& s, const std::wstring& path, int e) {
    return path + CR + CR + s.texts.GetText(itxt::kCantSave) + CR + CR + CR + s.texts.GetText(itxt::kSystemError) +
           init::FileErrorDescription(e);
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
platform::Outcome KeepPhraseFile(InitState& s, const std::wstring& phr) {
    const platform::LocalDateTime now = LocalNow();
    const std::wstring archive = StripTrailingBackslashes(s.paths.archiveFolder);
    const std::wstring kept = init::KeptPhraseFilePath(archive, now);
    s.report = L"Backup " + phr;
    int e = EnsureFolder(archive);
    if (e == init::kErrExists) e = 0;
    if (e == 0) e = CopyFileIfAbsent(phr, kept, phrfile::kRecordSize);
    // Longer than a passphrase file: faulty, and never read whole. It goes
    // into the archive as it is.
    if (e == init::kErrTooLong) e = MoveFileExW(phr.c_str(), kept.c_str(), 0) ? 0 : init::FileErrorOf(GetLastError());
    const std::wstring log = init::ArchiveLogPath(archive);
    // The log is a record only: a line that cannot be written stops nothing.
    if (e != 0) {
        const std::wstring line = L"Can't backup file (" + init::FileErrorDescription(e) + L"); " + init::Quoted(kept);
        platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(now, line) + L"\r\n"));
        s.report = phr + L"\r\n\r\n >> " + kept + CR + CR + s.texts.GetText(itxt::kNoBackup) + CR + CR + CR +
                   s.texts.GetText(itxt::kSystemError) + init::FileErrorDescription(e);
        return platform::Outcome::Failed(e, {}, phr);
    }
    platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(now, L"File backuped; " + init::Quoted(phr) + L" >> " +
                                                                     init::Quoted(kept)) + L"\r\n"));
    return platform::Outcome::Done();
}

// The size check and the load of the PAD on disk, its check value into
// the state; a failure is said in the report.
platform::Outcome LoadThePad(InitState& s, std::uint32_t padSize) {
    const bool padExists = platform::FileExists(s.paths.padPath);
    const std::int32_t size = padExists ? FileSizeOf(s.paths.padPath) : 0;
    s.report = L"The size of existing file 'PAD' is " + std::to_wstring(size) + L" Bytes.";
    if (size != static_cast<std::int32_t>(padSize)) {
        s.report = s.paths.padPath + L" (" + std::to_wstring(size) + L" Bytes)" + CR + CR + s.texts.GetText(itxt::kCantLoad);
        return platform::Outcome::Failed(init::kErrInternal, {}, s.paths.padPath);
    }
    if (s.engine.LoadPad(s.paths.padPath, s.padCheckValue.data()) != 1) {
        s.report = s.paths.padPath + CR + CR +
                   s.texts.GetText(platform::FileExists(s.paths.padPath) ? itxt::kCantLoad : itxt::kFileNotFound);
        return platform::Outcome::Failed(init::kErrInternal, platform::SystemError(s.engine.GetLastWinError()), s.paths.padPath);
    }
    return platform::Outcome::Done();
}

// The first passphrase's check value under the loaded PAD, into the
// passphrase-file object. A PAD that gives it none (all zero, as a PAD of
// zeros gives every passphrase) could hold no channel: refused.
platform::Outcome CheckNewPassphrase(InitState& s, HWND dialog) {
    const platform::Outcome failed = platform::Outcome::Failed(init::kErrInternal);
    s.report = L"Check new passphrase";
    // Only a passphrase that the user entered in this start becomes the
    // master passphrase; the buffer is never taken as it happens to be.
    if (!s.passphraseEntered) {
        s.report += std::wstring(CR) + CR + init::FileErrorDescription(init::kErrIllegalCall);
        return failed;
    }
    s.encMem.UNSCRAMBLE();
    s.encMem.Clear();
    std::uint8_t* check = s.phrase.GetPhraseCheckBuffer();
    const int r = RunPhraseCheck(s.engine, s.passphrase, dialog, 0, check);
    s.passphraseEntered = false;  // the check overwrote it
    if (r != 1) {
        s.report += std::wstring(CR) + CR + init::FileErrorDescription(init::kErrIllegalCall);
        return failed;
    }
    if (std::all_of(check, check + 8, [](std::uint8_t b) { return b == 0; })) {
        s.report = s.paths.padPath + CR + CR + s.texts.GetText(itxt::kPadGivesNoKey);
        return failed;
    }
    return platform::Outcome::Done();
}

}  // namespace

platform::Outcome WritePadFile(InitState& s, HWND progressBar, std::uint64_t total, std::uint64_t& counter,
                               std::uint64_t& written, const std::wstring& path) {
    Bar bar(progressBar, total);
    const std::uint32_t n = static_cast<std::uint32_t>(s.padBuffer.size());
    const std::uint32_t chunk = init::PadChunkSize(n);
    // Written beside the target and renamed once it is whole: a failure
    // never leaves a short PAD that the next start would refuse.
    const std::wstring temp = path + L".0.tmp";
    std::uint32_t err = 0;
    int result = 0;
    {
        platform::File f;
        if (!f.Open(temp, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                    platform::kFlagNone, err))
            return platform::Outcome::Failed(init::FileErrorOf(err), platform::SystemError(err), temp);
        std::uint64_t lastTell = platform::MonotonicMilliseconds();
        std::uint32_t at = 0;
        while (result == 0 && at < n) {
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
        if (result == 0 && !f.Flush(err)) result = init::kErrInternal;
    }
    if (result == 0 && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        err = GetLastError();
        result = init::FileErrorOf(err);
    }
    if (result == 0) return platform::Outcome::Done();
    DeleteFileW(temp.c_str());
    return platform::Outcome::Failed(result, platform::SystemError(err), path);
}

platform::Outcome RunInitialisation(InitState& s, HWND dialog) {
    using platform::Outcome;
    const std::uint32_t padSize = C_MVT_SC_ENGINE_CONST::GetPadSize();
    Bar bar(GetDlgItem(dialog, IDP_INIT_PROGRESS), kBaseUnits);
    s.report.clear();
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
        if (Outcome loaded = LoadThePad(s, padSize); !loaded.Ok()) return loaded;
        if (newPhraseFile) {
            if (Outcome checked = CheckNewPassphrase(s, dialog); !checked.Ok()) return checked;
        }
    }
    // A mvt.phr that the run replaces goes into the archive before anything
    // is written: a failed copy leaves the files as they were, and a default
    // PAD never comes to lie beside it.
    if (newPhraseFile && platform::FileExists(phr)) {
        if (Outcome kept = KeepPhraseFile(s, phr); !kept.Ok()) return kept;
    }
    bar.At(170000);
    Pause(0.5);

    // Settings: written only when missing or when the language changed.
    const int language = s.texts.CurrentLanguage();
    if (!(s.ini.IsLoaded() && language == s.startLanguage)) {
        const bool wasRead = s.ini.IsLoaded() != 0;
        if (!wasRead) s.ini.SetIniDefaults();
        s.settings.I_LANGUAGE(language);
        if (const Outcome written = s.ini.WriteIniFile(); !written.Ok()) {
            const std::uint32_t e = written.System().code;
            const int n = e > 0 && e < 256 ? init::FileErrorOf(e) : init::kErrInternal;
            s.report = SaveFailure(s, s.ini.IniPath(), n);
            return Outcome::Failed(n, {}, s.ini.IniPath());
        }
        s.report = std::wstring(wasRead ? L"Write " : L"Create ") + s.ini.IniPath() + L", Language: " +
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
        s.report = L"Generate PAD, " + std::to_wstring(n) + L" Bytes";
        if (n != padSize) {
            s.report += std::wstring(CR) + CR + init::FileErrorDescription(init::kErrIllegalCall);
            return Outcome::Failed(init::kErrInternal);
        }
        std::uint64_t written = 0;
        const Outcome padWritten = WritePadFile(s, GetDlgItem(dialog, IDP_INIT_PROGRESS), bar.Total(), counter,
                                                written, s.paths.padPath);
        platform::SecureWipe(s.padBuffer.data(), s.padBuffer.size());
        s.report = L"Create PAD, " + std::to_wstring(written) + L" Bytes";
        if (!padWritten.Ok()) {
            s.report = SaveFailure(s, s.paths.padPath, padWritten.Shown());
            return padWritten;
        }
        if (Outcome loaded = LoadThePad(s, padSize); !loaded.Ok()) return loaded;
        if (newPhraseFile) {
            if (Outcome checked = CheckNewPassphrase(s, dialog); !checked.Ok()) return checked;
        }
    }

    if (newPhraseFile) {
        const int e = s.phrase.CreatePhraseFile(s.padCheckValue.data(), C_MVT_PHRFILE::PHR_SLOT_B());
        s.report = L"Create " + phr;
        if (e != 0) {
            s.report = SaveFailure(s, phr, e);
            return Outcome::Failed(e, {}, phr);
        }
    } else {
        const int e = s.phrase.UpdatePadCheck(s.padCheckValue.data());
        s.report = L"Write PAD-hash to " + phr;
        if (e != 0) {
            s.report = SaveFailure(s, phr, e);
            return Outcome::Failed(e, {}, phr);
        }
    }
    // What was written is read back as the main program will read it: no
    // success for a passphrase file that it would refuse.
    if (const int e = s.phrase.LoadPhraseFile(s.padCheckValue.data()); e != 0) {
        s.report = phr + CR + CR + s.texts.GetText(itxt::kCantLoad);
        if (e > 0)
            s.report += std::wstring(CR) + CR + CR + s.texts.GetText(itxt::kSystemError) + init::FileErrorDescription(e);
        return Outcome::Failed(e > 0 ? e : init::kErrInternal, {}, phr);
    }

    // The success note is made by the dialog's own thread.
    SendMessageW(dialog, WMAPP_INIT_SUCCESS, 0, 0);
    bar.Percent(100);
    Pause(0.75);
    return Outcome::Done();
}

platform::Outcome RunInitStartStep(InitState& s, BusyGuard& guard, HWND dialog) {
    platform::Outcome result = platform::Outcome::Done();
    const platform::Outcome o = guard.Run([&] { result = RunInitialisation(s, dialog); });
    // The report keeps the step under way.
    if (!o.Ok()) return platform::Outcome::Failed(init::kErrInternal, o.System());
    return result;
}
