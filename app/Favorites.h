// The favourites window's rules: how a favourite splits into the list's two
// columns and back, the "**" marker of the program's drive, which added
// paths are refused, the rows of a refill with their indicators, the
// buttons that normal mode offers, the text that Continue leaves for the
// run, and the window's size limits. Portable; the window is in
// FavoritesDialog_win.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class C_MVT_INI_FAV;

namespace fav {

// The list's two columns: the name after the last "\" and the folder
// before it.
struct RowText {
    std::wstring name;
    std::wstring folder;
};
RowText SplitRowPath(const std::wstring& path);
// The path a row stands for. A row without a folder ("D:" as the settings
// file may hold it) is its name alone, never "\D:".
std::wstring JoinRowPath(const RowText& row);

// A leading "**" replaced by the program's drive ("E:").
std::wstring ExpandDriveMarker(const std::wstring& path, const std::wstring& programDrive);

// The form a new row keeps: in USB mode a folder on the program's drive
// begins with "**" instead, so that it follows the stick to its next letter.
std::wstring StoredRowPath(const std::wstring& path, bool usbMode, const std::wstring& programDrive);

// True when the path is listed already or lies inside a listed folder or
// drive; letter case does not count. A listed root "D:\" contains "D:\Data".
bool IsListedOrInside(const std::wstring& path, const std::vector<std::wstring>& rowPaths,
                      const std::wstring& programDrive);

// A path from outside (a dialog, a drop, a shortcut's target) full and
// canonical before it is tested or listed: "/" as "\", no device prefix,
// no "." or "..", no trailing "\" except on a drive root. Empty when the
// system gives no full form. fullPath is the system's full-path rule.
std::wstring FavoriteFromOutside(const std::wstring& path,
                                 const std::function<std::wstring(const std::wstring&)>& fullPath);

// A path a run could not be handed: "|" and a double quote are what the
// parameter text of a run uses to group its paths, so a path holding one
// would reach the run as another path (and the settings file drops it at
// the next start). A shortcut's stored target can hold them.
bool BreaksParameterText(const std::wstring& path);
// A full path (FavoriteFromOutside's) with a character that the settings
// file cannot keep (a control character such as a TAB ends or bends its
// line) or that no file name holds ("<>\"|?*", a ":" past the drive): the
// favourite would be shown now and gone at the next start.
bool HasUnkeepableCharacter(const std::wstring& fullPath);

// What an open-file dialog returned: one path, or a folder followed by the
// names chosen in it, separated by NUL characters. NULs and blanks at both
// ends are dropped first.
std::vector<std::wstring> FileChoicePaths(const std::wstring& chosen);

// The parameter text of the run for the selected rows: each path with "**"
// expanded, in double quotes, separated by one blank.
std::wstring ContinueText(const std::vector<std::wstring>& selectedRowPaths, const std::wstring& programDrive);

//// Refill ////

enum class RowIcon {
    None,      // missing: no icon
    Conflict,  // a file that exists plain and encrypted
    Shell,     // the shell's icon of the expanded path
};

struct Row {
    std::wstring path;  // as stored, "**" kept
    RowText text;
    RowIcon icon = RowIcon::None;
    std::wstring iconPath;  // the expanded path, for the shell icon
};

struct Refill {
    std::vector<Row> rows;
    bool conflict = false;  // at least one row is a name conflict
};

// The rows of the list in the order of the favourites. exists answers for
// an expanded path: a drive root, or a file or folder that exists.
Refill BuildRows(const C_MVT_INI_FAV& favorites, const std::wstring& programDrive,
                 const std::function<bool(const std::wstring&)>& exists);

// What normal mode shows below the list: Select All and Continue only when
// there is something to start and no conflict blocks it, the conflict
// icon and text only when there is one.
struct NormalButtons {
    bool selectAll = false;
    bool continueButton = false;
    bool conflictShown = false;
};
NormalButtons NormalModeButtons(const Refill& refill);

//// Size ////

// Client size of the window in dialog units, within the limits of the
// settings (284 to 1,024 by 120 to 768).
struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
constexpr Size kMinSize{284, 120};
constexpr Size kMaxSize{1024, 768};
Size ClampSize(Size s);

// The layout base from the client size: the controls are placed from it.
struct LayoutBase {
    std::int32_t cw = 0;
    std::int32_t ch = 0;
};
constexpr LayoutBase LayoutBaseOf(Size client) { return {client.width - 5, client.height - 24}; }

}  // namespace fav
