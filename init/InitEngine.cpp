/*
 * Turns the codes returned by the PAD engine and the passphrase file into outcomes. Each load
 * gives a LoadResult that carries a LoadFault and, where there is one, a file error. Each write
 * gives a FileResult that names the file.
 */
#include "init/InitEngine.h"

namespace init {

namespace {

// Builds a Failed outcome with code 0 that names the path and carries the system error. The fault
// and the file error go alongside it in Loaded.
LoadResult NotLoaded(LoadFault fault, const std::wstring& path, FileError error = {},
                     platform::SystemError system = {}) {
    return {platform::Outcome::Failed(0, system, path), Loaded{fault, error}};
}

// The passphrase file's write codes: 0, or a file error number.
FileResult Written(int code, const std::wstring& path) {
    if (code == 0) return FileDone();
    return FileFailed(FileError(code), {}, path);
}

}  // namespace

LoadResult LoadPadFile(C_MVT_SC_ENGINE& engine, const std::wstring& path, std::uint8_t check[8]) {
    const int r = engine.LoadPad(path, check);
    if (r == C_MVT_SC_ENGINE::kPadLoaded) return LoadResult(platform::Outcome::Done());
    if (r == C_MVT_SC_ENGINE::kPadMissing) return NotLoaded(LoadFault::Missing, path, kErrFileNotFound);
    if (r == C_MVT_SC_ENGINE::kPadUnreadable) {
        const std::uint32_t err = engine.GetLastWinError();
        // An error of 0 means the system gave no reason, so the file error stays empty instead of
        // being mapped.
        return NotLoaded(LoadFault::Unreadable, path, err ? FileErrorOf(err) : FileError(),
                         platform::SystemError(err));
    }
    // Any other engine code counts as a read file whose content is faulty, with no file error.
    return NotLoaded(LoadFault::Faulty, path);
}

LoadResult LoadPhraseFile(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]) {
    const std::wstring& path = phrase.GetPhraseFileName();
    const int e = phrase.LoadPhraseFile(padCheck);
    if (e == 0) return LoadResult(platform::Outcome::Done());
    if (e == C_MVT_PHRFILE::kFileMissing) return NotLoaded(LoadFault::Missing, path, FileError(e));
    // Positive codes are the file error of a file not opened or not read.
    if (e > 0) return NotLoaded(LoadFault::Unreadable, path, FileError(e));
    // Negative codes other than a PAD mismatch all count as a faulty file.
    if (e == C_MVT_PHRFILE::PHRERR_PAD_MISMATCH()) return NotLoaded(LoadFault::OtherPad, path);
    return NotLoaded(LoadFault::Faulty, path);
}

FileResult CreatePhraseFile(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]) {
    // The new file is always written to slot B.
    return Written(phrase.CreatePhraseFile(padCheck, C_MVT_PHRFILE::PHR_SLOT_B()), phrase.GetPhraseFileName());
}

FileResult UpdatePhraseFilePad(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]) {
    return Written(phrase.UpdatePadCheck(padCheck), phrase.GetPhraseFileName());
}

platform::Outcome AllocateKeyMemory(C_MVT_SC_ENGINE& engine) {
    // Only a return of 1 counts as success; any other value fails.
    return engine.AllocateKeyMemory() == 1 ? platform::Outcome::Done() : platform::Outcome::Failed();
}

platform::Outcome ComputePhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphrase, HWND__* dialog,
                                     std::uint8_t check[8]) {
    // As with key memory, only 1 is Done; the passphrase is passed by reference so the call can
    // overwrite it.
    return RunPhraseCheck(engine, passphrase, dialog, 0, check) == 1 ? platform::Outcome::Done()
                                                                     : platform::Outcome::Failed();
}

}  // namespace init
