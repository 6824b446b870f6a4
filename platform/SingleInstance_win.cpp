/*
 * Detects a running instance and hands a second start's request over to it. A start creates its
 * program's named mutex; if the mutex already exists, it searches top-level windows for the one
 * that MarkInstanceWindow marked, by user data and by the hidden label holding the mutex name.
 * Every message to another process goes through SendBounded, so a hung or vanished window cannot
 * stall the caller. The sender checks the target's state boxes, writes CTL_HANDOVER_TEXT and then
 * sends MSG_HANDOVER; the receiver reads the label back with ReadHandOverText.
 */
#include "platform/SingleInstanceWin.h"

#include <vector>

namespace instance {

namespace {

// A second instance must not hang behind a first one that stopped
// answering; a window that is gone or hung simply gets nothing.
constexpr UINT kSendTimeoutMs = 5000;

bool SendBounded(HWND w, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR& result) {
    // Zeroed first, so a failed or timed-out send leaves 0 rather than a stale value.
    result = 0;
    return SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &result) != 0;
}

// The text of a window of any process, at most maxChars characters.
std::wstring ReadText(HWND w, std::size_t maxChars) {
    if (!w) return {};
    // One slot more than maxChars for the terminator that WM_GETTEXT writes within the buffer size
    // it is given.
    std::vector<wchar_t> buf(maxChars + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendBounded(w, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), got)) return {};
    // Clamped so that a reply claiming more characters than asked never yields a string longer
    // than maxChars.
    if (got > maxChars) got = maxChars;
    return std::wstring(buf.data(), got);
}

bool HasMarker(HWND w, std::uint32_t marker) {
    return GetWindowLongPtrW(w, GWLP_USERDATA) == static_cast<LONG_PTR>(marker);
}

// The top-level windows are listed first and read afterwards: walking the
// Z order window by window ends early, or skips the instance, whenever a
// window of any program is moved or closed during the walk.
HWND FindMarkedWindow(const std::wstring& mutexName, std::uint32_t marker, int controlId) {
    // Cut to kMaxNameLength, the same way MarkInstanceWindow stores it and ReadText reads it back,
    // so an over-long name still compares equal.
    const std::wstring name = mutexName.substr(0, kMaxNameLength);
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND w, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) {
        // A window listed by EnumWindows may have closed since, hence the second IsWindow check.
        if (!IsWindow(w) || !HasMarker(w, marker)) continue;
        if (ReadText(GetDlgItem(w, controlId), kMaxNameLength) == name) return w;
    }
    return nullptr;
}

bool IsBoxChecked(HWND window, int id) {
    if (!window || !IsWindow(window)) return false;
    const HWND box = GetDlgItem(window, id);
    DWORD_PTR state = 0;
    // A failed send, or an indeterminate box, counts as unchecked.
    return box && SendBounded(box, BM_GETCHECK, 0, 0, state) && state == BST_CHECKED;
}

void BringToFront(HWND w) {
    if (GetForegroundWindow() != w) SetForegroundWindow(w);
}

}  // namespace

InstanceLookup FindRunningInstance(const std::wstring& mutexName, std::uint32_t marker, int controlId) {
    InstanceLookup out;
    const std::wstring name = mutexName.substr(0, kMaxNameLength);
    // CreateMutexW reports ERROR_ALREADY_EXISTS through the last error even when it succeeds, so
    // the value is cleared before the call and read immediately after it.
    SetLastError(ERROR_SUCCESS);
    platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD err = GetLastError();
    if (!mutex) {
        // A null handle with no error code still gets a nonzero error, so Failed always carries a
        // reason.
        out.error = err ? err : ERROR_INVALID_HANDLE;
        return out;
    }
    if (err != ERROR_ALREADY_EXISTS) {
        out.state = InstanceState::First;
        // The new mutex is kept in the result; the caller holds it for the life of the process.
        out.mutex = std::move(mutex);
        return out;
    }
    out.state = InstanceState::Another;
    out.running = FindMarkedWindow(name, marker, controlId);
    return out;  // our handle to the other instance's mutex closes here
}

InstanceLookup EnsureSingleInstance(const std::wstring& mutexName, std::uint32_t marker, int controlId) {
    InstanceLookup out = FindRunningInstance(mutexName, marker, controlId);
    if (out.state == InstanceState::Another && out.running) {
        // SW_RESTORE brings a minimised window back; SW_SHOW then makes a hidden one visible.
        ShowWindow(out.running, SW_RESTORE);
        ShowWindow(out.running, SW_SHOW);
        SetForegroundWindow(out.running);
    }
    return out;
}

bool IsMutexTaken(const std::wstring& mutexName) {
    SetLastError(ERROR_SUCCESS);
    const platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutexName.substr(0, kMaxNameLength).c_str()));
    // Only the last error of the creation counts, so a creation that fails outright reads as not
    // taken; the handle closes at the end of scope.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

void MarkInstanceWindow(HWND dialog, std::uint32_t marker, const std::wstring& mutexName, int controlId) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, static_cast<LONG_PTR>(marker));
    const HWND label = GetDlgItem(dialog, controlId);
    SetWindowTextW(label, mutexName.substr(0, kMaxNameLength).c_str());
    ShowWindow(label, SW_HIDE);
}

bool AcceptsHandedInPath(HWND window) { return IsBoxChecked(window, CTL_READY); }
bool IsProcessingRun(HWND window) { return IsBoxChecked(window, CTL_HANDOVER_BUSY); }
bool IsMainWindowReady(HWND window) { return IsBoxChecked(window, CTL_WINDOW_SHOWN); }

void HandOverToRunningInstance(HWND window, const std::wstring& text) {
    if (!window || !IsWindow(window)) return;
    DWORD_PTR ignored = 0;
    if (!text.empty()) {
        // A window that is processing a run receives nothing, not even /EXIT.
        if (IsProcessingRun(window)) return;
        if (IsExitHandOver(text)) {
            SendBounded(window, MSG_EXIT_REQUEST, kExitCheckW, kExitCheckL, ignored);
            return;
        }
        if (!AcceptsHandedInPath(window)) return;  // not ready: the text is dropped
        const HWND label = GetDlgItem(window, CTL_HANDOVER_TEXT);
        if (label && SendBounded(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), ignored))
            SendBounded(window, MSG_HANDOVER, 0, 0, ignored);
        return;
    }
    // Empty text is a show request: a shown window is restored if minimised and brought forward;
    // otherwise it is brought forward and, when its channel label has text, asked to show itself
    // from the tray.
    if (IsMainWindowReady(window)) {
        ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
        BringToFront(window);
        return;
    }
    BringToFront(window);
    if (!ReadText(GetDlgItem(window, CTL_CHANNEL_LINE), 64).empty())
        SendBounded(window, MSG_SHOW_FROM_TRAY, 0, 0, ignored);
}

std::wstring ReadHandOverText(HWND mainWindow) {
    const HWND label = GetDlgItem(mainWindow, CTL_HANDOVER_TEXT);
    if (!label) return {};
    const int n = GetWindowTextLengthW(label);
    if (n <= 0) return {};
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    // The buffer holds n plus the terminator; it is then cut to the count GetWindowTextW actually
    // copied, which may be smaller.
    text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), n + 1)));
    return text;
}

}  // namespace instance
