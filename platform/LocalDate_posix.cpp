/*
 * Reads the wall clock in the local time zone and returns its calendar fields, with the full year
 * and the month counted from 1.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

LocalDateTime LocalDateAndTime() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
