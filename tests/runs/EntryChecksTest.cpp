// The per-entry refusals shared by the work loops and the secure deletion:
// which refusal an entry meets first among the checks a caller asks for,
// and the text and counter each one is reported with.
#include <gtest/gtest.h>

#include "app/MainTexts.h"
#include "runs/EntryChecks.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"

namespace {

using R = EntryRefusal;
using FE = cMvtScanObjectsError;
namespace ec = entrycheck;
// Combines all five check flags, so a case using kAll runs every check and shows which refusal
// comes first.
constexpr unsigned kAll = ec::kListed | ec::kMissing | ec::kHidden | ec::kReadOnly | ec::kHardLinked;

TEST(EntryChecks, FirstRefusalAmongTheChecksAskedFor) {
    // The case names show the order of an EntryFacts: kind (1 file, 2 folder), scan error,
    // attributes, then link count.
    const struct {
        const char* what;
        EntryFacts entry;
        unsigned checks;
        R want;
    } kCases[] = {
        {"plain file", {1, 0, 0, 1}, kAll, R::None},
        {"excluded before system", {1, FE::FILE_EXCLUDED(), scanattr::kSystem, 1}, kAll, R::Excluded},
        {"system folder", {2, 0, scanattr::kSystem, 1}, kAll, R::System},
        {"not found", {1, FE::FILE_NOTFOUND(), scanattr::kHidden, 1}, kAll, R::NotFound},
        {"too long", {1, FE::FILE_TOOLONG(), 0, 1}, kAll, R::TooLong},
        {"a folder read part-way is missing", {2, FE::FILE_NOTFULLYREAD(), 0, 1}, ec::kMissing, R::NotFullyRead},
        {"hidden before read-only", {1, 0, scanattr::kHidden | scanattr::kReadOnly, 1}, kAll, R::Hidden},
        {"read-only before links", {1, 0, scanattr::kReadOnly, 2}, kAll, R::ReadOnly},
        {"second hard link", {1, 0, 0, 2}, kAll, R::HardLinked},
        {"a folder's link count means nothing", {2, 0, 0, 3}, kAll, R::None},
        {"unasked checks pass", {1, FE::FILE_EXCLUDED(), scanattr::kHidden, 2}, ec::kMissing | ec::kReadOnly, R::None},
        {"only the links asked", {1, 0, scanattr::kHidden, 5}, ec::kHardLinked, R::HardLinked},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The cases fix the precedence: an exclusion beats the system attribute, a not-found error
        // beats the hidden attribute, hidden beats read-only, and read-only beats a link count
        // above one; checks left out of the mask are skipped.
        EXPECT_EQ(FirstRefusal(c.entry, c.checks), c.want);
    }
}

TEST(EntryChecks, EachRefusalHasItsTextAndCounter) {
    using S = RunStatistics;
    const struct {
        R refusal;
        std::int32_t kind;
        int text;
        // A pointer to the RunStatistics member to be incremented, compared by identity, so each
        // case names exactly which counter a refusal uses.
        std::int32_t S::*counter;
    } kCases[] = {
        {R::Excluded, 1, 184, &S::excludedFiles},  {R::Excluded, 2, 183, &S::excludedFolders},
        {R::System, 1, 163, &S::systemFiles},      {R::System, 2, 162, &S::systemFolders},
        {R::NotFound, 1, 172, &S::accessDenied},   {R::TooLong, 1, 171, &S::pathTooLong},
        {R::Hidden, 1, 193, &S::hiddenFiles},      {R::ReadOnly, 1, 164, &S::readOnlyFiles},
        {R::HardLinked, 1, txt::kHardLinkKept, &S::hardLinked},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        // Kind 1 and kind 2 choose the file or folder text and counter; NotFound is counted under
        // accessDenied.
        const RefusalText t = RefusalTextOf(c.refusal, c.kind);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.counter, c.counter);
    }
    // None has no counter, so a caller that finds no refusal counts nothing.
    EXPECT_EQ(RefusalTextOf(R::None, 1).counter, nullptr);
}

}  // namespace
