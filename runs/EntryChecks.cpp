/*
 * Turns the facts a scan recorded about one entry into the first refusal a caller asked for, and
 * turns a refusal into the text and statistics counter that report it. FirstRefusal tests only the
 * requested bits, in a fixed order, and returns at the first hit. RefusalTextOf then picks file or
 * folder wording from the entry's kind.
 */
#include "runs/EntryChecks.h"

#include "runs/RunTexts.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"

// Order decides between several matches: with checks = kListed | kHidden, an entry that is both
// excluded and hidden gives Excluded. With checks = kMissing, a system entry whose scanError is
// FILE_NOTFOUND gives NotFound, since System was not asked for.
EntryRefusal FirstRefusal(const EntryFacts& e, unsigned checks) {
    using namespace entrycheck;
    using FE = cMvtScanObjectsError;
    if ((checks & kExcluded) && e.scanError == FE::FILE_EXCLUDED()) return EntryRefusal::Excluded;
    if ((checks & kSystem) && (e.attributes & scanattr::kSystem)) return EntryRefusal::System;
    if ((checks & kNotFound) && e.scanError == FE::FILE_NOTFOUND()) return EntryRefusal::NotFound;
    if ((checks & kTooLong) && e.scanError == FE::FILE_TOOLONG()) return EntryRefusal::TooLong;
    if ((checks & kNotFullyRead) && e.scanError == FE::FILE_NOTFULLYREAD()) return EntryRefusal::NotFullyRead;
    if ((checks & kHidden) && (e.attributes & scanattr::kHidden)) return EntryRefusal::Hidden;
    if ((checks & kReadOnly) && (e.attributes & scanattr::kReadOnly)) return EntryRefusal::ReadOnly;
    // Another name keeps the same content: overwriting this one would destroy
    // a file the user never selected.
    if ((checks & kHardLinked) && e.kind == 1 && e.links > 1) return EntryRefusal::HardLinked;
    // Also the answer when checks is 0.
    return EntryRefusal::None;
}

RefusalText RefusalTextOf(EntryRefusal r, std::int32_t kind) {
    using S = RunStatistics;
    // Only kind 1 counts as a file; folders (2) and drives (3) both get the folder wording for
    // Excluded and System.
    const bool file = kind == 1;
    switch (r) {
        case EntryRefusal::Excluded:
            return file ? RefusalText{txt::kExcludedFile, &S::excludedFiles}
                        : RefusalText{txt::kExcludedFolder, &S::excludedFolders};
        case EntryRefusal::System:
            return file ? RefusalText{txt::kSystemFile, &S::systemFiles}
                        : RefusalText{txt::kSystemFolder, &S::systemFolders};
        case EntryRefusal::NotFound: return {txt::kAccessDenied, &S::accessDenied};
        case EntryRefusal::TooLong: return {txt::kPathTooLong, &S::pathTooLong};
        case EntryRefusal::NotFullyRead: return {txt::kFolderNotFullyRead, &S::notFullyRead};
        case EntryRefusal::Hidden: return {txt::kHiddenFile, &S::hiddenFiles};
        case EntryRefusal::ReadOnly: return {txt::kReadOnly, &S::readOnlyFiles};
        case EntryRefusal::HardLinked: return {txt::kHardLinkKept, &S::hardLinked};
        case EntryRefusal::None: break;
    }
    // None, or any value outside the cases, gives text 0 and a null counter member pointer.
    return {};
}
