/*
 * Maps an engine result code to the outcome that one entry of a work loop records: the text it
 * shows, whether the extra text names the target or the source, the statistics counter it raises,
 * and its class. The icon always follows from the class. Codes shared by both directions are
 * checked first. The remaining codes depend on whether the run encrypts or decrypts, and a code
 * matched by neither falls to that direction's crypt error with class Fatal.
 */
#include "runs/CryptOutcomes.h"

#include "runs/RunTexts.h"
#include "engine/ScEngineConst.h"

namespace cryptloop {

using E = C_MVT_SC_ENGINE_ERROR;

// Already and Foreign share one icon. Every enumerator is handled, so None is reached only for a
// value outside the enum.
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

// Each check returns at its first match. Example: SCERR_TARGET_EXISTS gives kNameExists,
// targetExtra true, the targetExists counter, class Skipped and therefore the Warning icon.
Outcome ResultOutcome(int r, bool encrypt) {
    const int crypt = encrypt ? txt::kEncryptError : txt::kDecryptError;
    // Builds every Outcome through IconOf, so an outcome's icon and class cannot disagree.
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
    // The caller names the leftover, not the target nor the source.
    if (r == E::SCERR_LEFTOVER())
        return o(txt::kLeftoverInTheWay, false, &RunStatistics::leftoversInTheWay, Class::Skipped);
    if (r == E::SCERR_DISK_FULL()) return o(txt::kNoSpace, false, &RunStatistics::noSpace, Class::Skipped);
    // Verify failures and source or target access failures are Fatal, and Record::Apply sets stop
    // for them, so the run ends with that entry.
    if (r == E::SCERR_VERIFY()) return o(txt::kWriteFailed, false, &RunStatistics::writeFailed, Class::Fatal);
    if (r == E::SCERR_SOURCE_ACCESS()) return o(txt::kAccessDenied, false, &RunStatistics::accessDenied, Class::Fatal);
    if (r == E::SCERR_TARGET_ACCESS()) return o(txt::kAccessDenied, true, &RunStatistics::accessDenied, Class::Fatal);
    // These two codes are outcomes only when encrypting. A decrypt run that meets them falls
    // through to the crypt error.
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
        // A CRC mismatch and a damaged file share the same text and counter, but only the CRC
        // mismatch is Fatal and stops the run.
        if (r == E::SCERR_CRC()) return o(txt::kCorruptFile, false, &RunStatistics::corruptFiles, Class::Fatal);
        // A cut encrypted file: an error of that file alone; it stays as it is.
        if (r == E::SCERR_DAMAGED()) return o(txt::kCorruptFile, false, &RunStatistics::corruptFiles, Class::Skipped);
        // A file that is not encrypted, or is too short to be, counts as already decrypted.
        if (r == E::SCERR_NOT_ENCRYPTED() || r == E::SCERR_TOO_SHORT())
            return o(txt::kAlreadyDecrypted, false, &RunStatistics::alreadyDecrypted, Class::Already);
    }
    return o(crypt, false, &RunStatistics::cryptErrors, Class::Fatal);
}

}  // namespace cryptloop
