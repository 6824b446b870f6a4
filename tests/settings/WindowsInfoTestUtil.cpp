/*
 * Win32 helpers for the settings tests: reading a UTF-16 file, finding the program folder, waiting
 * while pumping messages, and finding this process's visible top-level windows. WineDrive maps a
 * folder to a free drive letter by sending a request to Wine's mount manager device, and removes
 * the letter in its destructor. The Unix path comes from wine_get_unix_file_name, looked up in
 * kernel32 at run time. Where that export is absent the path is empty, no letter is defined, and
 * Ok() stays false.
 */
#ifdef _WIN32
#include "WindowsInfoTestUtil.h"

#include <winioctl.h>

#include <cstring>
#include <vector>

#include "platform/File.h"
#include "platform/MessagePump.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"

namespace witest {

std::wstring ReadWide(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t err = 0;
    if (!platform::ReadWholeFile(path, bytes, err)) return {};
    // Whole UTF-16 units only: 7 bytes give 3 characters. A failed read returns an empty string.
    std::wstring s(bytes.size() / sizeof(wchar_t), L'\0');
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * sizeof(wchar_t));
    return s;
}

std::wstring ProgramFolder() {
    wchar_t buf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring folder = FolderOf(buf);
    // Drops the trailing backslash, so callers append "\\name".
    if (!folder.empty()) folder.pop_back();
    return folder;
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is tested before the deadline, so one that is already true returns true
        // even with a zero timeout.
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        (void)platform::PumpWaitingMessages();
        // Sleeps up to 20 ms, or less if input arrives, between polls.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

namespace {
// Points at the caller's strings and lives only for the EnumWindows call.
struct FindState {
    const std::wstring* cls;
    const std::wstring* caption;
    HWND found;
};
}  // namespace

std::wstring WindowText(HWND w) {
    wchar_t buf[512] = {};
    DWORD_PTR got = 0;
    // Aborts if the window hangs and gives up after 2 seconds, returning an empty string instead
    // of blocking.
    if (!SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, &got))
        return {};
    return buf;
}

HWND FindOwnWindow(const std::wstring& className, const std::wstring& caption) {
    FindState st{&className, &caption, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<FindState*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            // Returning TRUE continues the enumeration; the FALSE below stops it at the first
            // match.
            if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
            wchar_t cls[256] = {};
            GetClassNameW(w, cls, 256);
            if (!s->cls->empty() && *s->cls != cls) return TRUE;
            if (!s->caption->empty() && *s->caption != WindowText(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&st));
    return st.found;
}

//// Wine drives ////

namespace {

// The request that Wine's mount manager takes to define or remove a drive
// letter (its own configuration tool sends the same one).
struct UnixDriveRequest {
    // Offsets in this request count from the start of the buffer, where the Unix path follows the
    // request.
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDev;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

bool DefineDrive(wchar_t letter, const std::string& unixPath, unsigned type) {
    // Request followed by the NUL-terminated Unix path.
    std::vector<char> buf(sizeof(UnixDriveRequest) + unixPath.size() + 1, 0);
    UnixDriveRequest req{};
    req.size = static_cast<ULONG>(buf.size());
    req.type = type;
    req.letter = static_cast<WCHAR>(towlower(letter));
    if (!unixPath.empty()) {
        req.mountPointOffset = sizeof(UnixDriveRequest);
        std::memcpy(buf.data() + sizeof(req), unixPath.c_str(), unixPath.size() + 1);
    } else {
        // No path: the request alone is sent. The destructor uses this form with DRIVE_NO_ROOT_DIR
        // to remove the letter.
        req.size = sizeof(req);
    }
    // Copied only now because size may have been changed above.
    std::memcpy(buf.data(), &req, sizeof(req));
    const platform::UniqueHandle mgr(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                 nullptr));
    if (!mgr) return false;
    DWORD ret = 0;
    return DeviceIoControl(mgr.get(), kDefineUnixDrive, buf.data(), req.size, nullptr, 0, &ret, nullptr) != FALSE;
}

std::string UnixPathOf(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* p = toUnix(path.c_str());
    if (!p) return {};
    std::string s = p;
    // Freed on the process heap once it has been copied.
    HeapFree(GetProcessHeap(), 0, p);
    return s;
}

}  // namespace

WineDrive::WineDrive(const std::wstring& folder, unsigned driveType) {
    const std::string unixPath = UnixPathOf(folder);
    if (unixPath.empty()) return;
    // Bit n is set when drive 'A'+n is in use.
    const DWORD used = GetLogicalDrives();
    // From the top, away from the letters that prefixes normally use.
    for (wchar_t c = L'Y'; c >= L'M'; --c) {
        const std::wstring root = std::wstring(1, c) + L":\\";
        // Skips letters that are in the mask or still have a root, e.g. 'Y' is bit 24.
        if ((used >> (c - L'A')) & 1u || GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR) continue;
        // Only the first free letter is tried; if the define fails, letter_ stays 0.
        if (DefineDrive(c, unixPath, driveType)) letter_ = c;
        return;
    }
}

WineDrive::~WineDrive() {
    // Removes the letter only if the constructor defined it.
    if (letter_) DefineDrive(letter_, {}, DRIVE_NO_ROOT_DIR);
}

}  // namespace witest
#endif
