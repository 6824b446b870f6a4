/*
 * Win32 helpers for the suite's dialogs. They place windows over an owner or the screen, size list
 * columns, labels and icon slots to what they show, and wrap shell calls: verbs, program start,
 * recycle bin, drive format, folder browse and open-file pick. Shell entry points and the common
 * dialog can be swapped through seam arguments; with no seam they are resolved from the system at
 * run time. CenteredMessageBox fills the thread_local t_centring slot and installs a CBT hook,
 * which CentringHookProc reads, uses once and clears. Results go back as platform::Outcome, and a
 * cancel is kept apart from a failure.
 */
#include "ui/DialogHelpersWin.h"

#include <dbt.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "platform/ComScopeWin.h"
#include "platform/MessagePump.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/ListingWin.h"
#include "platform/UniqueHandleWin.h"
#include "ui/HtmlHelp.h"
#include "settings/WindowsInfo.h"

namespace {

constexpr std::size_t kShellFieldMax = 259;

// If GetWindowRect fails, r stays zeroed, so the result is an empty box at the origin.
ScreenRect RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// Primary-screen size in pixels, passed to every placement helper below.
int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void MoveOnly(HWND w, ScreenPoint p) {
    // Keeps size and z-order and does not activate, so it can run while the hook is handling an
    // activation.
    SetWindowPos(w, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where a window goes over its owner; a minimised owner has no useful
// rectangle, so the window goes to the middle of the screen instead.
ScreenPoint PlaceOverOwner(HWND owner, HWND w, bool atOwnersLeftEdge) {
    const ScreenRect box = RectOf(w);
    if (IsIconic(owner))
        return CenterOnScreenPos(box.Width(), box.Height(), 0, ScreenWidth(), ScreenHeight());
    const ScreenRect o = RectOf(owner);
    // The folder browser asks for the owner's left edge; the centred message box asks for the
    // middle of the owner.
    return atOwnersLeftEdge ? BrowseDialogPos(o, box.Width(), box.Height(), ScreenWidth(), ScreenHeight())
                            : CenterBoxOnOwnerPos(o, box.Width(), box.Height(), ScreenWidth(), ScreenHeight());
}

//// Centring hook ////

struct CentringSlot {
    HWND owner = nullptr;
    HHOOK hook = nullptr;
};
// Per thread because the CBT hook below is installed for the calling thread only, so each thread's
// message box has its own slot.
thread_local CentringSlot t_centring;

void RemoveCentringHook() {
    if (t_centring.hook) UnhookWindowsHookEx(t_centring.hook);
    // Clears the owner too; calling it again with nothing set only resets the slot.
    t_centring = {};
}

LRESULT CALLBACK CentringHookProc(int code, WPARAM wp, LPARAM lp) {
    HHOOK hook = t_centring.hook;
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wp);
        wchar_t cls[16] = {};
        // A class name longer than the buffer comes back cut short and cannot equal "#32770".
        GetClassNameW(box, cls, 16);
        // "#32770" is the dialog class a message box uses. The first such window activated on this
        // thread is moved and the hook is removed, so later dialogs open where they would.
        if (wcscmp(cls, L"#32770") == 0) {
            // If the owner was destroyed while the box was opening, the box is only unhooked, not
            // moved.
            if (t_centring.owner && IsWindow(t_centring.owner))
                MoveOnly(box, PlaceOverOwner(t_centring.owner, box, false));
            RemoveCentringHook();
            // Zero lets the activation go ahead.
            return 0;
        }
    }
    return CallNextHookEx(hook, code, wp, lp);
}

//// Folder dialog ////

struct BrowseContext {
    HWND owner;
    // Borrowed from BrowseForFolder's arguments, which outlive the modal dialog that reads them.
    const std::wstring* start;
    const BrowseFolderRequest* request;
};

// Some shells validate the selection after the callback has run and turn
// OK back on; a zero-time timer greys it out again once they are done.
constexpr UINT_PTR kRefuseAgainTimer = 0x4D56;

void CALLBACK RefuseAgain(HWND dlg, UINT, UINT_PTR id, DWORD) {
    // Kills itself first, so each refused selection greys OK out once more and no more.
    KillTimer(dlg, id);
    SendMessageW(dlg, BFFM_ENABLEOK, 0, FALSE);
}

int CALLBACK BrowseCallback(HWND dlg, UINT msg, LPARAM lp, LPARAM data) {
    // data is the BrowseContext that BrowseForFolder put in bi.lParam.
    const auto* ctx = reinterpret_cast<const BrowseContext*>(data);
    if (msg == BFFM_INITIALIZED) {
        if (ctx->request->smallIcon)
            SendMessageW(dlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ctx->request->smallIcon));
        if (ctx->request->largeIcon)
            SendMessageW(dlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ctx->request->largeIcon));
        // An empty start folder leaves the shell's own initial selection.
        if (!ctx->start->empty())
            SendMessageW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(ctx->start->c_str()));
        if (ctx->owner) MoveOnly(dlg, PlaceOverOwner(ctx->owner, dlg, true));
    } else if (msg == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        // Items with no file-system path give an empty path. The status line then goes blank, and
        // the attributes stay INVALID, so isFolder and system are both false.
        if (!SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lp), path)) path[0] = 0;
        SendMessageW(dlg, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
        const DWORD attr = path[0] ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
        const bool isFolder = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
        const bool system = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_SYSTEM);
        if (IsBrowseSelectionRefused(path, isFolder, system, ctx->request->refused)) {
            SendMessageW(dlg, BFFM_ENABLEOK, 0, FALSE);
            // The same timer id is reused, so quick changes of selection replace the pending timer
            // instead of stacking timers.
            SetTimer(dlg, kRefuseAgainTimer, 0, RefuseAgain);
        } else {
            // An accepted selection cancels a pending re-grey, so the OK button the shell enables
            // stays on.
            KillTimer(dlg, kRefuseAgainTimer);
        }
    }
    return 0;
}

