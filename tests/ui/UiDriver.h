// Drives Win32 windows from a test the way a person would: find a window,
// read what it shows, type into it, click it, answer its message boxes.
// Everything goes through window messages, so the windows may belong to
// another thread of the test or to a child process started under Wine.
// Every wait is bounded by a deadline and polls; nothing sleeps blindly.
#pragma once
#include <windows.h>

#include <dbt.h>
#include <unknwn.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/UniqueHandleWin.h"

namespace ui {

using Millis = std::chrono::milliseconds;

// Long enough for Wine under Xvfb on a machine busy with other work (a
// message box has been seen to take over 5 s there); a wait ends as soon as
// what it waits for holds, so only a failing test pays for it.
constexpr Millis kWaitTimeout{20000};
// A window that does not answer one message within this is treated as hung.
constexpr Millis kMessageTimeout{10000};
// The system's file and folder dialogs fill from the drives, which takes
// long on a busy machine.
constexpr Millis kSystemDialogTimeout{60000};

class Deadline {
  public:
    explicit Deadline(Millis timeout) : end_(std::chrono::steady_clock::now() + timeout) {}
    bool Expired() const { return std::chrono::steady_clock::now() >= end_; }
    Millis Remaining() const;

  private:
    std::chrono::steady_clock::time_point end_;
};

// Polls `ready` until it holds or the deadline passes; the calling thread's
// own messages are pumped meanwhile. Returns whether it held.
bool WaitUntil(const std::function<bool()>& ready, Millis timeout = kWaitTimeout);

// SendMessageTimeoutW: nullopt when the window is gone or does not answer.
// The volume of a drive letter, as a WM_DEVICECHANGE arrival or removal
// names it.
DEV_BROADCAST_VOLUME VolumeOf(wchar_t letter);

std::optional<LRESULT> SendBounded(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0,
                                   Millis timeout = kMessageTimeout);

//// Top-level windows ////

struct WindowQuery {
    std::wstring className;   // empty: any class
    std::wstring caption;     // empty: any caption; otherwise the exact text
    DWORD processId = 0;      // 0: any process
    bool visibleOnly = true;  // a person sees only visible windows
};

std::vector<HWND> FindTopWindows(const WindowQuery& q);
HWND FindTopWindow(const WindowQuery& q);  // the first match or nullptr
HWND WaitForTopWindow(const WindowQuery& q, Millis timeout = kWaitTimeout);
bool WaitForWindowGone(HWND w, Millis timeout = kWaitTimeout);

std::wstring ClassOf(HWND w);
DWORD ProcessOf(HWND w);

//// Controls ////

struct Control {
    HWND hwnd = nullptr;
    int id = 0;
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    bool visible = false;
    bool enabled = false;
};

// Every descendant of `parent`, in the order Windows enumerates them.
std::vector<Control> EnumerateControls(HWND parent);
// A descendant by its control id, or nullptr.
HWND FindControl(HWND parent, int id);
// A descendant by class and exact text (e.g. a button by its caption), or nullptr.
HWND FindControlByText(HWND parent, const std::wstring& className, const std::wstring& text);

// The window's text; nullopt when it is gone or hung.
std::optional<std::wstring> GetText(HWND w);
bool SetText(HWND w, const std::wstring& text);
bool WaitForText(HWND w, const std::wstring& text, Millis timeout = kWaitTimeout);

// Clicks a button as the mouse would: posted, so a click that opens a modal
// dialog does not block the test. Refuses (false) a button that a person
// could not click: gone, hidden, disabled, or in a disabled window.
bool Click(HWND button);
bool ClickById(HWND parent, int id);
// BST_CHECKED, BST_UNCHECKED, BST_INDETERMINATE, or -1 when unreadable.
int GetCheck(HWND button);
// Clicks the box when its state differs, then waits for the new state.
bool SetCheck(HWND button, bool checked, Millis timeout = kWaitTimeout);
// The control of `window` that keys reach now: the focus of its thread
// when that is a visible, enabled control of it; nullptr otherwise (no
// focus, or a hidden or greyed control: keys reach nothing of it).
HWND KeyboardFocus(HWND window);
// A key as the keyboard gives it, down and up, posted to the control of
// `window` that has the focus: the control it went to, or nullptr when no
// control of the window took keys within a few seconds.
HWND PressKey(HWND window, WORD key);
// Posts WM_COMMAND with `id` to `window`, as a menu item or accelerator does.
bool PostCommand(HWND window, int id);
// Posts the control a click the moment it gets `message` with a true wParam
// (WM_SHOWWINDOW as it is shown, WM_ENABLE as it comes on), every time, for
// the control's life: its window handles the click the first time it reads
// its messages after that, as it would a person's quickest click. The
// control must belong to this process.
bool ClickWhen(HWND control, UINT message);

//// List boxes, combo boxes and list views ////

std::optional<std::vector<std::wstring>> ListBoxItems(HWND listBox);
int ListBoxSelection(HWND listBox);  // LB_ERR when none
// Selects one item and, for LBS_NOTIFY boxes, tells the parent as a click would.
bool SelectListBoxItem(HWND listBox, int index);

std::optional<std::vector<std::wstring>> ComboItems(HWND combo);
int ComboSelection(HWND combo);  // CB_ERR when none
// Selects one item and tells the parent (CBN_SELCHANGE) as a person's choice would.
bool SelectComboItem(HWND combo, int index);

struct ListViewRow {
    std::vector<std::wstring> cells;  // one per column
    bool checked = false;
    bool selected = false;
};
// List-view messages carry pointers, so the buffers live in the window's own
// process; this works for the test's own windows too.
std::optional<std::vector<ListViewRow>> ListViewRows(HWND listView);
bool SetListViewChecked(HWND listView, int index, bool checked);
// The width of the pictures in the list's small image list, 0 without one.
// The list must belong to this process.
int ListViewIconWidth(HWND listView);
// A reference of the test's own to a list view's small image list (the list
// in this process), taken while the window shows. Its owner's one release
// then leaves it alive; a second release by someone else ends it under the
// test's hold, which Alive() sees. The hold is given back only while alive.
class HeldImageList {
  public:
    explicit HeldImageList(HWND listView);
    ~HeldImageList();
    HeldImageList(const HeldImageList&) = delete;
    HeldImageList& operator=(const HeldImageList&) = delete;
    bool Held() const { return held_ != nullptr; }
    bool Alive() const;  // still an image list with its pictures

