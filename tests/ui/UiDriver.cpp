/*
 * Drives windows from test code: it finds top-level windows and controls, reads and sets their
 * text, clicks, checks boxes, reads list boxes, combo boxes and list views, reads message boxes,
 * fills the folder dialog, uses the clipboard, checks layout and drawn pixels, saves screenshots
 * and starts child processes. Nearly every read of another window goes through SendBounded, so a
 * hung window yields an empty optional or a failure instead of blocking the test. Waits go through
 * WaitUntil, which polls a condition and pumps this thread's messages between polls, so a test
 * thread that owns windows keeps them working. List views are read through RemoteBlock, memory
 * placed in the process that owns the control. Child processes are started suspended and placed in
 * a kill-on-close job before they run.
 */
#include "ui/UiDriver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <utility>

#include "platform/MessagePump.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"

namespace ui {

namespace {

// Test programs host the suite's dialogs on threads of their own while
// their main thread drives them. The common controls load at their first
// call: made here, before any such thread, as each program's shell makes
// it before its first window, so that no thread loads them while another
// sends to its windows.
const bool g_commonControlsLoaded = [] {
    // ICC_WIN95_CLASSES registers the list view, header and other common classes read here. The
    // call sits in a namespace-scope initializer, so it runs during static initialization, before
    // main and before any test thread exists.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
}();

// The longest single sleep in a wait. WaitUntil rechecks its condition at least this often; for
// example, a 25 ms timeout sleeps 10, 10 and then 5 ms.
constexpr Millis kPollInterval{10};

// Waits for at most one poll interval but wakes for the caller's own
// messages, so a test thread that owns windows stays responsive.
void PollPause(Millis remaining) {
    // The clamp keeps the wait between 0 and one interval: 3 ms left waits 3 ms, and 0 left
    // returns at once and only pumps. MWMO_INPUTAVAILABLE also wakes for input that was already
    // queued before the call.
    const DWORD ms = static_cast<DWORD>(std::clamp<Millis::rep>(remaining.count(), 0, kPollInterval.count()));
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    (void)platform::PumpWaitingMessages();
}

// Every filter must pass. An empty class name or caption, a process id of 0 and a false
// visibleOnly each turn their filter off. The caption is compared exactly, and a window whose text
// cannot be read fails the caption filter.
bool Matches(HWND w, const WindowQuery& q) {
    if (q.visibleOnly && !IsWindowVisible(w)) return false;
    if (q.processId != 0 && ProcessOf(w) != q.processId) return false;
    if (!q.className.empty() && ClassOf(w) != q.className) return false;
    if (!q.caption.empty()) {
        auto text = GetText(w);
        if (!text || *text != q.caption) return false;
    }
    return true;
}

// Carries the query into the EnumWindows callback through its LPARAM and gathers matches in the
// order EnumWindows reports them.
struct TopSearch {
    const WindowQuery* query;
    std::vector<HWND> found;
};

// Always returns TRUE, so every top-level window is visited; all filtering happens in Matches.
BOOL CALLBACK CollectTop(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<TopSearch*>(lp);
    if (Matches(w, *s->query)) s->found.push_back(w);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    return TRUE;
}

// EnumChildWindows walks all descendants, not only direct children, so controls inside nested
// child windows are included.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

// A block of memory inside the process that owns a window, for messages
// whose arguments point at structures (list views and other common controls).
class RemoteBlock {
  public:
    // Opens the owning process with only the rights needed to allocate, read and write. If the
    // open or the allocation fails, base_ stays null and ok() reports false, which every caller
    // checks before use.
    RemoteBlock(HWND w, SIZE_T size)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProcessOf(w))) {
        if (process_.get())
            base_ = static_cast<char*>(VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                                      PAGE_READWRITE));
    }
    // MEM_RELEASE requires size 0 and frees the whole region. The process handle closes
    // afterwards, when the process_ member is destroyed.
    ~RemoteBlock() {
        if (base_) VirtualFreeEx(process_.get(), base_, 0, MEM_RELEASE);
    }
    // Copying is refused because two copies would free the same remote region twice.
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool ok() const { return base_ != nullptr; }
    // The address is valid only in the owning process. It is passed inside messages and never
    // dereferenced here.
    char* At(SIZE_T offset) const { return base_ + offset; }
    // Succeeds only if every byte was copied; a partial copy counts as failure, and the same holds
    // for Read.
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return WriteProcessMemory(process_.get(), At(offset), data, size, &done) && done == size;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_.get(), At(offset), data, size, &done) && done == size;
    }

  private:
    platform::UniqueHandle process_;
    char* base_ = nullptr;
};

// Size of the text buffer in the remote block, in characters including the terminator, so a cell
// keeps at most 1023 characters.
constexpr int kListViewTextChars = 1024;

