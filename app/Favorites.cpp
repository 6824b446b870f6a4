/*
 * Implements the favourites rules as functions over path text: splitting a favourite into name and
 * folder and back, the "**" drive marker, the containment test, the checks that refuse a path, the
 * parsing of an open-file dialog's text, the Continue text, the refill rows and the size clamp.
 * Only BuildRows reads the favourites object. The disk and the system are reached only through the
 * exists and fullPath callbacks the caller passes, so every other function depends on its
 * arguments alone.
 */
#include "app/Favorites.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/Path.h"
#include "runs/ScanText.h"
#include "settings/IniFav.h"

namespace fav {

namespace {

constexpr wchar_t kMarker[] = L"**";

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A drive root by position only, exactly "X:\"; the letter itself is not tested.
bool IsRootText(const std::wstring& p) { return p.size() == 3 && p[1] == L':' && p[2] == L'\\'; }

}  // namespace

RowText SplitRowPath(const std::wstring& path) {
    const auto cut = path.rfind(L'\\');
    // A path without "\" is all name, e.g. "D:" gives name "D:" and an empty folder.
    if (cut == std::wstring::npos) return {path, L""};
    // Cut at the last "\": "C:\Data\a.txt" gives name "a.txt" and folder "C:\Data"; "D:\" gives an
    // empty name and folder "D:".
    return {path.substr(cut + 1), path.substr(0, cut)};
}

std::wstring JoinRowPath(const RowText& row) { return row.folder.empty() ? row.name : row.folder + L"\\" + row.name; }

std::wstring ExpandDriveMarker(const std::wstring& path, const std::wstring& programDrive) {
    // Only the first two characters are replaced: "**\Docs" with drive "E:" gives "E:\Docs".
    return StartsWith(path, kMarker) ? programDrive + path.substr(2) : path;
}

std::wstring StoredRowPath(const std::wstring& path, bool usbMode, const std::wstring& programDrive) {
    RowText row = SplitRowPath(path);
    // The folder's start is compared with the drive regardless of case: "e:\Docs\a.txt" with drive
    // "E:" has folder "e:\Docs", which becomes "**\Docs", giving "**\Docs\a.txt".
    if (usbMode && !programDrive.empty() && row.folder.size() >= programDrive.size() &&
        UpperPath(row.folder.substr(0, programDrive.size())) == UpperPath(programDrive))
        row.folder = kMarker + row.folder.substr(programDrive.size());
    return JoinRowPath(row);
}

bool IsListedOrInside(const std::wstring& path, const std::vector<std::wstring>& rowPaths,
                      const std::wstring& programDrive) {
    // Compared without trailing "\": a listed root "D:\" would otherwise
    // never be followed by a second "\" and so contain nothing.
    const std::wstring p = UpperPath(StripTrailingBackslashes(path));
    for (const std::wstring& row : rowPaths) {
        const std::wstring e = UpperPath(StripTrailingBackslashes(ExpandDriveMarker(row, programDrive)));
        // A row that expands to nothing is skipped; an empty e would match an empty path and
        // contain every path starting with "\".
        if (e.empty()) continue;
        // The added "\" keeps "D:\Data2" from counting as inside "D:\Data".
        if (p == e || StartsWith(p, e + L"\\")) return true;
    }
    return false;
}

std::wstring FavoriteFromOutside(const std::wstring& path,
                                 const std::function<std::wstring(const std::wstring&)>& fullPath) {
    const std::wstring prepared = PrepareOutsidePath(path);
    // Either step giving no text ends in an empty result, which the caller skips.
    if (prepared.empty()) return {};
    const std::wstring full = fullPath(prepared);
    if (full.empty()) return {};
    // A drive root keeps its "\"; any other path loses its trailing ones.
    return IsRootText(full) ? full : StripTrailingBackslashes(full);
}

bool BreaksParameterText(const std::wstring& path) { return path.find_first_of(L"|\"") != std::wstring::npos; }

bool HasUnkeepableCharacter(const std::wstring& fullPath) {
    for (std::size_t i = 0; i < fullPath.size(); ++i) {
        const wchar_t c = fullPath[i];
        // Control characters below 0x20 and DEL are refused.
        if (static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F) return true;
        if (std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos) return true;
        // A ":" is allowed only at index 1, the drive letter's colon: "C:\a:b" is refused at index
        // 4.
        if (c == L':' && i != 1) return true;
    }
    return false;
}

std::vector<std::wstring> FileChoicePaths(const std::wstring& chosen) {
    // The two-character set is built with an explicit length, because a literal would end at its
    // own NUL.
    const auto first = chosen.find_first_not_of(std::wstring(L"\0 ", 2));
    if (first == std::wstring::npos) return {};
    const auto last = chosen.find_last_not_of(std::wstring(L"\0 ", 2));
    const std::wstring text = chosen.substr(first, last - first + 1);
    const auto nul = text.find(L'\0');
    // No NUL left after trimming: a single path.
    if (nul == std::wstring::npos) return {text};
    // The first part is the folder, given one trailing "\"; each later part is a name in it, e.g.
    // "C:\Dir", NUL, "a.txt", NUL, "b.txt" gives "C:\Dir\a.txt" and "C:\Dir\b.txt".
    const std::wstring folder = WithOneBackslash(text.substr(0, nul));
    std::vector<std::wstring> paths;
    std::size_t start = nul + 1;
    // The bound includes text.size() so that the last name, which no NUL ends, is taken; empty
    // parts from doubled NULs are skipped.
    while (start <= text.size()) {
        auto end = text.find(L'\0', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) paths.push_back(folder + text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::wstring ContinueText(const std::vector<std::wstring>& selectedRowPaths, const std::wstring& programDrive) {
    std::wstring text;
    for (const std::wstring& row : selectedRowPaths) {
        if (!text.empty()) text += L' ';
        // Rows "**\a" and "C:\b" with drive "E:" give "E:\a" and "C:\b", each quoted, joined by
        // one blank.
        text += L'"' + ExpandDriveMarker(row, programDrive) + L'"';
    }
    return text;
}

Refill BuildRows(const C_MVT_INI_FAV& favorites, const std::wstring& programDrive,
                 const std::function<bool(const std::wstring&)>& exists) {
    Refill out;
    for (std::int32_t i = favorites.P_FAVLBOUND(); i <= favorites.P_FAVUBOUND(); ++i) {
        Row row;
        row.path = favorites.GETFAVORIT(i);
        row.text = SplitRowPath(row.path);
        // A favourite that exists in both forms gets the conflict icon and no icon path, and marks
        // the whole refill as conflicting.
        if (favorites.GETFAVTYPE(i) == C_MVT_INI_FAV::kTypeBothForms) {
            row.icon = RowIcon::Conflict;
            out.conflict = true;
        } else {
            row.iconPath = ExpandDriveMarker(row.path, programDrive);
            // Any other row shows the shell icon only when exists confirms the expanded path; a
            // missing one keeps RowIcon::None.
            if (exists(row.iconPath)) row.icon = RowIcon::Shell;
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

NormalButtons NormalModeButtons(const Refill& refill) {
    NormalButtons b;
    b.conflictShown = refill.conflict;
    // Both buttons share one condition: no conflict and at least one row.
    b.selectAll = b.continueButton = !refill.conflict && !refill.rows.empty();
    return b;
}

Size ClampSize(Size s) {
    // Each side is clamped on its own, e.g. {2000, 50} becomes {1024, 120}.
    return {std::clamp(s.width, kMinSize.width, kMaxSize.width),
            std::clamp(s.height, kMinSize.height, kMaxSize.height)};
}

}  // namespace fav
