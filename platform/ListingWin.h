// The next entry of a FindFirstFileW listing as one answer (Win32).
#pragma once
#include <windows.h>

#include "platform/Listing.h"

namespace platform {

// 0 with fd holding the next entry; ERROR_NO_MORE_FILES at the listing's
// end; any other error where it stopped part-way. A failure that gives no
// reason is a stop too: taking it for the end would pass over what is left.
inline DWORD NextListed(HANDLE find, WIN32_FIND_DATAW& fd, const std::wstring& pattern, std::size_t read,
                        const ListingStop* stop = nullptr) {
    if (stop && *stop) {
        if (const std::uint32_t e = (*stop)(pattern, read); e != 0) return e;
    }
    if (FindNextFileW(find, &fd)) return 0;
    const DWORD e = GetLastError();
    return e != 0 ? e : ERROR_GEN_FAILURE;
}

// Whether a listing that NextListed ended left entries unread.
inline bool StoppedPartWay(DWORD ended) { return ended != 0 && ended != ERROR_NO_MORE_FILES; }

}  // namespace platform