// The block holds the LVITEMW at offset 0 and the text buffer directly behind it, so the item's
// text pointer points into the same remote block. The returned count is clamped before reading
// back: a count of 5 reads 10 bytes from offset sizeof(LVITEMW). An empty cell returns an empty
// string without a read.
std::optional<std::wstring> ListViewCell(HWND lv, RemoteBlock& block, int item, int column) {
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = reinterpret_cast<LPWSTR>(block.At(sizeof(LVITEMW)));
    it.cchTextMax = kListViewTextChars;
    if (!block.Write(0, &it, sizeof(it))) return std::nullopt;
    auto len = SendBounded(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(block.At(0)));
    if (!len) return std::nullopt;
    std::wstring text(static_cast<size_t>(std::clamp<LRESULT>(*len, 0, kListViewTextChars - 1)), L'\0');
    if (!text.empty() && !block.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t)))
        return std::nullopt;
    return text;
}

// The static type is a value in SS_TYPEMASK, not a single bit, so it is masked and compared rather
// than bit-tested.
bool IsIcon(DWORD style) { return (style & SS_TYPEMASK) == SS_ICON || (style & SS_TYPEMASK) == SS_BITMAP; }

}  // namespace

// Clamped at zero, so callers never get a negative wait once the deadline has passed.
Millis Deadline::Remaining() const {
    auto left = std::chrono::duration_cast<Millis>(end_ - std::chrono::steady_clock::now());
    return std::max(left, Millis{0});
}

// The condition is checked before the deadline, so even a zero timeout evaluates it once. It
// returns false only when the deadline has passed and the condition is still false. The condition
// runs on this thread between pauses that pump this thread's messages.
bool WaitUntil(const std::function<bool()>& ready, Millis timeout) {
    Deadline deadline(timeout);
    for (;;) {
        if (ready()) return true;
        if (deadline.Expired()) return false;
        PollPause(deadline.Remaining());
    }
}

// Builds the volume broadcast that a drive arrival or removal carries for one drive letter. Bit 0
// is A, so 'e' or 'E' sets bit 4. The letter must lie in A to Z, in either case.
DEV_BROADCAST_VOLUME VolumeOf(wchar_t letter) {
    DEV_BROADCAST_VOLUME v{};
    v.dbcv_size = sizeof(v);
    v.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    v.dbcv_unitmask = 1u << (towupper(letter) - L'A');
    return v;
}

// With SMTO_ABORTIFHUNG the send fails at once for a thread the system considers hung instead of
// waiting out the timeout. Both that failure and a timeout give nullopt, so callers can tell "no
// answer" apart from an answer of zero.
std::optional<LRESULT> SendBounded(HWND w, UINT msg, WPARAM wp, LPARAM lp, Millis timeout) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()), &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

//// Top-level windows ////

std::vector<HWND> FindTopWindows(const WindowQuery& q) {
    // Scans the top-level windows of every process; only the query's processId narrows the scan to
    // one process.
    TopSearch s{&q, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Returns the first match in enumeration order. When several windows match, that order decides
// which one is returned.
HWND FindTopWindow(const WindowQuery& q) {
    auto all = FindTopWindows(q);
    return all.empty() ? nullptr : all.front();
}

// found is reassigned on every poll, so after a timeout it holds the null result of the last
// search.
HWND WaitForTopWindow(const WindowQuery& q, Millis timeout) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindTopWindow(q)) != nullptr; }, timeout);
    return found;
}

// Checks only whether the handle still names a window; the condition is polled until IsWindow
// fails or the timeout ends.
bool WaitForWindowGone(HWND w, Millis timeout) {
    return WaitUntil([&] { return !IsWindow(w); }, timeout);
}

// 256 characters is the limit Windows sets for class names. If the call fails, the result is an
// empty string.
std::wstring ClassOf(HWND w) {
    wchar_t name[256];
    int n = GetClassNameW(w, name, 256);
    return std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0);
}

// Returns 0 for a handle that no longer names a window, because pid keeps its initial value.
DWORD ProcessOf(HWND w) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid;
}

//// Controls ////

std::vector<Control> EnumerateControls(HWND parent) {
    // Takes a snapshot in EnumChildWindows order. Text is read through a bounded send, so a hung
    // control gives empty text instead of blocking.
    std::vector<Control> out;
    for (HWND w : Descendants(parent)) {
        Control c;
        c.hwnd = w;
        c.id = GetDlgCtrlID(w);
        c.className = ClassOf(w);
        c.text = GetText(w).value_or(L"");
        c.style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
        c.visible = IsWindowVisible(w) != FALSE;
        c.enabled = IsWindowEnabled(w) != FALSE;
        out.push_back(std::move(c));
    }
    return out;
}

// GetDlgItem finds direct children only; the walk over descendants also finds controls nested
// inside child windows. When ids repeat, the first match wins.
HWND FindControl(HWND parent, int id) {
    if (HWND direct = GetDlgItem(parent, id)) return direct;
    for (HWND w : Descendants(parent))
        if (GetDlgCtrlID(w) == id) return w;
    return nullptr;
}

// The class name is compared without case and the text exactly. Text that cannot be read never
// matches, because nullopt differs from every string.
HWND FindControlByText(HWND parent, const std::wstring& className, const std::wstring& text) {
    for (HWND w : Descendants(parent))
        if (_wcsicmp(ClassOf(w).c_str(), className.c_str()) == 0 && GetText(w) == text) return w;
    return nullptr;
}

