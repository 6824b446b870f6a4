// The install helper's two listings of the folders it is handed (Win32):
// its own folder, which must hold nothing but itself, and the folder of
// what it installs. Both run elevated on what another process left there,
// so a listing that stops part-way is never taken for the whole folder.
#pragma once
#include <string>
#include <vector>

#include "platform/Listing.h"
#include "platform/Outcome.h"

namespace install {

// Done when folder (trailing "\") holds nothing but ownName; Refused
// (the folder) when anything else is there or it cannot be listed; Failed
// (the system's error, the folder) when its listing stops part-way. The
// helper tells no one: nothing is shown. stop: tests' stops, null for the system's.
platform::Outcome HoldsOnly(const std::wstring& folder, const std::wstring& ownName,
                            const platform::ListingStop* stop = nullptr);

// The files of sourceFolder (trailing "\") that the helper would install,
// in the listing's order: no folders, reparse points or digest list, at
// most 21. Refused (the folder) when it cannot be listed; Failed (the
// system's error, the folder) with no name kept when its listing stops
// part-way.
platform::Outcome ListSources(const std::wstring& sourceFolder, std::vector<std::wstring>& names,
                              const platform::ListingStop* stop = nullptr);

}  // namespace install
