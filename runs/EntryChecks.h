// The per-entry refusals that the encrypt and decrypt loops and the secure
// deletion share: what a scan entry says about itself (excluded, system,
// hidden, read-only, not found, too long) and a file with further hard
// links where its content would be overwritten. One answer, one text and one
// counter per refusal; each caller decides how it counts in its own run.
#pragma once
#include <cstdint>

#include "runs/RunFigures.h"

enum class EntryRefusal { None, Excluded, System, NotFound, TooLong, NotFullyRead, Hidden, ReadOnly, HardLinked };

// Which checks a caller asks for at one point of its loop, tested in the
// order of the enum.
namespace entrycheck {
constexpr unsigned kExcluded = 1, kSystem = 2, kNotFound = 4, kTooLong = 8, kHidden = 16, kReadOnly = 32,
                   kHardLinked = 64, kNotFullyRead = 128;
constexpr unsigned kListed = kExcluded | kSystem;                    // never part of the run
constexpr unsigned kMissing = kNotFound | kTooLong | kNotFullyRead;  // the scan could not reach it
}  // namespace entrycheck

struct EntryFacts {
    std::int32_t kind = 1;  // 1 file, 2 folder, 3 drive
    std::int32_t scanError = 0;
    std::uint32_t attributes = 0;
    std::uint32_t links = 1;  // names of the file; asked only where an overwrite follows
};

EntryRefusal FirstRefusal(const EntryFacts& entry, unsigned checks);

struct RefusalText {
    int text = 0;
    std::int32_t RunStatistics::*counter = nullptr;
};
// The outcome text and end-report counter of a refusal for an entry of kind.
RefusalText RefusalTextOf(EntryRefusal refusal, std::int32_t kind);
