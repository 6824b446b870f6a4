/*
 * Fills the Win32 side of the main program's state. It provides a pause that keeps pumping
 * messages, the fixed font sized from the screen's vertical dpi, program icons from the module,
 * outcome icons copied from stock system icons, the tray record, and the folder paths handed to
 * BuildMainPaths. CreateFixedFont and LoadMainIcons fill MainResources, and FillTrayIconData and
 * OutcomeIconHandle then read it, so they must run first. ReleaseMainResources empties it again.
 * FillMainPaths puts the program file into its on-disk spelling before the paths are built.
 */
#include "app/MainStateWin.h"

#include <algorithm>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "settings/WindowsInfo.h"
#include "resources/version/Version.h"

void PauseWithMessages(int ms) {
    if (ms <= 0) return;
    // The end tick is fixed once and each wait is capped at the time left. For example, ms = 250
    // at tick 1000 gives an end of 1250; at 1100 the wait lasts at most 150 ms, or less if input
    // arrives.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    for (;;) {
        // A false return from the pump ends the pause at once; the header ties this to a WM_QUIT
        // left queued for the outer loop.
        if (!platform::PumpWaitingMessages()) return;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

LOGFONTW InitFixedFont() {
    LOGFONTW lf{};
    {
        const platform::ScopedWindowDC screen(nullptr);
        // If no screen DC can be had, 96 dpi is passed instead, so a font is still described.
        lf.lfHeight = FixedFontHeight(screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96);
    }
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = 0;
    lstrcpynW(lf.lfFaceName, L"Courier New", LF_FACESIZE);
    return lf;
}

platform::Outcome CreateFixedFont(MainResources& r) {
    // The font is created only once; a later call with the font present just reports Done.
    if (!r.FixedFont) {
        const LOGFONTW lf = InitFixedFont();
        r.FixedFont.reset(CreateFontIndirectW(&lf));
    }
    return r.FixedFont ? platform::Outcome::Done() : platform::Outcome::Failed();
}

namespace {

HICON LoadProgramIcon(HINSTANCE module, int id, int size, UINT flags = 0) {
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, flags));
}

// A stock icon in the wanted size, owned by the caller.
HICON StockIcon(LPCWSTR id, int size) {
    // An LR_SHARED icon belongs to the system and must not be destroyed, so the caller gets an
    // owned copy at the wanted size instead.
    const HICON shared = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    if (!shared) return nullptr;
    return static_cast<HICON>(CopyImage(shared, IMAGE_ICON, size, size, 0));
}

}  // namespace

void LoadMainIcons(MainResources& r, HINSTANCE module) {
    r.ProgramIcon32.reset(LoadProgramIcon(module, 500, 32));
    // Loaded shared, so it is kept as a plain handle and ReleaseMainResources only nulls it.
    r.ProgramIcon16 = LoadProgramIcon(module, 500, 16, LR_SHARED);
    r.ProgressIcon16.reset(LoadProgramIcon(module, 906, 16));
    r.WarningIcon16.reset(StockIcon(IDI_WARNING, 16));
    r.WarningIcon32.reset(StockIcon(IDI_WARNING, 32));
    r.FatalIcon16.reset(StockIcon(IDI_ERROR, 16));
    r.FatalIcon32.reset(StockIcon(IDI_ERROR, 32));
    r.InfoIcon16.reset(StockIcon(IDI_INFORMATION, 16));
    r.InfoIcon32.reset(StockIcon(IDI_INFORMATION, 32));
    r.RefusedIcon16.reset(StockIcon(IDI_SHIELD, 16));
    // If the shield cannot be loaded, the refused icon falls back to the stock application icon.
    if (!r.RefusedIcon16) r.RefusedIcon16.reset(StockIcon(IDI_APPLICATION, 16));
}

HICON OutcomeIconHandle(const MainResources& r, OutcomeIcon outcome, bool large) {
    switch (outcome) {
        case OutcomeIcon::Fatal: return (large ? r.FatalIcon32 : r.FatalIcon16).get();
        case OutcomeIcon::Warning: return (large ? r.WarningIcon32 : r.WarningIcon16).get();
        case OutcomeIcon::AlreadyOrForeign: return (large ? r.InfoIcon32 : r.InfoIcon16).get();
        // Only a small refused icon exists, so the large flag is ignored here.
        case OutcomeIcon::Refused: return r.RefusedIcon16.get();
        case OutcomeIcon::None: break;
    }
    return nullptr;
}

void ReleaseMainResources(MainResources& r) {
    r.FixedFont.reset();
    // ProgramIcon16 is missing from this list on purpose: it is shared and must not be destroyed.
    for (platform::UniqueIcon* icon : {&r.ProgramIcon32, &r.ProgressIcon16, &r.MainPicture32, &r.WarningIcon16,
                                       &r.WarningIcon32, &r.FatalIcon16, &r.FatalIcon32, &r.InfoIcon16, &r.InfoIcon32,
                                       &r.RefusedIcon16})
        icon->reset();
    r.ProgramIcon16 = nullptr;
}