// The suite's only test for Wine; nothing else may ask. It exists because
// no one call serves both systems: verbs that only a context-menu handler
// provides need SEE_MASK_INVOKEIDLIST on Windows, and Wine's shell never
// returns from ShellExecuteEx with that mask. Under Wine the plain path runs
// the same registered verbs. Use it only where, as here, no code path works
// on both.
bool ContextMenuExecutionHangs() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // GetModuleHandleW only looks for a module that is already loaded; the test is whether that
    // module exports the named function.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

int GetListColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

LRESULT SetListColumnWidth(HWND list, int column, int width) {
    // Only the low word is sent, so the special negative widths such as LVSCW_AUTOSIZE (-1) travel
    // as 0xFFFF.
    return SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width & 0xFFFF, 0));
}

// Sized to its contents alone, a column of short entries cuts its title
// to "...". The header draws the title within a margin of three edges on
// either side.
void FitListColumn(HWND list, int column) {
    // Auto-size first, so the width read back is the pixel width the entries need.
    SetListColumnWidth(list, column, LVSCW_AUTOSIZE);
    int width = GetListColumnWidth(list, column);
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    wchar_t title[256] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = title;
    col.cchTextMax = 256;
    // With no header, or a title that cannot be read, the column keeps its content width.
    if (header && SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col))) {
        const platform::ScopedWindowDC dc(header);
        SIZE extent{};
        if (dc) {
            const HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
            if (GetTextExtentPoint32W(dc.get(), title, static_cast<int>(wcslen(title)), &extent))
                width = std::max(width, static_cast<int>(extent.cx) + 2 * 3 * GetSystemMetrics(SM_CXEDGE));
            SelectObject(dc.get(), old);
        }
    }
    SetListColumnWidth(list, column, width);
}

std::wstring TimestampText() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    // Local wall-clock time, to the second.
    return FormatTimestamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Copies every attribute of the given font but the weight. The caller owns the returned font; the
// result is nullptr when the font is null or unreadable.
HFONT CreateBoldFont(HFONT font) {
    LOGFONTW lf = {};
    if (!font || GetObjectW(font, sizeof(lf), &lf) == 0) return nullptr;
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
}

