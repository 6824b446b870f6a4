// Clocks: local time of day for seeding, and a monotonic clock for spans
// (a span measured with it does not jump at midnight or on a clock change).
#pragma once
#include <cstdint>

namespace platform {

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

TimeOfDay LocalTimeOfDay();
std::uint64_t MonotonicMilliseconds();

}  // namespace platform

namespace platform {

// Local calendar date and time, for values that are made from them (salts).
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime LocalDateAndTime();

}  // namespace platform
