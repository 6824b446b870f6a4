/*
 * Turns the result codes of the engine and the passphrase file into outcomes. Each wrapper calls
 * one engine or phrase-file method, compares its return with the success value that method uses,
 * and on failure adds the system error and the path where they are known. LoadPad and
 * LoadPhraseFile also hand the raw code on as the result's value, for a message to show. The
 * second PhraseStep lets an earlier failed outcome pass through unchanged.
 */
#include "app/EngineEnds.h"

#include "engine/CheckSum.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"

namespace engineends {

using platform::Outcome;
using platform::SystemError;

Outcome AllocateKeyMemory(C_MVT_SC_ENGINE& engine) {
    // Only a return of 1 counts as success; any other return carries the engine's last system
    // error.
    if (engine.AllocateKeyMemory() == 1) return Outcome::Done();
    return Outcome::Failed(0, SystemError(engine.GetLastWinError()));
}

platform::Result<ShownCode> LoadPad(C_MVT_SC_ENGINE& engine, const std::wstring& path, std::uint8_t padCheck[8]) {
    const int r = engine.LoadPad(path, padCheck);
    if (r == C_MVT_SC_ENGINE::kPadLoaded) return {Outcome::Done(), ShownCode{r}};
    // The engine's last error is its own only where the file failed it.
    const SystemError system(r == C_MVT_SC_ENGINE::kPadUnreadable ? engine.GetLastWinError() : 0);
    return {Outcome::Failed(0, system, path), ShownCode{r}};
}

Outcome PhraseStep(int workerResult) { return workerResult == 1 ? Outcome::Done() : Outcome::Failed(); }

Outcome PhraseStep(const Outcome& ran, int workerResult) {
    // A worker that did not run passes its own outcome on, so its result number is never read
    // then.
    if (!ran.Ok()) return ran;
    return PhraseStep(workerResult);
}

Outcome CheckSum(C_MVT_SC_ENGINE& engine, std::span<std::uint8_t> workBuffer, const std::wstring& path,
                 std::uint8_t out[8]) {
    if (CheckSumFile(engine, workBuffer, path, out) == 1) return Outcome::Done();
    return Outcome::Failed(0, {}, path);
}

platform::Result<int> LoadPhraseFile(C_MVT_PHRFILE& phrases, const std::uint8_t padCheck[8]) {
    const int r = phrases.LoadPhraseFile(padCheck);
    // Success carries 0 as its value, not the engine's code.
    if (r == C_MVT_PHRFILE::PHRERR_OK()) return {Outcome::Done(), 0};
    // A PAD mismatch is Refused rather than Failed, so callers can tell a file for another PAD
    // from a faulty one.
    if (r == C_MVT_PHRFILE::PHRERR_PAD_MISMATCH()) return {Outcome::Refused(0, phrases.GetPhraseFileName()), r};
    return {Outcome::Failed(0, {}, phrases.GetPhraseFileName()), r};
}

Outcome StoreSlot(C_MVT_PHRFILE& phrases, int letter, const std::uint8_t check[8]) {
    // StoreSlot and ClearSlot count any nonzero return as success.
    if (phrases.StoreSlot(letter, check) != 0) return Outcome::Done();
    return Outcome::Failed(0, {}, phrases.GetPhraseFileName());
}

Outcome ClearSlot(C_MVT_PHRFILE& phrases, int letter) {
    if (phrases.ClearSlot(letter) != 0) return Outcome::Done();
    return Outcome::Failed(0, {}, phrases.GetPhraseFileName());
}

}  // namespace engineends
