/*
 * Returns the current local date and time as Windows reports them, to the second.
 */
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

LocalDateTime LocalDateAndTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace platform