  private:
    void* list_ = nullptr;
    IUnknown* held_ = nullptr;
};

// The columns of a list view whose header cannot show its whole title:
// the title, in the header's font, is wider than the room the header draws
// it in (its item less a margin of three edges on either side), and the
// header ends it with "...". The list must belong to this process.
std::vector<int> CutColumnTitles(HWND listView);

//// Dialogs and message boxes ////

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::wstring caption;
    std::wstring text;             // the message, statics joined by "\n"
    std::vector<Control> buttons;  // visible buttons, with ids (IDOK, IDYES, ...)
};

// Visible dialogs ("#32770") of one process.
std::vector<HWND> FindDialogs(DWORD processId);
// A message box (or any dialog) of `processId` with this caption.
HWND WaitForMessageBox(DWORD processId, const std::wstring& caption, Millis timeout = kWaitTimeout);
std::optional<MessageBoxInfo> ReadMessageBox(HWND box);
// The system's folder dialog: the folder selected as a user would, until
// the dialog's status line names it.
bool SelectInFolderDialog(HWND dialog, const std::wstring& folder, Millis timeout = kSystemDialogTimeout);

//// Clipboard ////

// The clipboard's text, nullopt when it holds none or cannot be opened.
std::optional<std::wstring> ClipboardText();
// Puts the text on the clipboard in place of what it held.
bool SetClipboardText(const std::wstring& text);

//// Layout ////

// The visible controls of `parent` (its own children) in screen
// coordinates, by id. Group boxes are left out: they frame the controls
// they hold rather than lie over them.
struct PlacedControl {
    int id = 0;
    RECT rect{};
};
std::vector<PlacedControl> VisibleControlRects(HWND parent);
// Every pair of those whose rectangles overlap, as "id/id".
std::vector<std::string> OverlappingControls(HWND parent);
// The ids of those that overlap the control `id`.
std::vector<int> ControlsOver(HWND parent, int id);
// The ids of those that reach outside the parent's client area.
std::vector<int> ControlsOutsideClient(HWND parent);

// Where a control's own drawing puts ink in its client area: the control
// paints itself into a bitmap (WM_PRINTCLIENT), and a pixel is ink where it
// differs from the colour most of the picture has, its background. Bounds
// are inclusive, -1 when nothing is inked. The control must belong to this
// process.
struct DrawnInk {
    int width = 0, height = 0;  // the client area
    int firstColumn = -1, lastColumn = -1;
    int firstRow = -1, lastRow = -1;
};
std::optional<DrawnInk> DrawnInkOf(HWND control);
// The room a static control's text takes, broken into lines as the control
// breaks it (at word ends, and inside a word where its style says so),
// measured with its font at its width: wider or taller than its client
// area, the text is cut. The control must belong to this process.
std::optional<SIZE> TextExtentIn(HWND label);

//// Screenshots ////

// Saves what the screen shows of the window as a 24-bit BMP, once it has
// settled or after `longest` (a window that works never settles). The
// window should be visible and on top; scripts turn the BMP into a PNG. A
// window that goes meanwhile leaves no picture.
bool SaveWindowBitmap(HWND w, const std::wstring& path, Millis longest = Millis(3000));
// For scripts/screenshots: saves the window as name.bmp into the folder that
// MVT_SCREENSHOT_DIR names; does nothing when it is not set.
void Screenshot(HWND w, const wchar_t* name, Millis longest = Millis(3000));

//// Processes ////

// The command line CreateProcessW gets: each argument quoted so that
// CommandLineToArgvW and the C runtime give it back unchanged.
std::wstring QuoteArgument(const std::wstring& arg);
std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& args);

// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();

// A program started by a test. It is killed when the owner goes, and it
// lives in a kill-on-close job, so even a crashed test leaves nothing behind.
class ChildProcess {
  public:
    static constexpr UINT kKilledExitCode = 0xDEAD;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& o) noexcept;
    ChildProcess& operator=(ChildProcess&& o) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Returns 0, or the Win32 error when the program cannot be started.
    [[nodiscard]] DWORD Start(const std::wstring& program, const std::vector<std::wstring>& args,
                              const std::wstring& workFolder = {});
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.get(); }
    bool Running() const;
    // The exit code, or nullopt when it still runs at the deadline.
    std::optional<DWORD> WaitExit(Millis timeout = kWaitTimeout);
    // Ends the program if it still runs and waits (bounded) for the end;
    // WaitExit then gives kKilledExitCode.
    void Kill();

  private:
    void Release();

    platform::UniqueHandle process_;
    platform::UniqueHandle job_;
    DWORD id_ = 0;
};

}  // namespace ui