// What a label shows of its text: without SS_NOPREFIX "&&" shows as "&"
// and "&x" as an underlined x.
static std::wstring ShownLabelText(HWND control, const std::wstring& text) {
    wchar_t cls[16] = {};
    GetClassNameW(control, cls, 16);
    // Only Static controls without SS_NOPREFIX get prefix handling; buttons and other classes
    // return the text unchanged.
    if (lstrcmpiW(cls, L"Static") != 0 || (GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX) != 0) return text;
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An '&' drops out and the next character stays as it is; a trailing '&' is kept. For
        // example, "Save && E&xit" becomes "Save & Exit".
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// Returns the new width, in pixels or in dialog units as asked, or 0 when the control is missing
// or the dialog's base units are unusable.
int FitControlToText(HWND dialog, int controlId, bool dialogUnits) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) return 0;
    const int len = GetWindowTextLengthW(control);
    // One extra character for the terminator GetWindowTextW writes; the resize to the count copied
    // drops it again.
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), len + 1)));
    text = ShownLabelText(control, text);
    SIZE extent{};
    // Without a DC the extent stays 0 × 0, and the control is sized to 1 × 1.
    if (const platform::ScopedWindowDC dc(control); dc) {
        HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc.get(), old);
    }
    int w = extent.cx + 1, h = extent.cy + 1;
    if (!dialogUnits) {
        SetWindowPos(control, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return w;
    }
    // Pixels to dialog units and back through the dialog's own base units.
    RECT base{0, 0, 4, 8};
    // Mapping a 4 × 8 dialog-unit rectangle gives the dialog's horizontal and vertical base units
    // in pixels.
    MapDialogRect(dialog, &base);
    if (base.right <= 0 || base.bottom <= 0) return 0;
    // Example: with base units 7 × 14 and a 100 × 14 px extent, the width is MulDiv(100, 4, 7) + 1
    // = 58 DLU and the height is MulDiv(14, 8, 14) + 1 = 9 DLU.
    const int wDlu = MulDiv(extent.cx, 4, base.right) + 1, hDlu = MulDiv(extent.cy, 8, base.bottom) + 1;
    RECT size{0, 0, wDlu, hDlu};
    // Mapped back to pixels, the control ends up a whole number of dialog units in size, as a
    // dialog-unit layout would give.
    MapDialogRect(dialog, &size);
    SetWindowPos(control, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return wDlu;
}

platform::Outcome ShellExecuteVerb(HWND owner, const std::wstring& verb, const std::wstring& file,
                                   const std::wstring& parameters, const std::wstring& folder, int showCommand) {
    // A verb, file or folder longer than 259 characters is refused before the shell is called.
    if (verb.size() > kShellFieldMax || file.size() > kShellFieldMax || folder.size() > kShellFieldMax)
        return platform::Outcome::Failed(0, platform::SystemError(ERROR_FILENAME_EXCED_RANGE), file);
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_UNICODE | (ContextMenuExecutionHangs() ? 0 : SEE_MASK_INVOKEIDLIST);
    sei.hwnd = owner;
    // Empty strings go as null, so the shell falls back to its own defaults, such as the default
    // verb.
    sei.lpVerb = verb.empty() ? nullptr : verb.c_str();
    sei.lpFile = file.empty() ? nullptr : file.c_str();
    sei.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    sei.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    sei.nShow = showCommand;
    if (!ShellExecuteExW(&sei)) return platform::Outcome::Failed(0, platform::SystemError(GetLastError()), file);
    return platform::Outcome::Done();
}

platform::Outcome StartSuiteProgram(const std::wstring& file, const std::wstring& parameters,
                                    const std::wstring& folder) {
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    // NOCLOSEPROCESS makes the shell hand back a process handle, and FLAG_NO_UI keeps failures out
    // of shell dialogs, so they reach the caller only as an Outcome.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_UNICODE | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    sei.lpFile = file.c_str();
    sei.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    sei.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    sei.nShow = SW_SHOW;
    const bool started = ShellExecuteExW(&sei) != FALSE;
    // The error is read at once, before the handle wrapper or any other call can change it.
    const DWORD error = started ? 0 : GetLastError();
    const platform::UniqueHandle process(sei.hProcess);  // not waited for
    if (!started) return platform::Outcome::Failed(0, platform::SystemError(error), file);
    return platform::Outcome::Done();
}

void EmptyRecycleBin(HWND owner, const std::wstring& root, const RecycleBinSeam* seam) {
    // The library stays loaded until the function returns, because the resolved function pointers
    // point into it.
    SystemLibrary shell(L"shell32.dll");
    // The shell-backed seam lives on this frame, and seam points at it only for the calls below.
    RecycleBinSeam shellSeam;
    if (!seam) {
        auto query = shell.Find<HRESULT(WINAPI*)(LPCWSTR, LPSHQUERYRBINFO)>("SHQueryRecycleBinW");
        auto empty = shell.Find<HRESULT(WINAPI*)(HWND, LPCWSTR, DWORD)>("SHEmptyRecycleBinW");
        // If shell32 lacks either export, the call does nothing.
        if (!query || !empty) return;
        shellSeam.query = query;
        shellSeam.empty = empty;
        seam = &shellSeam;
    }
    // A caller's seam with a missing function also does nothing.
    if (!seam->query || !seam->empty) return;
    SHQUERYRBINFO info = {};
    info.cbSize = sizeof(info);
    // A failed query or an empty bin skips the empty call entirely.
    if (FAILED(seam->query(root.c_str(), &info)) || info.i64NumItems < 1) return;
    seam->empty(owner, root.c_str(), SHERB_NOCONFIRMATION | SHERB_NOSOUND);
}

BOOL AnimateWindowDynamic(HWND window, DWORD milliseconds, DWORD flags) {
    SystemLibrary user(L"user32.dll");
    auto animate = user.Find<BOOL(WINAPI*)(HWND, DWORD, DWORD)>("AnimateWindow");
    // Resolved at run time; when the export is absent, the call reports FALSE, just as a failed
    // animation would.
    return animate ? animate(window, milliseconds, flags) : FALSE;
}

HICON SetSlotIcon(HWND dialog, int controlId, HINSTANCE module, int iconId) {
    const HWND control = GetDlgItem(dialog, controlId);
    if (!control) return nullptr;
    RECT slot{};
    GetWindowRect(control, &slot);
    // The two corners are turned from screen to dialog-client coordinates, which is where
    // SetWindowPos places a child.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&slot), 2);
    const int w = slot.right - slot.left, h = slot.bottom - slot.top;
    // A slot a rounding off a size the icons carry takes that size as drawn,
    // rather than one stretched by a pixel.
    int size = std::min(w, h);
    // Example: a 34 × 33 slot gives 33, which snaps to 32. A 20 × 20 slot stays 20, because 16 and
    // 24 are each 4 away.
    for (int carried : {16, 24, 32, 48, 256})
        if (std::abs(size - carried) <= 2) size = carried;
    // Loaded without LR_SHARED, so the returned handle is the caller's to destroy.
    const HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, 0));
    if (!icon) return nullptr;
    SendMessageW(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    // Centred by the icon's real bitmap size, which can differ from the size asked for.
    PlaceSlotIcon(dialog, controlId, slot);
    return icon;
}

