/*
 * Windows forms of the copy thread's rename that keeps an existing target and of its attribute
 * copy.
 */
#include <windows.h>

#include "app/CopyFiles.h"

namespace copyfiles {

bool RenameKeeping(const std::wstring& from, const std::wstring& to, std::uint32_t& err) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target, and write-through
    // returns only once the move is flushed.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS) err = ERROR_FILE_EXISTS;
    return false;
}

void CopyAttributesWritable(const std::wstring& from, const std::wstring& to) {
    const DWORD a = GetFileAttributesW(from.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(to.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

}  // namespace copyfiles