// Asks for the length first, then allocates one more character for the terminator, since
// WM_GETTEXT takes the buffer size including it. The copied count is clamped to the earlier
// length: length 4 gives a 5-character buffer and keeps at most 4 characters, even if the text
// grew in between.
std::optional<std::wstring> GetText(HWND w) {
    auto len = SendBounded(w, WM_GETTEXTLENGTH);
    if (!len || *len < 0) return std::nullopt;
    std::wstring text(static_cast<size_t>(*len) + 1, L'\0');
    auto got = SendBounded(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!got) return std::nullopt;
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(*got, 0, *len)));
    return text;
}

// Success means the control answered TRUE. No answer, or any other value, counts as failure.
bool SetText(HWND w, const std::wstring& text) {
    auto r = SendBounded(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return r && *r == TRUE;
}

bool WaitForText(HWND w, const std::wstring& text, Millis timeout) {
    return WaitUntil([&] { return GetText(w) == text; }, timeout);
}

// Refuses what a person could not click: a hidden or disabled button, or one whose top-level
// window is disabled. BM_CLICK is posted, not sent, so a modal dialog opened by the click cannot
// block the test thread. A true result only means the click was queued.
bool Click(HWND button) {
    if (!button || !IsWindow(button) || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    // A modal dialog disables its owner: a person cannot click behind it.
    HWND root = GetAncestor(button, GA_ROOT);
    if (root && !IsWindowEnabled(root)) return false;
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

bool ClickById(HWND parent, int id) { return Click(FindControl(parent, id)); }

// -1 stands for no answer and cannot be confused with the BST_ states 0 to 2.
int GetCheck(HWND button) {
    auto r = SendBounded(button, BM_GETCHECK);
    return r ? static_cast<int>(*r) : -1;
}

// Returns true at once when the box is already in the wanted state. Otherwise it clicks once and
// then waits, because the click is only posted and takes effect later.
bool SetCheck(HWND button, bool checked, Millis timeout) {
    const int want = checked ? BST_CHECKED : BST_UNCHECKED;
    if (GetCheck(button) == want) return true;
    if (!Click(button)) return false;
    return WaitUntil([&] { return GetCheck(button) == want; }, timeout);
}

// Reads the focus from the GUI thread that owns the window, so this works across threads and
// processes. Only a visible, enabled descendant of the window counts; focus anywhere else gives
// null.
HWND KeyboardFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    const HWND focus = info.hwndFocus;
    if (!focus || !IsChild(window, focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) return nullptr;
    return focus;
}

// Waits up to 3 s for a focused control inside the window, then posts key-down and key-up straight
// to it, bypassing system input. The lParam holds the scan code in bits 16 to 23 and a repeat
// count of 1; for key-up, bits 30 and 31 are also set, as real key-up messages carry. Returns the
// control the keys went to.
HWND PressKey(HWND window, WORD key) {
    HWND focus = nullptr;
    if (!WaitUntil([&] { return (focus = KeyboardFocus(window)) != nullptr; }, Millis(3000))) return nullptr;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    if (!PostMessageW(focus, WM_KEYDOWN, key, scan | 1) || !PostMessageW(focus, WM_KEYUP, key, scan | 0xC0000001))
        return nullptr;
    return focus;
}

// Sends notification code 0 and an lParam of 0, the form of a menu command. The message is posted,
// so the window handles it later on its own thread.
bool PostCommand(HWND window, int id) {
    return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) != FALSE;
}

namespace {

// Property names under which a hooked control keeps its previous window procedure and its trigger
// message. The presence of the first property marks a control as already hooked.
const wchar_t kClickWhenProc[] = L"UiDriver.ClickWhen.Proc";
const wchar_t kClickWhenMessage[] = L"UiDriver.ClickWhen.Message";

// When the trigger message arrives with a nonzero wParam, a click is posted, so it runs after the
// current message has been handled. WM_NCDESTROY is the last message a window gets, so the old
// procedure and the properties are restored there before it is passed on.
LRESULT CALLBACK ClickWhenProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(w, kClickWhenProc));
    const auto wanted = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(w, kClickWhenMessage)));
    if (msg == wanted && wp) PostMessageW(w, BM_CLICK, 0, 0);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(w, kClickWhenProc);
        RemovePropW(w, kClickWhenMessage);
    }
    return CallWindowProcW(old, w, msg, wp, lp);
}

}  // namespace

// Allows one hook per control, so a second call fails. SetWindowLongPtrW cannot replace the
// procedure of a window in another process, so the control must belong to this process.
bool ClickWhen(HWND control, UINT message) {
    if (!control || GetPropW(control, kClickWhenProc)) return false;
    // The old procedure is stored before the new one is set: the control's
    // thread may call the new one at once.
    const LONG_PTR old = GetWindowLongPtrW(control, GWLP_WNDPROC);
    if (!old || !SetPropW(control, kClickWhenProc, reinterpret_cast<HANDLE>(old)) ||
        !SetPropW(control, kClickWhenMessage, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(message))))
        return false;
    // SetWindowLongPtrW returns the previous procedure, which is nonzero for a live window, so 0
    // signals failure.
    return SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClickWhenProc)) != 0;
}

