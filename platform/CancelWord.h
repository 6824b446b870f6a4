// The stop flag of a run: the GUI thread (and the program's timer) sets it,
// the workers poll it per file and per block. Nonzero means stop. One type
// for every worker and dialog, so that a flag handed to a scan is the same
// flag the progress dialog raises.
#pragma once
#include <atomic>
#include <cstdint>

using CancelWord = std::atomic<std::int32_t>;
