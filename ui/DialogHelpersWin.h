// Dialog and shell helpers that the dialogs and runs share. Win32 only;
// the portable rules behind them are in DialogHelpers.h. All run on the
// thread that owns the dialogs.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Listing.h"
#include "platform/Outcome.h"
#include "settings/DialogHelpers.h"

class cHtmlHelp;

int GetListColumnWidth(HWND list, int column);
LRESULT SetListColumnWidth(HWND list, int column, int width);
// Sizes a list view's column to the wider of its contents and its title.
void FitListColumn(HWND list, int column);
std::wstring TimestampText();  // local time, yyyymmdd_hhmmss
HFONT CreateBoldFont(HFONT font);  // the caller deletes it
int FitControlToText(HWND dialog, int controlId, bool dialogUnits);

// ShellExecuteEx without waiting: Done, or Failed with the system's error
// and the file. Verb, file and folder longer than 259 characters fail with
// ERROR_FILENAME_EXCED_RANGE instead of being cut, and the parameters are
// passed whole. The shell may have shown a box of its own for a failure.
platform::Outcome ShellExecuteVerb(HWND owner, const std::wstring& verb, const std::wstring& file,
                                   const std::wstring& parameters, const std::wstring& folder, int showCommand);

// Starts another program of the suite without waiting for it, the
// parameters whole: Done, or Failed with the system's error and the file.
// A failure is the caller's to report, once: the shell shows no box of its
// own. The start is through when it returns, so the caller may end at once.
platform::Outcome StartSuiteProgram(const std::wstring& file, const std::wstring& parameters,
                                    const std::wstring& folder);

// The shell's recycle-bin functions; tests put their own in place.
struct RecycleBinSeam {
    std::function<HRESULT(const wchar_t* root, SHQUERYRBINFO* info)> query;
    std::function<HRESULT(HWND owner, const wchar_t* root, DWORD flags)> empty;
};
// Empties the bin of the drive without confirmation or sound, and only when
// it holds something. nullptr: the shell's own functions.
void EmptyRecycleBin(HWND owner, const std::wstring& root, const RecycleBinSeam* seam = nullptr);

BOOL AnimateWindowDynamic(HWND window, DWORD milliseconds, DWORD flags);
void CenterWindow(HWND window);
// Loads the icon at the size its slot, the SS_ICON control's rectangle as
// the template made it, has at the session's DPI (48 pixels at 144 DPI,
// not 32) and centres it there. The caller destroys the icon after the
// window. PlaceSlotIcon centres the control's icon in another slot (in
// the dialog's client pixels), when a layout moves it.
HICON SetSlotIcon(HWND dialog, int controlId, HINSTANCE module, int iconId);
void PlaceSlotIcon(HWND dialog, int controlId, const RECT& slot);
// The system's small-icon size (16 pixels at 96 DPI, 24 at 144): the
// size of the pictures in lists and beside a status line.
int SmallIconSize();
// The program's own icon resource on the window's caption and task button,
// at the sizes the system asks for.
void SetWindowIcons(HWND window, int iconId);
// The running program's file, full and canonical; empty when Windows cannot say.
std::wstring RunningProgramPath();
HWND VisibleWindowOrZero(HWND window);
// Adds folder\name of every *.exe file in the folder (not folders); pending
// messages are handled after each. Done (nothing added when nothing
// matched, or when the folder cannot be listed at all); Failed with the
// system error and the folder when the listing stops part-way, and then
// nothing of it is added. stop: the tests' stop, see platform/Listing.h.
platform::Outcome ListExeFiles(const std::wstring& folder, std::vector<std::wstring>& list,
                               const platform::ListingStop* stop = nullptr);
void ChangeToDrive(const std::wstring& path);

// The drive type query and the shell's format dialog; tests put their own
// in place so that nothing is ever formatted.
struct FormatDriveSeam {
    std::function<UINT(const std::wstring& root)> driveType;
    std::function<DWORD(HWND owner, UINT drive, UINT formatId, UINT options)> formatDialog;
};
// The shell's format dialog for the drive: Done once it formatted, Cancelled
// when the user closed it unformatted, Refused (with the root) for a drive
// of a type that is not offered, Failed (with the root) when it could not
// format or there is no format dialog.
platform::Outcome FormatDrive(HWND owner, int letter, int option, bool quick, const FormatDriveSeam* seam = nullptr);

struct BrowseFolderRequest {
    RefusedFolders refused;
    HICON smallIcon = nullptr, largeIcon = nullptr;
};
// True with the chosen folder; false on cancel.
bool BrowseForFolder(HWND owner, const std::wstring& startFolder, const std::wstring& title,
                     const BrowseFolderRequest& request, std::wstring& chosen);

// The three things every window does to its own controls by id.
namespace ctl {
inline void Show(HWND dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
inline void Enable(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE); }
inline void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
}  // namespace ctl

// The system's open-file dialog with several files allowed. filter holds
// pairs of NUL-ended texts (a description, its patterns) and ends with one
// more NUL.
struct OpenFilesRequest {
    std::wstring title, filter;
    DWORD bufferChars = 32768;
    DWORD extraFlags = 0;                       // besides the multi-select explorer dialog's
    const wchar_t* defaultExtension = nullptr;  // none
};
// The dialog and its extended error; tests put their own in place.
struct OpenFilesSeam {
    std::function<BOOL(OPENFILENAMEW& ofn)> open;
    std::function<DWORD()> extendedError;
};
// Done with the text the dialog gives (one path, or a folder and
// NUL-separated names); Cancelled when the user closed it; Failed with the
// dialog's extended error when it could not be shown or went wrong.
// nullptr: the system's dialog.
platform::Result<std::wstring> PickOpenFiles(HWND owner, const OpenFilesRequest& request,
                                             const OpenFilesSeam* seam = nullptr);

// True when a device-change event reports that the program's own drive
// ("E:") was removed. The first form takes the drive of the running program.
bool IsOwnDriveRemoved(WPARAM code, LPARAM data);
bool IsOwnDriveRemoved(WPARAM code, LPARAM data, const std::wstring& ownDrive);

void SetMenuItemMark(HMENU menu, int item);
int CenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
int PathSmallIcon(const std::wstring& path, HIMAGELIST images);

// A help tip: the help popup when help is available and the language is not
// Korean, otherwise (or when the popup cannot be shown) a centred message
// box captioned "Info". The text comes from the caller's text table.
void ShowHelpOrInfo(const cHtmlHelp* help, bool koreanLanguage, HWND owner, const std::wstring& text, int x, int y);