//// List boxes, combo boxes and list views ////

namespace {

// List boxes and combo boxes answer with the same shape of messages.
std::optional<std::vector<std::wstring>> StringItems(HWND w, UINT count, UINT textLen, UINT getText) {
    // Reads the count, then each item's length and text. Any failed or negative answer (LB_ERR and
    // CB_ERR are -1) gives nullopt for the whole list, so a partial list is never returned. Each
    // text is cut at its reported length.
    auto n = SendBounded(w, count);
    if (!n || *n < 0) return std::nullopt;
    std::vector<std::wstring> items;
    for (LRESULT i = 0; i < *n; ++i) {
        auto len = SendBounded(w, textLen, static_cast<WPARAM>(i));
        if (!len || *len < 0) return std::nullopt;
        std::wstring text(static_cast<size_t>(*len) + 1, L'\0');
        auto got = SendBounded(w, getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        if (!got || *got < 0) return std::nullopt;
        text.resize(static_cast<size_t>(std::min(*got, *len)));
        items.push_back(std::move(text));
    }
    return items;
}

// A selection made by the program does not notify the parent; a person's does.
bool NotifyParent(HWND control, WORD code) {
    // The WM_COMMAND carries the control's id, the notification code and the control handle, as
    // the control itself would send them. It is posted, so the parent handles it after this call
    // returns.
    HWND parent = GetParent(control);
    return parent && PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                                  reinterpret_cast<LPARAM>(control)) != FALSE;
}

}  // namespace

