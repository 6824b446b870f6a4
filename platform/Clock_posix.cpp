/*
 * Implements the clocks with POSIX calls: one CLOCK_REALTIME reading split into local fields, and
 * CLOCK_MONOTONIC for spans.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

TimeOfDay LocalTimeOfDay() {
    timespec ts{};
    // One reading supplies both the seconds that localtime_r splits and the milliseconds, so they
    // belong to the same instant.
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)};
}

std::uint64_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace platform
