// The initialisation program's own text table: ids 0 to 43, German and
// English built in, the four other languages from init's text resources.
// Ids 0, 42 and 43 have no text.
#pragma once
#include <span>

#include "settings/Language.h"

namespace itxt {
enum InitText : int {
    kLanguageCode = 1,
    kLanguageName = 2,
    kCaption = 3,
    kCaptionFailed = 4,
    kReadAgreement = 5,
    kAgreeQuestion = 6,
    kAccept = 7,
    kDecline = 8,
    kPleaseWait = 9,
    kSuccess = 10,
    kNotSuccessful = 11,
    kVersionConflict = 12,
    kProgramCorrupt = 13,
    kNoChecksum = 14,
    kNoFolder = 15,
    kNoBackup = 16,
    kNoListing = 17,
    kInconsistentArchive = 18,
    kOnlyIfSure = 19,
    kStartFailed = 20,
    kSystemError = 21,
    kCompareFailed = 22,
    kFileNotFound = 23,
    kCantDelete = 24,
    kCantLoad = 25,
    kPhraseFileDeleted = 26,
    kCantSave = 27,
    kOwnPadInArchive = 28,  // the PAD is missing, a copy of the user's own lies in the archive
    kPasteItem = 29,  // the passphrase fields' one menu item
    kPassphraseInvalid = 30,
    kOk = 31,      // the first-passphrase entry's buttons
    kCancel = 32,
    kPadNotThePhraseFiles = 33,  // the main program's words for a PAD that mvt.phr does not belong to
    kPhraseFileSetAside = 34,    // what OK then does
    kPadGivesNoKey = 35,         // the first passphrase's check value under the PAD is zero
    kEnterFirstPassphrase = 36,
    kNewPassphrase = 37,
    kConfirmPassphrase = 38,
    kEntriesDiffer = 39,
    kTooShort = 40,  // "##": the least length
    kTooLong = 41,   // "##": the greatest length
};
}  // namespace itxt

// The table keeps its last id empty.
constexpr int kInitLastTextId = 43;
std::span<const BuiltinText> InitProgramTexts();