void FillTrayIconData(MainResources& r, HWND mainWindow, HINSTANCE module, const std::wstring& tip) {
    NOTIFYICONDATAW& d = r.TrayIconData;
    // The record is cleared on every fill, so no field from an earlier fill survives.
    d = NOTIFYICONDATAW{};
    d.cbSize = sizeof(d);
    d.hWnd = mainWindow;
    d.uID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(module));
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kTrayCallbackMessage;
    d.hIcon = r.ProgramIcon16;
    // The count includes the terminator. A 200-character tip gives min(200,127)+1 = 128, so 127
    // characters plus the null are copied. An empty tip copies just the null.
    lstrcpynW(d.szTip, tip.c_str(), static_cast<int>(std::min<std::size_t>(tip.size(), 127) + 1));
}

namespace {

std::wstring ModuleFileName(HMODULE module) {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
        // A failure yields an empty name.
        if (n == 0) return {};
        if (n < buf.size()) return std::wstring(buf.data(), n);
        // When the name is cut, the return value equals the buffer size, so the buffer grows 260,
        // 520, 1040, and so on, until the name fits.
        buf.resize(buf.size() * 2);  // cut: ask again with more room
    }
}

// The program file under the one name the disk gives it: full, 8.3 names
// long, and each part in its case on disk. Started by another spelling, the
// program would otherwise take its own folder for some other one. A part
// that cannot be found keeps its spelling.
std::wstring CanonicalProgramFile(const std::wstring& file) {
    std::wstring p = file;
    if (const DWORD need = GetFullPathNameW(file.c_str(), 0, nullptr, nullptr)) {
        std::wstring full(need, L'\0');
        const DWORD got = GetFullPathNameW(file.c_str(), need, full.data(), nullptr);
        // got < need means the whole path fit. A failure or a cut result leaves the earlier
        // spelling in place.
        if (got > 0 && got < need) p = full.substr(0, got);
    }
    if (const DWORD need = GetLongPathNameW(p.c_str(), nullptr, 0)) {
        std::wstring longer(need, L'\0');
        const DWORD got = GetLongPathNameW(p.c_str(), longer.data(), need);
        if (got > 0 && got < need) p = longer.substr(0, got);
    }
    const std::wstring root = VolumeRootOf(p);
    // Without a known root the walk has nowhere to start. With "*" or "?" present, FindFirstFileW
    // would match a pattern rather than the one file, so the path is returned as it stands.
    if (root.empty() || p.find_first_of(L"*?") != std::wstring::npos) return p;
    std::wstring out = root;
    // For example, with root "c:\" and "c:\tools\app.exe", the lookup of "c:\tools" puts "Tools"
    // into its disk case. An empty part from a doubled backslash is kept as it is.
    for (std::size_t from = root.size(); from < p.size();) {
        const std::size_t end = std::min(p.find(L'\\', from), p.size());
        std::wstring part = p.substr(from, end - from);
        WIN32_FIND_DATAW fd;
        if (!part.empty()) {
            const platform::UniqueFindHandle f(FindFirstFileW((out + part).c_str(), &fd));
            if (f) part = fd.cFileName;
        }
        out += part;
        if (end < p.size()) out += L'\\';
        // For the last part end equals p.size(), so from passes the size and the loop stops.
        from = end + 1;
    }
    return out;
}

}  // namespace

void FillMainPaths(MainState& s, HMODULE module, const std::wstring& programFile) {
    const C_WINDOWS_INFO windows;
    PathSources src;
    // An empty programFile means the module's own file.
    src.programFile = CanonicalProgramFile(programFile.empty() ? ModuleFileName(module) : programFile);
    src.windowsFolder = windows.WindowsFolder();
    src.desktopFolder = windows.ShellFolder(0x0000);       // CSIDL_DESKTOP
    src.sendToFolder = windows.ShellFolder(0x0009);        // CSIDL_SENDTO
    src.programFilesFolder = windows.ShellFolder(0x0026);  // CSIDL_PROGRAM_FILES
    src.programFilesX86Folder = windows.ShellFolder(0x002A);  // CSIDL_PROGRAM_FILESX86
    src.appDataFolder = windows.ShellFolder(0x001A);       // CSIDL_APPDATA
    s.Paths = BuildMainPaths(src);
    s.IsVersion51OrLater = windows.IsVersion51OrLater() != 0;
}

void ReportInstanceFailure(DWORD win32Error) {
    MessageBoxW(nullptr, InstanceFailureMessage(win32Error).c_str(), suite::kProduct, MB_OK | MB_ICONERROR);
}
