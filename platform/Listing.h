// Folder listings that stop before their end. A listing that ends with an
// error other than "no more files" has left entries unread: what it found
// is not the whole folder, and whoever lists must say so. Portable: the
// Win32 side is in ListingWin.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Asked before each further entry of a listing, with the pattern the
// listing was begun with (the folder and its wildcard) and the number of
// entries read so far: 0 reads on; anything else is the Windows error that
// stops the listing there. Tests put one in place; empty, the system alone
// decides.
using ListingStop = std::function<std::uint32_t(const std::wstring& pattern, std::size_t read)>;

}  // namespace platform