void PlaceSlotIcon(HWND dialog, int controlId, const RECT& slot) {
    const HWND control = GetDlgItem(dialog, controlId);
    const HICON icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    ICONINFO info{};
    // A control with no icon is left where it is.
    if (!icon || !GetIconInfo(icon, &info)) return;
    // GetIconInfo hands out copies of the icon's bitmaps.
    const platform::UniqueGdiObject<HBITMAP> color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    // A monochrome icon has no colour bitmap, so its mask is measured; only the width is used.
    GetObjectW(color ? color.get() : mask.get(), sizeof(bm), &bm);
    const int size = bm.bmWidth;
    // Example: a slot 40 px wide holding a 32 px icon puts the icon 4 px in from the slot's left
    // edge.
    SetWindowPos(control, nullptr, slot.left + (slot.right - slot.left - size) / 2,
                 slot.top + (slot.bottom - slot.top - size) / 2, size, size, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetWindowIcons(HWND window, int iconId) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    HICON big = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    HICON small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                LR_SHARED));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void CenterWindow(HWND window) {
    const bool child = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    // A child is centred on its parent, and a top-level window on its owner.
    HWND parent = child ? GetParent(window) : GetWindow(window, GW_OWNER);
    const ScreenRect w = RectOf(window);
    if (!parent || IsIconic(parent)) {
        // With no parent or owner, or a minimised one, the window goes to the screen centre, and
        // the caption height is passed along.
        MoveOnly(window, CenterOnScreenPos(w.Width(), w.Height(), GetSystemMetrics(SM_CYCAPTION), ScreenWidth(),
                                           ScreenHeight()));
        return;
    }
    ScreenPoint p = CenterOverParentPos(RectOf(parent), w.Width(), w.Height());
    if (child) {
        POINT client{p.x, p.y};
        // A child is positioned in its parent's client coordinates, so the screen point is
        // converted.
        ScreenToClient(parent, &client);
        p = {client.x, client.y};
    }
    MoveOnly(window, p);
}

HWND VisibleWindowOrZero(HWND window) { return window && IsWindowVisible(window) ? window : nullptr; }

