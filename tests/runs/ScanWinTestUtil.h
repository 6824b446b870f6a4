// Real folder trees, held-open files, links, test drives and a progress
// window for the scan tests under Windows.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/WorkerThread.h"
#include "util/TestFiles.h"

namespace scanwin {

// Long paths go through "\\?\" so that the tree can hold them.
inline std::wstring Extended(const std::wstring& p) { return p.size() >= 240 ? L"\\\\?\\" + p : p; }

inline void MakeDir(const std::wstring& p, DWORD attrs = 0) {
    CreateDirectoryW(Extended(p).c_str(), nullptr);
    if (attrs) SetFileAttributesW(Extended(p).c_str(), attrs | FILE_ATTRIBUTE_DIRECTORY);
}

inline void MakeFile(const std::wstring& p, std::size_t size, DWORD attrs = 0, std::uint8_t fill = 'x') {
    HANDLE h = CreateFileW(Extended(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<std::uint8_t> b(size, fill);
    DWORD n = 0;
    if (size) WriteFile(h, b.data(), static_cast<DWORD>(size), &n, nullptr);
    CloseHandle(h);
    if (attrs) SetFileAttributesW(Extended(p).c_str(), attrs);
}

// Held open without sharing for as long as the object lives.
class HeldOpen {
  public:
    explicit HeldOpen(const std::wstring& p)
        : h_(CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

inline bool IsLinkAttr(const std::wstring& p) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(p.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The host's name of a path under Wine; empty elsewhere.
inline std::string HostPath(const std::wstring& p) {
    using UnixName = char* (*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* u = unixName(p.c_str());
    if (!u) return {};
    std::string out = u;
    HeapFree(GetProcessHeap(), 0, u);
    return out;
}

// Runs a host program under Wine and polls, with a deadline, until done()
// holds: Wine does not wait for a host program through its handle.
inline bool HostCommand(const wchar_t* program, const std::string& args, const std::function<bool()>& done) {
    std::string cmd = "x " + args;
    std::wstring wcmd(cmd.begin(), cmd.end());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program, wcmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (const ULONGLONG end = GetTickCount64() + 5000; GetTickCount64() < end; Sleep(10))
        if (done()) return true;
    return false;
}

// A link to a sibling folder. Windows makes it itself; Wine 8 cannot, but
// shows a host symbolic link as a reparse point, so under Wine the host's ln
// makes it (relative: Wine cannot read the attributes of an absolute one).
inline bool MakeSiblingLink(const std::wstring& folder, const std::wstring& link, const std::wstring& target) {
    const std::wstring l = folder + L"\\" + link, t = folder + L"\\" + target;
    if (CreateSymbolicLinkW(l.c_str(), t.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && IsLinkAttr(l)) return true;
    const std::string u = HostPath(l);
    if (u.empty()) return false;
    return HostCommand(L"Z:\\bin\\ln", "-s \"" + std::string(target.begin(), target.end()) + "\" \"" + u + "\"",
                       [&] { return IsLinkAttr(l); });
}

// Removes a link, not what it points to.
inline void RemoveLink(const std::wstring& p) {
    if (RemoveDirectoryW(p.c_str()) || !IsLinkAttr(p)) return;
    const std::string u = HostPath(p);
    if (!u.empty()) HostCommand(L"Z:\\bin\\rm", "-f \"" + u + "\"", [&] { return !IsLinkAttr(p); });
}

// A temporary folder whose tree may hold read-only, system and hidden
// entries and links: those are cleared first, so that the removal goes through.
class TempTree {
  public:
    ~TempTree() { Unprotect(dir_.path); }
    const std::wstring& Root() const { return dir_.path; }  // no trailing "\"
    std::wstring operator/(const std::wstring& rel) const { return dir_ / rel; }

  private:
    static void Unprotect(const std::wstring& folder) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring p = folder + L"\\" + name;
            SetFileAttributesW(p.c_str(), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                                          : FILE_ATTRIBUTE_NORMAL);
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                Unprotect(p);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) RemoveLink(p);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    testutil::TempDir dir_{L"mvtscan"};
};

// Runs work on a worker while this thread handles its window messages, as
// the launchers do.
inline void RunAndPump(const std::function<void()>& work) {
    const platform::WorkerOutcome out = platform::RunWorkerAndPump(work);
    if (!out.Finished()) ADD_FAILURE() << "the worker did not run to its end";
}

// A hidden window with child controls that record every text set into them;
// onText may react (set a cancel word) on this, the GUI, thread.
class ProgressWindow {
  public:
    std::map<int, std::vector<std::wstring>> texts;
    std::function<void(int, const std::wstring&)> onText;

    explicit ProgressWindow(std::initializer_list<int> controls) {
        static const ATOM parentClass = Register(L"MvtScanProbeDlg", DefWindowProcW);
        static const ATOM childClass = Register(L"MvtScanProbeCtl", ControlProc);
        (void)parentClass;
        (void)childClass;
        hwnd_ = CreateWindowExW(0, L"MvtScanProbeDlg", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        for (int id : controls) {
            HWND c = CreateWindowExW(0, L"MvtScanProbeCtl", L"", WS_CHILD, 0, 0, 1, 1, hwnd_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
            SetWindowLongPtrW(c, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    }
    ~ProgressWindow() { DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }

  private:
    static ATOM Register(const wchar_t* name, WNDPROC proc) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        return RegisterClassW(&wc);
    }
    static LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_SETTEXT) {
            auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            if (self) {
                const int id = GetDlgCtrlID(h);
                const std::wstring text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
                self->texts[id].push_back(text);
                if (self->onText) self->onText(id, text);
            }
        }
        return DefWindowProcW(h, msg, wp, lp);
    }
    HWND hwnd_ = nullptr;
};

// A test drive of the given type, or empty when the run has not mapped it.
inline bool DriveIs(const wchar_t* root, UINT type) { return GetDriveTypeW(root) == type; }

}  // namespace scanwin
