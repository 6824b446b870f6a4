#include "install/InstallListingWin.h"

#include <windows.h>

#include "install/InstallRules.h"
#include "platform/ListingWin.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"

namespace install {

namespace {

constexpr wchar_t kDigestList[] = L"_sha256.txt";

bool SameName(const std::wstring& a, const std::wstring& b) { return LowerPath(a) == LowerPath(b); }

}  // namespace

// A file put beside the helper is what a library search would take (the
// helper limits its search, but what a system library loads by name is not
// its to decide), so it is refused rather than lived with. A listing that
// stops before the folder's end has not shown that nothing else is there.
platform::Outcome HoldsOnly(const std::wstring& folder, const std::wstring& ownName,
                            const platform::ListingStop* stop) {
    const std::wstring pattern = folder + L"*";
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &fd));
    if (!find) return platform::Outcome::Refused(0, folder);
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        const std::wstring name = fd.cFileName;
        if (name != L"." && name != L".." && !SameName(name, ownName))
            return platform::Outcome::Refused(0, folder);
        ++read;
    } while ((ended = platform::NextListed(find.get(), fd, pattern, read, stop)) == 0);
    if (platform::StoppedPartWay(ended)) return platform::Outcome::Failed(0, platform::SystemError(ended), folder);
    return platform::Outcome::Done();
}

// Part of the folder would hide a file the helper does not carry, or blame
// one it expects for missing: a stop is told as itself.
platform::Outcome ListSources(const std::wstring& sourceFolder, std::vector<std::wstring>& names,
                              const platform::ListingStop* stop) {
    const std::wstring pattern = sourceFolder + L"*.*";
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &fd));
    if (!find) return platform::Outcome::Refused(0, sourceFolder);
    const std::size_t before = names.size();
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        ++read;
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::wstring name = fd.cFileName;
        if (SameName(name, kDigestList)) continue;
        // More than it carries: refused by name further on all the same.
        if (names.size() - before >= 21) break;
        names.push_back(name);
    } while ((ended = platform::NextListed(find.get(), fd, pattern, read, stop)) == 0);
    if (platform::StoppedPartWay(ended)) {
        names.resize(before);
        return platform::Outcome::Failed(0, platform::SystemError(ended), sourceFolder);
    }
    return platform::Outcome::Done();
}

}  // namespace install