std::optional<std::vector<std::wstring>> ListBoxItems(HWND listBox) {
    return StringItems(listBox, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

// No answer reads as LB_ERR, the same value as "nothing selected".
int ListBoxSelection(HWND listBox) {
    auto r = SendBounded(listBox, LB_GETCURSEL);
    return r ? static_cast<int>(*r) : LB_ERR;
}

// Refuses a disabled list box, as a person could not select in it. The parent is notified only
// with LBS_NOTIFY, because only such a list box notifies its parent of a person's choice.
bool SelectListBoxItem(HWND listBox, int index) {
    if (!IsWindowEnabled(listBox)) return false;
    auto r = SendBounded(listBox, LB_SETCURSEL, static_cast<WPARAM>(index));
    if (!r || *r == LB_ERR) return false;
    if (GetWindowLongPtrW(listBox, GWL_STYLE) & LBS_NOTIFY) return NotifyParent(listBox, LBN_SELCHANGE);
    return true;
}

std::optional<std::vector<std::wstring>> ComboItems(HWND combo) {
    return StringItems(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

int ComboSelection(HWND combo) {
    auto r = SendBounded(combo, CB_GETCURSEL);
    return r ? static_cast<int>(*r) : CB_ERR;
}

// Combo boxes notify their parent of a person's choice without any style bit, so the notification
// is always posted. An index of -1 clears the selection, but CB_SETCURSEL reports CB_ERR for it,
// so it returns false.
bool SelectComboItem(HWND combo, int index) {
    if (!IsWindowEnabled(combo)) return false;
    auto r = SendBounded(combo, CB_SETCURSEL, static_cast<WPARAM>(index));
    if (!r || *r == CB_ERR) return false;
    return NotifyParent(combo, CBN_SELCHANGE);
}

// Measures each header title in the header's own font and reports the columns whose title is wider
// than the item minus a margin on both sides. The margin is three edge widths per side: with
// 2-pixel edges, 12 pixels in all. Items that cannot be read or measured are skipped, not
// reported.
std::vector<int> CutColumnTitles(HWND listView) {
    std::vector<int> cut;
    const HWND header = ListView_GetHeader(listView);
    if (!header) return cut;
    const platform::ScopedWindowDC dc(header);
    if (!dc) return cut;
    const HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    const int margin = 3 * GetSystemMetrics(SM_CXEDGE);
    const int n = Header_GetItemCount(header);
    for (int c = 0; c < n; ++c) {
        wchar_t title[256] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 256;
        RECT r{};
        SIZE extent{};
        if (!Header_GetItem(header, c, &item) || !Header_GetItemRect(header, c, &r) ||
            !GetTextExtentPoint32W(dc.get(), title, static_cast<int>(wcslen(title)), &extent))
            continue;
        if (extent.cx > r.right - r.left - 2 * margin) cut.push_back(c);
    }
    // The previous font goes back into the DC before the DC is released.
    SelectObject(dc.get(), old);
    return cut;
}

// The column count comes from the header, and falls back to 1 when there is no header or it
// reports no items. One remote block is reused for every cell. Any failed cell or state read gives
// nullopt for the whole table.
std::optional<std::vector<ListViewRow>> ListViewRows(HWND listView) {
    auto count = SendBounded(listView, LVM_GETITEMCOUNT);
    if (!count || *count < 0) return std::nullopt;
    int columns = 1;
    if (auto header = SendBounded(listView, LVM_GETHEADER); header && *header) {
        auto n = SendBounded(reinterpret_cast<HWND>(*header), HDM_GETITEMCOUNT);
        if (n && *n > 0) columns = static_cast<int>(*n);
    }
    RemoteBlock block(listView, sizeof(LVITEMW) + kListViewTextChars * sizeof(wchar_t));
    if (!block.ok()) return std::nullopt;
    std::vector<ListViewRow> rows;
    for (int i = 0; i < *count; ++i) {
        ListViewRow row;
        for (int c = 0; c < columns; ++c) {
            auto cell = ListViewCell(listView, block, i, c);
            if (!cell) return std::nullopt;
            row.cells.push_back(std::move(*cell));
        }
        auto state = SendBounded(listView, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                 LVIS_STATEIMAGEMASK | LVIS_SELECTED);
        if (!state) return std::nullopt;
        // State image 2 is the ticked box of LVS_EX_CHECKBOXES.
        row.checked = ((static_cast<UINT>(*state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
        row.selected = (*state & LVIS_SELECTED) != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// State image 1 is unticked and 2 is ticked. The stateMask limits the change to the state image,
// so selection and focus stay as they were.
bool SetListViewChecked(HWND listView, int index, bool checked) {
    RemoteBlock block(listView, sizeof(LVITEMW));
    if (!block.ok()) return false;
    LVITEMW it{};
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    if (!block.Write(0, &it, sizeof(it))) return false;
    auto r = SendBounded(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(block.At(0)));
    return r && *r == TRUE;
}

// Returns the small icon width, or 0 when there is no small image list or its size cannot be read.
int ListViewIconWidth(HWND listView) {
    const auto list = SendBounded(listView, LVM_GETIMAGELIST, LVSIL_SMALL);
    int cx = 0, cy = 0;
    if (!list || !*list || !ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(*list), &cx, &cy)) return 0;
    return cx;
}

// An HIMAGELIST is the list's IImageList, so the hold is a plain reference.
// The send is bounded but not refused as hung: Wine may take a window's
// thread this young for a hung one.
HeldImageList::HeldImageList(HWND listView) {
    // If the send fails or times out, or there is no list, the constructor sets neither member and
    // takes no reference.
    DWORD_PTR list = 0;
    if (!SendMessageTimeoutW(listView, LVM_GETIMAGELIST, LVSIL_SMALL, 0, SMTO_NORMAL,
                             static_cast<UINT>(kMessageTimeout.count()), &list) ||
        !list)
        return;
    list_ = reinterpret_cast<void*>(list);
    held_ = reinterpret_cast<IUnknown*>(list);
    // This reference is the one the destructor gives back.
    held_->AddRef();
}

// The reference is given back only while the list still reports at least one image.
HeldImageList::~HeldImageList() {
    if (held_ && Alive()) held_->Release();
}

// True only for a known list that reports a positive image count; a list with no images reads as
// not alive.
bool HeldImageList::Alive() const {
    return list_ && ImageList_GetImageCount(static_cast<HIMAGELIST>(list_)) > 0;
}

//// Dialogs and message boxes ////

std::vector<HWND> FindDialogs(DWORD processId) {
    // #32770 is the window class of standard dialog boxes and message boxes. The empty caption
    // means any caption; only visible windows count.
    return FindTopWindows({L"#32770", L"", processId, true});
}

HWND WaitForMessageBox(DWORD processId, const std::wstring& caption, Millis timeout) {
    return WaitForTopWindow({L"#32770", caption, processId, true}, timeout);
}

// Returns nullopt when the caption cannot be read. The text statics are joined with newlines in
// child order. Buttons are moved out of the list, since it is a temporary.
std::optional<MessageBoxInfo> ReadMessageBox(HWND box) {
    auto caption = GetText(box);
    if (!caption) return std::nullopt;
    MessageBoxInfo info;
    info.hwnd = box;
    info.caption = std::move(*caption);
    // The message is the box's text static: id 0xFFFF on Windows, 100 under
    // Wine; taking every non-icon static covers both.
    for (Control& c : EnumerateControls(box)) {
        if (!c.visible) continue;
        if (_wcsicmp(c.className.c_str(), L"Static") == 0 && !IsIcon(c.style) && !c.text.empty()) {
            if (!info.text.empty()) info.text += L"\n";
            info.text += c.text;
        } else if (_wcsicmp(c.className.c_str(), L"Button") == 0) {
            info.buttons.push_back(std::move(c));
        }
    }
    return info;
}

// Succeeds once any control of the dialog shows the folder's text, compared without case. The
// selection is sent at most every 3 s, and the first poll sends at once because lastSelect starts
// at the clock's epoch. With wParam TRUE, BFFM_SETSELECTIONW takes lParam as a path.
bool SelectInFolderDialog(HWND dialog, const std::wstring& folder, Millis timeout) {
    auto lastSelect = std::chrono::steady_clock::time_point{};
    return WaitUntil(
        [&] {
            for (const Control& c : EnumerateControls(dialog))
                if (_wcsicmp(c.text.c_str(), folder.c_str()) == 0) return true;
            // Wine's tree may ignore a selection while it still fills, and
            // each selection makes it fill anew: select again only now and
            // then, so that a slow fill can end.
            if (std::chrono::steady_clock::now() - lastSelect < std::chrono::seconds(3)) return false;
            lastSelect = std::chrono::steady_clock::now();
            DWORD_PTR r = 0;
            SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()),
                                SMTO_ABORTIFHUNG, 2000, &r);
            return false;
        },
        timeout);
}

//// Clipboard ////

std::optional<std::wstring> ClipboardText() {
    // Stays empty when the clipboard cannot be opened or holds no Unicode text. The text runs up
    // to the first null.
    std::optional<std::wstring> text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            text = std::wstring(p);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// The clipboard is emptied before allocating, so a failed allocation leaves it empty. The size
// includes the terminator: "ab" needs 6 bytes.
bool SetClipboardText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (h) {
        wmemcpy(static_cast<wchar_t*>(GlobalLock(h)), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
    }
    // The clipboard owns the memory only once it took it.
    const bool set = h && SetClipboardData(CF_UNICODETEXT, h);
    if (h && !set) GlobalFree(h);
    CloseClipboard();
    return set;
}

//// Layout ////

std::vector<PlacedControl> VisibleControlRects(HWND parent) {
    // Walks direct children only (GW_CHILD, then GW_HWNDNEXT), unlike Descendants. Group boxes are
    // skipped because they enclose other controls. Rectangles are in screen coordinates.
    std::vector<PlacedControl> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE));
        if (!IsWindowVisible(c)) continue;
        if (_wcsicmp(ClassOf(c).c_str(), L"Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX) continue;
        PlacedControl p;
        p.id = GetDlgCtrlID(c);
        if (GetWindowRect(c, &p.rect)) out.push_back(p);
    }
    return out;
}

// Each unordered pair is checked once. Rectangles that only share an edge do not count, since
// IntersectRect treats right and bottom as exclusive. Pairs are named "id/id" in child order.
std::vector<std::string> OverlappingControls(HWND parent) {
    std::vector<std::string> out;
    const std::vector<PlacedControl> all = VisibleControlRects(parent);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            RECT common;
            if (IntersectRect(&common, &all[i].rect, &all[j].rect))
                out.push_back(std::to_string(all[i].id) + "/" + std::to_string(all[j].id));
        }
    return out;
}

// Returns an empty list when no control has this id, because GetWindowRect fails on a null handle.
// Every control with the same id is left out, not only the target itself.
std::vector<int> ControlsOver(HWND parent, int id) {
    std::vector<int> out;
    RECT target;
    if (!GetWindowRect(FindControl(parent, id), &target)) return out;
    for (const PlacedControl& p : VisibleControlRects(parent)) {
        RECT common;
        if (p.id != id && IntersectRect(&common, &target, &p.rect)) out.push_back(p.id);
    }
    return out;
}

// The two corners of the client rectangle are mapped to screen coordinates to match the window
// rectangles. A control flush with an edge still counts as inside.
std::vector<int> ControlsOutsideClient(HWND parent) {
    RECT client;
    GetClientRect(parent, &client);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::vector<int> out;
    for (const PlacedControl& p : VisibleControlRects(parent)) {
        RECT r = p.rect;
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
            out.push_back(p.id);
    }
    return out;
}

// Has the control paint its client area into a top-down 32-bit DIB through WM_PRINTCLIENT. The
// most frequent colour is taken as background, and the result bounds every other pixel. Returns
// nullopt for a dead window, an empty client area or a failed paint.
std::optional<DrawnInk> DrawnInkOf(HWND control) {
    RECT client{};
    if (!IsWindow(control) || !GetClientRect(control, &client) || client.right <= 0 || client.bottom <= 0)
        return std::nullopt;
    DrawnInk ink;
    ink.width = client.right;
    ink.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = ink.width;
    info.bmiHeader.biHeight = -ink.height;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const platform::UniqueGdiObject<HBITMAP> bmp(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HDC mem = CreateCompatibleDC(nullptr);
    bool ok = mem && bmp && bits;
    if (ok) {
        const HGDIOBJ old = SelectObject(mem, bmp.get());
        ok = SendBounded(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND)
                 .has_value();
        // Makes sure GDI has finished writing into the DIB bits before they are read.
        GdiFlush();
        SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
    if (!ok) return std::nullopt;
    const auto* px = static_cast<const std::uint32_t*>(bits);
    const std::size_t n = static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height);
    // Sorting puts equal colours next to each other, so each run length is a colour's count. Only
    // a strictly longer run replaces the best, so a tie keeps the smaller value: 3 white and 2
    // black pixels give white.
    std::vector<std::uint32_t> sorted(px, px + n);
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t background = sorted[0];
    std::size_t best = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && sorted[j] == sorted[i]) ++j;
        if (j - i > best) best = j - i, background = sorted[i];
        i = j;
    }
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            // Only the RGB bytes are compared, so a pixel that differs from the background only in
            // its top byte counts as background. Rows are scanned from the top, so firstRow is set
            // once and lastRow ends at the last inked row; columns need a min and max across rows.
            // Without ink, the bounds keep their initial values.
            if ((px[static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width) + static_cast<std::size_t>(x)] &
                 0xFFFFFFu) == (background & 0xFFFFFFu))
                continue;
            if (ink.firstColumn < 0 || x < ink.firstColumn) ink.firstColumn = x;
            ink.lastColumn = std::max(ink.lastColumn, x);
            if (ink.firstRow < 0) ink.firstRow = y;
            ink.lastRow = y;
        }
    return ink;
}

// Computes the size the label's text needs when wrapped to the label's client width in its own
// font. DT_CALCRECT only measures and draws nothing. SS_NOPREFIX and SS_EDITCONTROL are mirrored
// so the measurement follows the static's own drawing rules.
std::optional<SIZE> TextExtentIn(HWND label) {
    RECT client{};
    if (!IsWindow(label) || !GetClientRect(label, &client)) return std::nullopt;
    const std::wstring text = GetText(label).value_or(L"");
    const LONG style = GetWindowLongW(label, GWL_STYLE);
    UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
    RECT need{0, 0, client.right, 0};
    const platform::ScopedWindowDC dc(label);
    if (!dc.get()) return std::nullopt;
    const HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc.get(), text.c_str(), -1, &need, format);
    SelectObject(dc.get(), old);
    return SIZE{need.right - need.left, need.bottom - need.top};
}

//// Screenshots ////

void Screenshot(HWND w, const wchar_t* name, Millis longest) {
    // Does nothing unless MVT_SCREENSHOT_DIR is set; n at MAX_PATH or more means the value did not
    // fit. The file is name.bmp in that folder, and an existing file is overwritten.
    wchar_t dir[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"MVT_SCREENSHOT_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    SetForegroundWindow(w);
    // A window with a caption is shown active, as a user sees the window
    // they work in.
    if (GetWindowLongPtrW(w, GWL_STYLE) & WS_CAPTION) WaitUntil([&] { return GetForegroundWindow() == w; }, Millis(1000));
    SaveWindowBitmap(w, std::wstring(dir) + L"\\" + name + L".bmp", longest);
}

namespace {

// Whether the window or one of its controls still has something to paint.
BOOL CALLBACK FindPendingPaint(HWND w, LPARAM pending) {
    // Stops the enumeration at the first visible child that still has an invalid region.
    if (IsWindowVisible(w) && GetUpdateRect(w, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(pending) = true;
        return FALSE;
    }
    return TRUE;
}
// Checks the window itself first, then its descendants.
bool PaintPending(HWND w) {
    bool pending = GetUpdateRect(w, nullptr, FALSE) != FALSE;
    if (!pending) EnumChildWindows(w, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

// What the screen shows of `r`, as bottom-up 24-bit rows.
bool CaptureScreen(const RECT& r, BITMAPINFOHEADER& bih, std::vector<BYTE>& pixels) {
    // Each 24-bit row is padded to a multiple of 4 bytes, as DIB rows require: width 5 gives 15
    // bytes, padded to 16.
    const int width = r.right - r.left, height = r.bottom - r.top;
    const platform::ScopedWindowDC screen(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen.get());
    const platform::UniqueGdiObject<HBITMAP> bmp(CreateCompatibleBitmap(screen.get(), width, height));
    bool ok = mem && bmp;
    bih = {};
    bih.biSize = sizeof(bih);
    bih.biWidth = width;
    bih.biHeight = height;  // bottom-up, as BMP files store it
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    bih.biSizeImage = stride * static_cast<DWORD>(height);
    if (ok) {
        // Copy from the screen: PrintWindow cannot reach another process's
        // drawing under Wine, the screen shows every window as drawn.
        HGDIOBJ old = SelectObject(mem, bmp.get());
        // Copies the window's rectangle in screen coordinates, so any window lying over it is
        // captured too.
        ok = BitBlt(mem, 0, 0, width, height, screen.get(), r.left, r.top, SRCCOPY) != FALSE;
        SelectObject(mem, old);
    }
    if (ok) {
        pixels.resize(bih.biSizeImage);
        // GetDIBits converts to the 24-bit bottom-up layout described by bih and returns the
        // number of rows copied, which must equal the height.
        ok = GetDIBits(mem, bmp.get(), 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&bih),
                       DIB_RGB_COLORS) == height;
    }
    if (mem) DeleteDC(mem);
    return ok;
}

}  // namespace

// Fails for a dead or empty window, and for one that does not answer WM_NULL within the bounded
// send.
bool SaveWindowBitmap(HWND w, const std::wstring& path, Millis longest) {
    RECT r;
    if (!IsWindow(w) || !GetWindowRect(w, &r)) return false;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    // Have it painted first: RDW_UPDATENOW sends WM_PAINT to the owning
    // thread and returns once drawn. Only for a window that answers, since
    // RedrawWindow itself has no deadline.
    if (!SendBounded(w, WM_NULL)) return false;
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);

    // Wine puts a window's drawing on the screen some time after the window
    // painted it (its surfaces are flushed on a timer), and a control may
    // still repaint after a page change or activation: the picture is taken
    // once nothing waits to be painted and the screen has not changed for a
    // few flushes. A window that never settles (a blinking caret, a running
    // bar) is saved as last seen.
    constexpr Millis kSettled{200};
    BITMAPINFOHEADER bih{};
    std::vector<BYTE> pixels, previous;
    auto changed = std::chrono::steady_clock::now();
    bool ok = false;
    // Each round swaps the buffers and compares the new capture with the previous one. It settles
    // once 200 ms pass with no change and no pending paint. If longest runs out first, ok holds
    // the last capture's result and that picture is saved.
    WaitUntil([&] {
        previous.swap(pixels);
        ok = CaptureScreen(r, bih, pixels);
        const auto now = std::chrono::steady_clock::now();
        if (!ok || pixels != previous || PaintPending(w)) changed = now;
        return ok && now - changed >= kSettled;
    }, longest);
    if (!ok || !IsWindow(w)) return false;

    // The pixels start right after the 14-byte file header and the 40-byte info header; a 24-bit
    // image has no palette.
    BITMAPFILEHEADER bfh{};
    bfh.bfType = 0x4D42;  // "BM"
    bfh.bfOffBits = sizeof(bfh) + sizeof(bih);
    bfh.bfSize = bfh.bfOffBits + bih.biSizeImage;

    const platform::UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD done = 0;
    ok = WriteFile(file.get(), &bfh, sizeof(bfh), &done, nullptr) && done == sizeof(bfh) &&
         WriteFile(file.get(), &bih, sizeof(bih), &done, nullptr) && done == sizeof(bih) &&
         WriteFile(file.get(), pixels.data(), bih.biSizeImage, &done, nullptr) && done == bih.biSizeImage;
    return ok;
}

//// Processes ////

std::wstring QuoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    // Backslashes are literal unless they precede a quote: then they double.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        if (ch == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

// The program is quoted too, since it is the first token the child parses.
std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& args) {
    std::wstring line = QuoteArgument(program);
    for (const auto& a : args) line += L" " + QuoteArgument(a);
    return line;
}

// A result that fills the whole buffer may be cut off, so the buffer doubles and the call repeats.
// Failure gives an empty string.
std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return FolderOf(path);
}

// Kill runs before Release, so the child ends even when no job was made.
ChildProcess::~ChildProcess() {
    Kill();
    Release();
}

// The moved-from object's id is reset to 0.
ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : process_(std::move(o.process_)), job_(std::move(o.job_)), id_(std::exchange(o.id_, 0)) {}

// Ends this object's own child before taking over the other's.
ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        Kill();
        Release();
        process_ = std::move(o.process_);
        job_ = std::move(o.job_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

// Ends any child this object held, then starts a new one. Returns 0 on success, otherwise the
// error from CreateProcessW. line is a writable copy because CreateProcessW may write into its
// command-line buffer. Only ERROR_INTERNAL_ERROR is retried, up to 3 attempts.
DWORD ChildProcess::Start(const std::wstring& program, const std::vector<std::wstring>& args,
                          const std::wstring& workFolder) {
    Kill();
    Release();
    std::wstring line = BuildCommandLine(program, args);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Suspended until it sits in the job, so not even its first steps escape.
    // Wine now and then refuses a start with an internal error on a busy
    // machine; a second try goes through.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           workFolder.empty() ? nullptr : workFolder.c_str(), &si, &pi))
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) return error;
    }
    process_.reset(pi.hProcess);
    // The thread handle is needed only to resume the child and is closed at the end of this
    // function.
    const platform::UniqueHandle thread(pi.hThread);
    id_ = pi.dwProcessId;
    job_.reset(CreateJobObjectW(nullptr, nullptr));
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        // Without a job the owner's Kill() still ends the child; the job only
        // covers a test that dies before it.
        if (!SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
            !AssignProcessToJobObject(job_.get(), process_.get()))
            job_.reset();
    }
    // The child is resumed even without a job, so it runs either way.
    ResumeThread(thread.get());
    return 0;
}

// A zero-timeout wait that is still not signalled means the process is running.
bool ChildProcess::Running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

// Returns nullopt when there is no child, the wait timed out, or the exit code cannot be read.
std::optional<DWORD> ChildProcess::WaitExit(Millis timeout) {
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return code;
}

// After terminating the child, waits up to kWaitTimeout for it to end, so the child is normally
// gone when Kill returns.
void ChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(process_.get(), kKilledExitCode);
        WaitForSingleObject(process_.get(), static_cast<DWORD>(kWaitTimeout.count()));
    }
}

// Closing the job handle with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE set ends any process still in the
// job.
void ChildProcess::Release() {
    job_.reset();
    process_.reset();
    id_ = 0;
}

}  // namespace ui
