// What one entry of a work loop comes to: the outcome of an engine result
// (icon, text, the path named, counter, class) and the record an entry leaves
// for the file list and the run statistics. Portable.
#pragma once
#include <cstdint>
#include <string>

#include "runs/RunFigures.h"

namespace cryptloop {

enum class Class { Refused, Skipped, Already, Foreign, Fatal };

struct Outcome {
    OutcomeIcon icon = OutcomeIcon::None;
    int text = 0;
    bool targetExtra = false;  // the extra text names the target, not the source
    std::int32_t RunStatistics::*counter = nullptr;
    Class cls = Class::Skipped;
};

OutcomeIcon IconOf(Class c);

// The outcome of an engine result other than 0; a code the tables lack
// counts as a crypt error.
Outcome ResultOutcome(int result, bool encrypt);

// What one entry leaves in the records and the statistics. Applied in list
// order, once every earlier entry has ended, so that a run with finished
// files still on their way to the disk reports what a run one file after the
// other would.
struct Record {
    std::int32_t entry = -1;
    bool marked = false;
    Outcome outcome{};
    std::wstring extra;
    std::uint32_t sysError = 0;  // the system's error behind the outcome, where it tells
    bool setProcessed = false;
    bool done = false;
    std::int32_t unwipedDrive = -1;  // a source went there without an overwrite
    bool stop = false;                // the run ends with this entry
    std::uint64_t bytes = 0;          // what the engine counted for it

    void Apply(const Outcome& o, const std::wstring& path) {
        marked = true;
        outcome = o;
        extra = path;
        if (o.cls == Class::Fatal) stop = true;
    }
    void Simple(Class cls, int text, std::int32_t RunStatistics::*counter, const std::wstring& path) {
        Apply(Outcome{IconOf(cls), text, false, counter, cls}, path);
    }
};

}  // namespace cryptloop