platform::Outcome ListExeFiles(const std::wstring& folder, std::vector<std::wstring>& list,
                               const platform::ListingStop* stop) {
    // A backslash is added unless the folder already ends in one; an empty folder yields "\", the
    // root of the current drive.
    const std::wstring base = !folder.empty() && folder.back() == L'\\' ? folder : folder + L"\\";
    const std::wstring pattern = base + L"*.exe";
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle h(FindFirstFileW(pattern.c_str(), &fd));
    // No match and an unreadable folder both end here as Done, with nothing added.
    if (!h) return platform::Outcome::Done();
    // Entries already in the list are kept; only this call's additions can be rolled back.
    const std::size_t before = list.size();
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        // Directories whose names end in ".exe" are skipped.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) list.push_back(base + fd.cFileName);
        platform::Ignore(platform::PumpWaitingMessages());  // a WM_QUIT stays posted for the caller's loop
        ++read;
    } while ((ended = platform::NextListed(h.get(), fd, pattern, read, stop)) == 0);
    if (platform::StoppedPartWay(ended)) {
        // Part of a listing is no listing: whoever asks takes it for all there is.
        list.resize(before);
        return platform::Outcome::Failed(0, platform::SystemError(ended), base);
    }
    return platform::Outcome::Done();
}

void ChangeToDrive(const std::wstring& path) {
    if (path.empty()) return;
    // Only the first character is used, as a drive letter, and the call's result is ignored.
    const std::wstring drive = std::wstring(1, path[0]) + L":";
    SetCurrentDirectoryW(drive.c_str());
}

platform::Outcome FormatDrive(HWND owner, int letter, int option, bool quick, const FormatDriveSeam* seam) {
    const UINT options = FormatDialogOption(option, quick);
    // Letter 0 means the drive type is not checked, and drive A is formatted.
    const bool typeTest = letter != 0;
    // Any value outside 'A'..'Z', lower-case letters included, becomes 'A'.
    if (letter < 'A' || letter > 'Z') letter = 'A';
    const std::wstring root = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
    if (typeTest) {
        const UINT type = seam && seam->driveType ? seam->driveType(root) : GetDriveTypeW(root.c_str());
        if (!FormatDriveTypeAccepted(type)) return platform::Outcome::Refused(0, root);
    }
    // The format call numbers drives from 0, so 'A' is 0 and 'C' is 2.
    const UINT drive = static_cast<UINT>(letter - 'A');
    // Starts as an error, so a missing SHFormatDrive export reports a failure.
    DWORD answer = SHFMT_ERROR;
    if (seam && seam->formatDialog) {
        answer = seam->formatDialog(owner, drive, SHFMT_ID_DEFAULT, options);
    } else {
        SystemLibrary shell(L"shell32.dll");
        auto format = shell.Find<DWORD(WINAPI*)(HWND, UINT, UINT, UINT)>("SHFormatDrive");
        if (format) answer = format(owner, drive, SHFMT_ID_DEFAULT, options);
    }
    // The dialog answers the id of the format it made, or one of its own
    // three values: cancelled, failed, or the drive cannot be formatted.
    switch (answer) {
        case SHFMT_CANCEL: return platform::Outcome::Cancelled();
        case SHFMT_ERROR:
        case SHFMT_NOFORMAT: return platform::Outcome::Failed(0, {}, root);
        default: return platform::Outcome::Done();
    }
}

bool BrowseForFolder(HWND owner, const std::wstring& startFolder, const std::wstring& title,
                     const BrowseFolderRequest& request, std::wstring& chosen) {
    // COM is initialised for as long as the browse dialog runs.
    ComScope com;
    BrowseContext ctx{owner, &startFolder, &request};
    BROWSEINFOW bi = {};
    bi.hwndOwner = owner;
    bi.lpszTitle = title.c_str();
    // Only file-system folders can be returned, and the status line is what BrowseCallback fills
    // in.
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_DONTGOBELOWDOMAIN;
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(&ctx);
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    // A cancel returns false and leaves chosen untouched.
    if (!pidl) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(pidl, path) != FALSE;
    // The item list is freed only after its path has been read.
    CoTaskMemFree(pidl);
    if (ok) chosen = path;
    return ok;
}

