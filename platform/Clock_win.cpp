/*
 * Implements the clocks with Win32: GetLocalTime for the time of day, GetTickCount64 for spans.
 */
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

TimeOfDay LocalTimeOfDay() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return {st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

}  // namespace platform
