/*
 * Checks the UI driver against two targets: a dialog the test builds in memory and runs modally on
 * a second thread of this process, and the probe program started as a child process.
 * TemplateBuilder assembles the dialog's DLGTEMPLATE word by word. OwnDialog starts the GUI
 * thread, whose dialog procedure publishes its window handle and, on OK, copies the control values
 * into a shared OwnDialogState. The test reads that state only after the thread has ended. Each
 * test finds windows by class, caption and process id, acts only through driver calls, then checks
 * the result both on screen and in what the target recorded.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/File.h"
#include "ui/UiDriver.h"
#include "ui/probe/UiProbeIds.h"

using namespace ui;

namespace {

//// A dialog of the test's own, on a GUI thread of its own ////

enum : int {
    // Consecutive ids from 200; the dialog procedure, the template and the kControls table all
    // refer to them by name, so the numbers themselves never appear elsewhere.
    kName = 200,  // edit
    kGreet,       // button: copies "Hello, <name>" into kGreeting
    kGreeting,    // static
    kRemember,    // auto check box
    kColours,     // list box with LBS_NOTIFY: the choice shows in kPicked
    kPicked,      // static
    kLocked,      // disabled button
};

// Builds a DLGTEMPLATE in memory: header, then DWORD-aligned items.
class TemplateBuilder {
  public:
    // Writes the fixed header: style, a zero extended style, the item count, position 10,10 and
    // the size in dialog units, an empty menu and class, the caption, then the point size and face
    // name that DS_SETFONT requires to follow the caption.
    TemplateBuilder(const std::wstring& caption, short cx, short cy) {
        DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        Dword(style);
        Dword(0);
        // Remembers where the item count sits so that Item can increment it in place; after two
        // DWORDs this index is 4.
        countAt_ = words_.size();
        Word(0);  // item count, patched as items are added
        for (short v : {short{10}, short{10}, cx, cy}) Word(static_cast<WORD>(v));
        Word(0);  // no menu
        Word(0);  // standard dialog class
        String(caption);
        Word(8);
        String(L"MS Shell Dlg");
    }

    // Appends one DLGITEMTEMPLATE. Items must start on a DWORD boundary, and since words_ holds
    // WORDs, an odd count means the next offset is 2 mod 4 and needs one padding word. Every item
    // is forced to be a visible child, and its class is written as 0xFFFF followed by a predefined
    // atom.
    void Item(WORD atom, int id, const std::wstring& text, DWORD style, short x, short y, short cx, short cy) {
        if (words_.size() % 2) Word(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(id));
        Word(0xFFFF);
        Word(atom);
        String(text);
        Word(0);  // no creation data
        // Keeps the header's count equal to the number of items appended, which is how many items
        // the dialog manager reads.
        ++words_[countAt_];
    }

    // The pointer stays valid only until the next Item call, because a push may reallocate words_;
    // OwnDialog adds all its items before the thread reads the template.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void String(const std::wstring& s) {
        for (wchar_t c : s) Word(static_cast<WORD>(c));
        Word(0);
    }
    std::vector<WORD> words_;  // WORD storage keeps the DWORD alignment of the start
    // Index of the item-count word inside words_.
    size_t countAt_ = 0;
};

// Ordinal class atoms of the predefined controls, written after 0xFFFF in each item.
constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kListBoxAtom = 0x0083;

// State shared by the GUI thread and the test thread. hwnd and ended are atomic because the test
// polls them while the dialog runs; the plain fields are written by the GUI thread and read only
// after Ended has joined it.
struct OwnDialogState {
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<bool> ended{false};
    // Read back by the dialog itself when OK is pressed.
    std::wstring name;
    bool remember = false;
    // Stays LB_ERR unless OK was pressed; after OK it holds the selected index, which is itself
    // LB_ERR when nothing is selected.
    int colour = LB_ERR;
    bool lockedClicked = false;
    INT_PTR result = 0;
};

// Text longer than the 256-character buffer is truncated.
std::wstring ItemText(HWND dlg, int id) {
    wchar_t buf[256] = L"";
    GetDlgItemTextW(dlg, id, buf, 256);
    return buf;
}

// The state pointer arrives as the WM_INITDIALOG parameter and is kept in DWLP_USER, so s is null
// for messages that come before it; only WM_COMMAND cases dereference s, and those follow
// initialisation.
INT_PTR CALLBACK OwnDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<OwnDialogState*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            // Stored first so that every later message finds the state through DWLP_USER.
            SetWindowLongPtrW(dlg, DWLP_USER, lp);
            s = reinterpret_cast<OwnDialogState*>(lp);
            for (const wchar_t* c : {L"Red", L"Green", L"Blue"})
                SendDlgItemMessageW(dlg, kColours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
            // Set only after the list is filled; the destructor waits for it before posting a
            // cancel, which needs an existing window.
            s->hwnd = dlg;
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kGreet:
                    // For example, with Bo in the edit the static becomes "Hello, Bo".
                    SetDlgItemTextW(dlg, kGreeting, (L"Hello, " + ItemText(dlg, kName)).c_str());
                    return TRUE;
                case kColours:
                    // LBS_NOTIFY on the list box is what makes it send LBN_SELCHANGE at all; other
                    // list notifications are ignored.
                    if (HIWORD(wp) == LBN_SELCHANGE) {
                        auto i = SendDlgItemMessageW(dlg, kColours, LB_GETCURSEL, 0, 0);
                        wchar_t buf[64] = L"";
                        SendDlgItemMessageW(dlg, kColours, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
                        SetDlgItemTextW(dlg, kPicked, buf);
                    }
                    return TRUE;
                case kLocked:
                    // The test expects this flag to stay false, since kLocked is created disabled
                    // and a click from the driver must be refused.
                    s->lockedClicked = true;
                    return TRUE;
                case IDOK:
                    // Values are copied before EndDialog, while the controls still exist.
                    s->name = ItemText(dlg, kName);
                    s->remember = IsDlgButtonChecked(dlg, kRemember) == BST_CHECKED;
                    s->colour = static_cast<int>(SendDlgItemMessageW(dlg, kColours, LB_GETCURSEL, 0, 0));
                    EndDialog(dlg, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, IDCANCEL);
                    return TRUE;
            }
            break;
    }
    // FALSE leaves every other message to the default dialog handling.
    return FALSE;
}

// Runs the dialog modally on its own thread, as a program's GUI thread would;
// the test thread drives it only through the driver.
class OwnDialog {
  public:
    // Builds nine controls into a 220 by 120 dialog-unit template, then starts the GUI thread.
    // Construction returns before the dialog appears, so tests wait for the window by its caption.
    explicit OwnDialog(const std::wstring& caption) : tmpl_(caption, 220, 120) {
        tmpl_.Item(kEditAtom, kName, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 140, 12);
        tmpl_.Item(kButtonAtom, kGreet, L"Greet", BS_PUSHBUTTON | WS_TABSTOP, 153, 6, 60, 14);
        tmpl_.Item(kStaticAtom, kGreeting, L"", SS_LEFT, 7, 24, 206, 10);
        tmpl_.Item(kButtonAtom, kRemember, L"Remember me", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 38, 100, 10);
        tmpl_.Item(kListBoxAtom, kColours, L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 52, 100, 40);
        tmpl_.Item(kStaticAtom, kPicked, L"", SS_LEFT, 113, 52, 100, 10);
        tmpl_.Item(kButtonAtom, kLocked, L"Locked", BS_PUSHBUTTON | WS_DISABLED, 113, 66, 50, 14);
        tmpl_.Item(kButtonAtom, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 107, 99, 50, 14);
        tmpl_.Item(kButtonAtom, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 163, 99, 50, 14);
        // The lambda captures this, so the object must stay in place until the destructor has
        // joined the thread.
        thread_ = std::thread([this] {
            state_.result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), tmpl_.get(), nullptr, OwnDialogProc,
                                                    reinterpret_cast<LPARAM>(&state_));
            // Set only after DialogBoxIndirectParamW has returned, so result is already written
            // and the window is gone.
            state_.ended = true;
        });
    }
    // Waiting for hwnd comes first because a cancel posted before the dialog window exists would
    // have no target, and the join would then block.
    ~OwnDialog() {
        // A failed test may leave the dialog open: close it, then join.
        WaitUntil([&] { return state_.ended || state_.hwnd; });
        if (!state_.ended) PostMessageW(state_.hwnd, WM_COMMAND, IDCANCEL, 0);
        if (thread_.joinable()) thread_.join();
    }
    // Joins the GUI thread once the dialog has ended by itself.
    const OwnDialogState& Ended() {
        // Joins only if ended came before WaitUntil's deadline; otherwise the state is returned
        // with the thread still running, and the destructor closes the dialog.
        if (WaitUntil([&] { return state_.ended.load(); }) && thread_.joinable()) thread_.join();
        return state_;
    }

  private:
    // Declared before state_ and thread_, so the template is built before the constructor body
    // starts the thread that reads it.
    TemplateBuilder tmpl_;
    OwnDialogState state_;
    std::thread thread_;
};

}  // namespace

// Drives every kind of control the dialog has, then checks that what the dialog recorded on OK
// matches what the driver did.
TEST(UiDriver, DrivesADialogOnAnotherThread) {
    const std::wstring caption = L"UI driver own dialog";
    OwnDialog own(caption);
    // #32770 is the dialog class; matching the caption and this process's id keeps out dialogs
    // from other tests.
    HWND dlg = WaitForTopWindow({L"#32770", caption, GetCurrentProcessId()});
    ASSERT_NE(dlg, nullptr);

    // Expected class, text and enabled state for each id; kLocked is the only disabled control,
    // and the statics are not listed.
    const struct {
        int id;
        const wchar_t* cls;
        const wchar_t* text;
        bool enabled;
    } kControls[] = {
        {kName, L"Edit", L"", true},          {kGreet, L"Button", L"Greet", true},
        {kRemember, L"Button", L"Remember me", true}, {kColours, L"ListBox", L"", true},
        {kLocked, L"Button", L"Locked", false}, {IDOK, L"Button", L"OK", true},
    };
    auto controls = EnumerateControls(dlg);
    for (const auto& want : kControls) {
        SCOPED_TRACE(want.id);
        auto it = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.id == want.id; });
        ASSERT_NE(it, controls.end());
        // Class names are compared without regard to case.
        EXPECT_EQ(_wcsicmp(it->className.c_str(), want.cls), 0) << it->className;
        EXPECT_EQ(it->text, want.text);
        EXPECT_EQ(it->enabled, want.enabled);
        // FindControl must return the same handle that enumeration found for that id.
        EXPECT_EQ(FindControl(dlg, want.id), it->hwnd);
    }
    EXPECT_EQ(FindControlByText(dlg, L"Button", L"Greet"), FindControl(dlg, kGreet));

    HWND name = FindControl(dlg, kName);
    // The round trip through GetText comes before the click, which makes the dialog read the edit
    // on its own thread.
    ASSERT_TRUE(SetText(name, L"Ada Lovelace"));
    EXPECT_EQ(GetText(name), L"Ada Lovelace");
    ASSERT_TRUE(ClickById(dlg, kGreet));
    // WaitForText polls because the greeting is written by the GUI thread after it has handled the
    // click.
    EXPECT_TRUE(WaitForText(FindControl(dlg, kGreeting), L"Hello, Ada Lovelace"));

    HWND remember = FindControl(dlg, kRemember);
    EXPECT_EQ(GetCheck(remember), BST_UNCHECKED);
    ASSERT_TRUE(SetCheck(remember, true));
    EXPECT_EQ(GetCheck(remember), BST_CHECKED);

    HWND colours = FindControl(dlg, kColours);
    EXPECT_EQ(ListBoxItems(colours), (std::vector<std::wstring>{L"Red", L"Green", L"Blue"}));
    // Nothing is selected until the driver picks an item.
    EXPECT_EQ(ListBoxSelection(colours), LB_ERR);
    // Index 2 is Blue; the static changes only if the dialog received LBN_SELCHANGE.
    ASSERT_TRUE(SelectListBoxItem(colours, 2));
    EXPECT_TRUE(WaitForText(FindControl(dlg, kPicked), L"Blue"));
    // Index 7 lies past the three items, so the selection must fail.
    EXPECT_FALSE(SelectListBoxItem(colours, 7));

    // A person cannot click a disabled button; the driver must refuse too.
    EXPECT_FALSE(ClickById(dlg, kLocked));

    ASSERT_TRUE(ClickById(dlg, IDOK));
    EXPECT_TRUE(WaitForWindowGone(dlg));
    // Ended joins the GUI thread, so the plain fields are read after their writer has stopped.
    const OwnDialogState& s = own.Ended();
    ASSERT_TRUE(s.ended);
    EXPECT_EQ(s.result, IDOK);
    EXPECT_EQ(s.name, L"Ada Lovelace");
    EXPECT_TRUE(s.remember);
    // Shows that the selection made through the driver was still in place when OK was pressed.
    EXPECT_EQ(s.colour, 2);
    EXPECT_FALSE(s.lockedClicked);
}

// Every driver call must return its failure value, rather than crash, when given a window that no
// longer exists or a null handle.
TEST(UiDriver, FailsCleanlyWhenThereIsNothingToDrive) {
    const Millis timeout{150};
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForTopWindow({L"#32770", L"No such window here", GetCurrentProcessId()}, timeout), nullptr);
    // It waited out its deadline rather than giving up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, timeout);
    // A predicate that is never true makes WaitUntil return false once the 20 ms are up.
    EXPECT_FALSE(WaitUntil([] { return false; }, Millis{20}));

    HWND gone = nullptr;
    {
        // Leaving the block runs the destructor, which cancels the dialog and joins the thread, so
        // gone then names a destroyed window.
        OwnDialog own(L"UI driver short-lived dialog");
        gone = WaitForTopWindow({L"#32770", L"UI driver short-lived dialog", GetCurrentProcessId()});
        ASSERT_NE(gone, nullptr);
    }
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(GetText(gone), std::nullopt);
    EXPECT_FALSE(SetText(gone, L"x"));
    EXPECT_FALSE(Click(gone));
    EXPECT_FALSE(Click(nullptr));
    // GetCheck reports failure as -1, a value distinct from the BST_ states.
    EXPECT_EQ(GetCheck(gone), -1);
    EXPECT_EQ(ListBoxItems(gone), std::nullopt);
    EXPECT_EQ(ListViewRows(gone), std::nullopt);
    EXPECT_FALSE(SaveWindowBitmap(gone, L"unused.bmp"));
}

//// The probe program, driven across processes ////

namespace {

// The probe is expected in the same folder as the test program.
std::wstring ProbePath() { return ProgramFolder() + L"ui_probe.exe"; }

// Creates a fresh temporary folder on construction and removes it with its contents on
// destruction; every test that uses it first asserts that path is not empty.
struct TempDir {
    std::wstring path = platform::MakeTempDirectory(L"mvt_ui_");
    ~TempDir() { platform::RemoveTree(path); }
};

}  // namespace

// Starts the probe in a temporary folder with a caption that is hard to quote, drives its combo
// box, list view and edit, answers its message box, and checks the exit code that encodes the
// choices.
TEST(UiDriver, DrivesAChildProgramAndAnswersItsMessageBox) {
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    // Quotes, a space before a trailing backslash: the argument must arrive whole.
    const std::wstring caption = L"Probe \"quoted\" C:\\a b\\";
    ChildProcess child;
    // Start returns 0 on success; the working folder is passed so the probe can show it in
    // IDT_PROBE_FOLDER.
    ASSERT_EQ(child.Start(ProbePath(), {L"--caption", caption}, work.path), 0u);
    // Finding the window by its exact caption shows that the quoted argument reached the child
    // intact.
    HWND dlg = WaitForTopWindow({L"#32770", caption, child.Id()});
    ASSERT_NE(dlg, nullptr);

    EXPECT_EQ(GetText(FindControl(dlg, IDT_PROBE_FOLDER)), work.path);

    HWND mode = FindControl(dlg, IDC_PROBE_MODE);
    EXPECT_EQ(ComboItems(mode), (std::vector<std::wstring>{L"Encrypt", L"Decrypt", L"Wipe"}));
    // The probe selects the first mode when it starts.
    EXPECT_EQ(ComboSelection(mode), 0);
    ASSERT_TRUE(SelectComboItem(mode, 2));
    EXPECT_EQ(ComboSelection(mode), 2);

    HWND files = FindControl(dlg, IDL_PROBE_FILES);
    auto rows = ListViewRows(files);
    ASSERT_TRUE(rows);
    // Three rows, of which the probe ticks only the second at start.
    ASSERT_EQ(rows->size(), 3u);
    const struct {
        const wchar_t* file;
        const wchar_t* size;
        bool checked;
    } kRows[] = {{L"alpha.txt", L"1 KB", false}, {L"beta.doc", L"12 KB", true}, {L"gamma.bin", L"3 MB", false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*rows)[i].cells, (std::vector<std::wstring>{kRows[i].file, kRows[i].size}));
        EXPECT_EQ((*rows)[i].checked, kRows[i].checked);
    }
    // Ticks the third row, which leaves two ticked files.
    ASSERT_TRUE(SetListViewChecked(files, 2, true));
    rows = ListViewRows(files);
    ASSERT_TRUE(rows);
    EXPECT_TRUE((*rows)[2].checked);

    ASSERT_TRUE(SetText(FindControl(dlg, IDE_PROBE_NAME), L"Grace"));
    ASSERT_TRUE(ClickById(dlg, IDB_PROBE_ASK));
    // The probe's handler blocks inside MessageBoxW, so the box is awaited by the child's id and
    // the box title.
    HWND box = WaitForMessageBox(child.Id(), L"UI probe question");
    ASSERT_NE(box, nullptr);
    auto info = ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, L"Keep \"Grace\"?");
    std::vector<int> ids;
    for (const Control& b : info->buttons) ids.push_back(b.id);
    // MB_YESNO gives exactly the Yes and No buttons, in that order.
    EXPECT_EQ(ids, (std::vector<int>{IDYES, IDNO}));
    // The dialog behind the box is disabled: a click on it must be refused.
    EXPECT_FALSE(ClickById(dlg, IDOK));
    // Answering lets the probe's MessageBoxW return, after which the probe writes the answer.
    ASSERT_TRUE(ClickById(box, IDYES));
    EXPECT_TRUE(WaitForWindowGone(box));
    EXPECT_TRUE(WaitForText(FindControl(dlg, IDT_PROBE_ANSWER), L"Yes"));

    ASSERT_TRUE(SetCheck(FindControl(dlg, IDX_PROBE_AGREE), true));
    ASSERT_TRUE(ClickById(dlg, IDOK));
    // Ticked box, third mode, two ticked files.
    EXPECT_EQ(child.WaitExit(), DWORD{PROBE_EXIT_AGREE + 2 * PROBE_EXIT_MODE + 2});
}

// Captures the probe's dialog to a BMP file, then checks the header fields against the window size
// and the pixels against the button-face colour.
TEST(UiDriver, SavesAChildWindowAsBitmap) {
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    ChildProcess child;
    ASSERT_EQ(child.Start(ProbePath(), {L"--caption", L"UI probe screenshot"}), 0u);
    HWND dlg = WaitForTopWindow({L"#32770", L"UI probe screenshot", child.Id()});
    ASSERT_NE(dlg, nullptr);

    // The picture is what the screen shows: out of the way of the centred
    // windows of other tests that run beside this one, and above them.
    RECT at;
    ASSERT_TRUE(GetWindowRect(dlg, &at));
    // Moves the dialog to the bottom-right corner of the screen, keeps its size, and puts it above
    // all non-topmost windows.
    SetWindowPos(dlg, HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - (at.right - at.left),
                 GetSystemMetrics(SM_CYSCREEN) - (at.bottom - at.top), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    const std::wstring path = work.path + L"\\probe.bmp";
    ASSERT_TRUE(SaveWindowBitmap(dlg, path));
    std::vector<std::uint8_t> bmp;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::ReadWholeFile(path, bmp, err)) << err;
    // The file must hold both headers before they are copied out.
    ASSERT_GT(bmp.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    BITMAPFILEHEADER bfh;
    BITMAPINFOHEADER bih;
    memcpy(&bfh, bmp.data(), sizeof(bfh));
    memcpy(&bih, bmp.data() + sizeof(bfh), sizeof(bih));
    RECT r;
    ASSERT_TRUE(GetWindowRect(dlg, &r));
    EXPECT_EQ(bfh.bfType, 0x4D42);
    // bfSize must equal the file's length.
    EXPECT_EQ(bfh.bfSize, bmp.size());
    EXPECT_EQ(bih.biWidth, r.right - r.left);
    EXPECT_EQ(bih.biHeight, r.bottom - r.top);
    // 24 bits per pixel, stored as three bytes in blue, green, red order.
    EXPECT_EQ(bih.biBitCount, 24);

    // The picture is the dialog: mostly its face colour, with text on it.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Each row is padded to a multiple of four bytes; for example, a 301-pixel row is 903 bytes,
    // and (903 + 3) & ~3 gives 904.
    const DWORD stride = (static_cast<DWORD>(bih.biWidth) * 3 + 3) & ~3u;
    size_t faceCount = 0, other = 0;
    for (LONG y = 0; y < bih.biHeight; ++y) {
        // Counting does not depend on row order, so rows are read from bfOffBits without regard to
        // bottom-up storage.
        const std::uint8_t* row = bmp.data() + bfh.bfOffBits + y * stride;
        for (LONG x = 0; x < bih.biWidth; ++x) {
            // Bytes are stored blue first, so they are reordered into an RGB value before
            // comparing with GetSysColor.
            COLORREF c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            (c == face ? faceCount : other)++;
        }
    }
    // More face-coloured pixels than others indicates the dialog itself, and at least one other
    // pixel indicates that something was drawn on it.
    EXPECT_GT(faceCount, other);
    EXPECT_GT(other, 0u);
}

// Checks that BuildCommandLine quotes arguments so that CommandLineToArgvW splits them back
// exactly, that Start reports a missing program, and that Kill ends a running child.
TEST(UiDriver, ChildProcessStartsQuotesAndKills) {
    const std::wstring program = L"C:\\Program Files\\x.exe";
    // Covers empty arguments, embedded quotes, trailing backslashes that could escape a closing
    // quote, tabs and doubled backslashes.
    const std::vector<std::wstring> kArgs[] = {
        {L"plain", L"two words", L""},
        {L"say \"hi\"", L"\"", L"\\\""},
        {L"C:\\dir\\", L"C:\\a b\\", L"\\\\server\\share\\x y\\\\"},
        {L"tab\there", L"a\\\\b", L"end\\"},
    };
    for (const auto& args : kArgs) {
        std::wstring line = BuildCommandLine(program, args);
        // The trace records the length rather than the line itself.
        SCOPED_TRACE(testing::Message() << "command line length " << line.size());
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
        ASSERT_NE(argv, nullptr);
        // argv[0] is the program path, which contains a space, so the expected list starts with it
        // and it too must come back whole.
        std::vector<std::wstring> back(argv, argv + argc);
        LocalFree(argv);
        std::vector<std::wstring> want{program};
        want.insert(want.end(), args.begin(), args.end());
        EXPECT_EQ(back, want);
    }

    ChildProcess missing;
    // Start returns the system error, and no process runs afterwards.
    EXPECT_EQ(missing.Start(ProgramFolder() + L"no_such_program.exe", {}), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_FALSE(missing.Running());
    // A zero wait on a process that never started gives no exit code.
    EXPECT_EQ(missing.WaitExit(Millis{0}), std::nullopt);

    ChildProcess child;
    ASSERT_EQ(child.Start(ProbePath(), {L"--caption", L"UI probe to kill"}), 0u);
    HWND dlg = WaitForTopWindow({L"#32770", L"UI probe to kill", child.Id()});
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(child.Running());
    // A zero wait on a running child returns nothing instead of blocking.
    EXPECT_EQ(child.WaitExit(Millis{0}), std::nullopt);
    child.Kill();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.WaitExit(), DWORD{ChildProcess::kKilledExitCode});
    // The killed process's dialog disappears with it.
    EXPECT_TRUE(WaitForWindowGone(dlg));
}