platform::Result<std::wstring> PickOpenFiles(HWND owner, const OpenFilesRequest& request,
                                             const OpenFilesSeam* seam) {
    std::vector<wchar_t> buffer(request.bufferChars, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = request.filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = request.bufferChars;
    ofn.lpstrTitle = request.title.c_str();
    ofn.lpstrDefExt = request.defaultExtension;
    // With a multiple selection in the Explorer style, the buffer holds the folder and then each
    // file name, separated by NULs.
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | request.extraFlags;
    const bool chosen = seam && seam->open ? seam->open(ofn) != FALSE : GetOpenFileNameW(&ofn) != FALSE;
    if (!chosen) {
        // The dialog says no more than FALSE for a cancel too: only its
        // extended error tells a failure from it.
        const DWORD error = seam && seam->extendedError ? seam->extendedError() : CommDlgExtendedError();
        if (error == 0) return platform::Outcome::Cancelled();
        return platform::Outcome::Failed(0, platform::SystemError(error));
    }
    // The selection ends with two NULs; everything before them counts.
    std::size_t end = 0;
    while (end + 1 < buffer.size() && !(buffer[end] == L'\0' && buffer[end + 1] == L'\0')) ++end;
    return {platform::Outcome::Done(), std::wstring(buffer.data(), end)};
}

bool IsOwnDriveRemoved(WPARAM code, LPARAM data, const std::wstring& ownDrive) {
    if (code != DBT_DEVICEREMOVECOMPLETE || data == 0) return false;
    DEV_BROADCAST_HDR hdr;
    // Only the header is copied first; the volume structure is read only once the type says it is
    // a volume, since other broadcast types carry different data after the header.
    MoveMemoryBlock(&hdr, reinterpret_cast<const void*>(data), sizeof(hdr));
    if (hdr.dbch_devicetype != DBT_DEVTYP_VOLUME) return false;
    DEV_BROADCAST_VOLUME volume;
    MoveMemoryBlock(&volume, reinterpret_cast<const void*>(data), sizeof(volume));
    return UnitMaskHasDrive(volume.dbcv_unitmask, ownDrive);
}

std::wstring RunningProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A too-small buffer comes back filled to its size, so the loop doubles it: 260, then 520,
        // and so on.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    // If the full path cannot be sized, the module path is returned as it is.
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    // Success means a length below need, which counts the terminator; anything else keeps the
    // module path.
    return got > 0 && got < need ? full.substr(0, got) : path;
}

bool IsOwnDriveRemoved(WPARAM code, LPARAM data) {
    // Checks the drive the running program was started from.
    return IsOwnDriveRemoved(code, data, ProgramDriveOf(RunningProgramPath()));
}

void SetMenuItemMark(HMENU menu, int item) {
    if (item == 0) return;
    // The sign chooses the mark and the magnitude is a 1-based position: -3 makes position 2 the
    // default, 2 right-justifies position 1, and 0 does nothing.
    const UINT pos = static_cast<UINT>(std::abs(item) - 1);
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_STATE | MIIM_FTYPE;
    if (!GetMenuItemInfoW(menu, pos, TRUE, &mi)) return;
    // Marks are only added, never cleared.
    if (item < 0) mi.fState |= MFS_DEFAULT;
    else mi.fType |= MFT_RIGHTJUSTIFY;
    SetMenuItemInfoW(menu, pos, TRUE, &mi);
}

int CenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    // Clears any hook an earlier box on this thread left behind.
    RemoveCentringHook();
    t_centring.owner = owner;
    // If the hook cannot be set, the box simply opens where the system puts it.
    t_centring.hook = SetWindowsHookExW(WH_CBT, CentringHookProc, nullptr, GetCurrentThreadId());
    const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    RemoveCentringHook();  // the box may never have been activated
    return result;
}

int SmallIconSize() {
    const int size = GetSystemMetrics(SM_CXSMICON);
    // Falls back to 16 when the metric is unavailable.
    return size > 0 ? size : 16;
}

int PathSmallIcon(const std::wstring& path, HIMAGELIST images) {
    SHFILEINFOW sfi = {};
    const bool got =
        SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON) != 0;
    const platform::UniqueIcon icon(sfi.hIcon);  // the list keeps a copy
    if (!got || !icon) return 0;
    const int index = ImageList_AddIcon(images, icon.get());
    // 0 means no icon; otherwise the count after the add, which is the new image's index plus one.
    return index < 0 ? 0 : ImageList_GetImageCount(images);
}

void ShowHelpOrInfo(const cHtmlHelp* help, bool koreanLanguage, HWND owner, const std::wstring& text, int x, int y) {
    // IsHelpAvailable loads the help control on first use. With Korean as the language, or no
    // popup shown, the tip falls through to a message box.
    if (help && help->IsHelpAvailable() && !koreanLanguage && help->ShowTextPopup(text, x, y)) return;
    // Without a popup the tip must still reach the user.
    CenteredMessageBox(owner, text, L"Info", MB_ICONINFORMATION);
}
