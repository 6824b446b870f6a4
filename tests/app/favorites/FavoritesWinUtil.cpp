/*
 * Test helpers that drive the favorites window from gtest tests: they write a UTF-16 settings
 * file, bind a program to it, show the window on its own thread, read back list rows and saved
 * values, and answer message boxes, menus, drops and system file dialogs by posting messages and
 * polling. ShownWindow runs the dialog on a worker thread, and the test thread drives it through
 * the returned handle. WaitReady must succeed before the handle helpers are used. The destructor
 * cancels any dialogs still open before it joins the thread.
 */
#include "FavoritesWinUtil.h"

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "app/FavoritesDialogWin.h"
#include "app/FavoritesIds.h"
#include "app/MainCallsWin.h"
#include "app/MainStateWin.h"
#include "engine/KeyBlock.h"
#include "ui/UiDriver.h"
#include "util/BoundProgram.h"
#include "util/TestFiles.h"

namespace favtest {

namespace {

constexpr ui::Millis kCloseTimeout{10000};

// Each wchar_t becomes two bytes, low byte first, so only 16 bits per unit are kept; for example
// L'A' (0x0041) gives 0x41, 0x00.
std::vector<std::uint8_t> Utf16Le(const std::wstring& text) {
    std::vector<std::uint8_t> b;
    for (wchar_t ch : text) {
        b.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        b.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    return b;
}

// Defaults are set before the file text is applied, so keys absent from the file read back as
// their defaults.
void ReadFile(const std::wstring& path, C_MVT_INI_DATA& data, C_MVT_INI_FAV& favorites) {
    data.SETCONST(L"Morvantide", -1, 6, 64);
    data.SetDefaults();
    ini::ApplyIniText(ini::DecodeIniBytes(testutil::ReadBytes(path), true), data, &favorites);
}

// Unreadable text yields an empty caption rather than a failure.
std::wstring Caption(HWND w) { return ui::GetText(w).value_or(L""); }

}  // namespace

std::vector<std::uint8_t> WriteSettingsFile(const std::wstring& folder, const Options& o) {
    // The leading U+FEFF is written as FF FE, the UTF-16LE byte order mark. o.settings goes in
    // verbatim, and the header below starts with its own line break, so o.settings need not end
    // with one.
    std::wstring text = L"\xFEFF[Morvantide]\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n" + o.settings;
    text += L"\r\n[Favorites]\r\n";
    for (const auto& f : o.favorites) text += f + L"\r\n";
    const std::vector<std::uint8_t> bytes = Utf16Le(text);
    testutil::WriteBytes(folder + L"\\mvt.ini", bytes);
    // The exact bytes written are returned so a test can compare the file after the window saves.
    return bytes;
}

std::unique_ptr<MainProgram> MakeProgram(const std::wstring& dataFolder, const Options& o) {
    // Activated with the master channel; the options then pick the active channel.
    testutil::Activation activation;
    activation.passphrase = L"correct horse";
    activation.channel = C_MVT_PHRFILE::PHR_SLOT_A();
    auto p = testutil::BindProgram(
        dataFolder, {},
        [&](MainState& s) {
            if (!o.programDrive.empty()) s.Paths.ProgramDrive = o.programDrive;
            s.UsbMode = o.usbMode;
        },
        activation);
    MainObjects& obj = p->Objects;
    // The settings file must already be in dataFolder, since the read is expected to succeed.
    EXPECT_TRUE(C_MVT_INIFILE::WasRead(obj.IniFile.ReadIniFile()));
    obj.Texts.SetCurrentLanguage(o.language);
    obj.PhraseFile.SetSlotLabel(L"Channel ##");
    obj.PhraseFile.SetActiveSlot(o.slot);
    return p;
}

std::vector<std::wstring> FavoritesInFile(const std::wstring& settingsFile) {
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV favorites;
    ReadFile(settingsFile, data, favorites);
    std::vector<std::wstring> out;
    // Both bounds are inclusive; the result is empty when the lower bound exceeds the upper.
    for (std::int32_t i = favorites.P_FAVLBOUND(); i <= favorites.P_FAVUBOUND(); ++i)
        out.push_back(favorites.GETFAVORIT(i));
    return out;
}

int SettingInFile(const std::wstring& settingsFile, const wchar_t* key) {
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV favorites;
    ReadFile(settingsFile, data, favorites);
    // Keys match exactly and case-sensitively; entries mapped to Count are skipped. An unknown key
    // records a non-fatal failure and returns -1.
    for (const auto& k : ini::kIniKeys)
        if (std::wstring(k.key) == key && k.setting != IniSetting::Count) return data.Get(k.setting);
    ADD_FAILURE() << "no setting " << testing::PrintToString(std::wstring(key));
    return -1;
}

ShownWindow::ShownWindow(MainProgram& program, bool throughCommand, const OpenFilesSeam* openFiles)
    : program_(program) {
    // The dialog is modal, so it runs on its own thread while the test thread inspects and drives
    // it; done_ is set only after the dialog call has returned.
    thread_ = std::thread([this, throughCommand, openFiles] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        if (throughCommand) {
            maincalls::RunFavoritesCommand(nullptr, program_);
        } else {
            // The window alone: only what it takes.
            MainState& s = program_.State;
            MainObjects& o = program_.Objects;
            const FavoritesDialogData data{s.Paths.ProgramDrive, s.Paths.SettingsFilePath, s.UsbMode};
            const FavoritesDialogServices services{o.Favorites,   o.Settings, o.IniFile,  o.Texts,
                                                   o.PhraseFile, o.FileInfo, s.Dialogs, nullptr, openFiles};
            // result_ is set only on this path; through the command it keeps its initial value.
            result_ = ShowFavoritesDialog(nullptr, data, services);
        }
        done_ = true;
    });
}

ShownWindow::~ShownWindow() {
    if (!done_) {
        // A failed test may leave the window, a box or a run open: the end
        // request closes every dialog of the program without asking.
        program_.State.Dialogs.EndRequested = true;
        // Every poll posts IDCANCEL again to every dialog of this process, so boxes opened while
        // closing are also cancelled, for up to 10000 ms; join then waits for the thread
        // regardless.
        ui::WaitUntil(
            [&] {
                for (HWND d : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                return done_.load();
            },
            kCloseTimeout);
    }
    thread_.join();
}

// Ready means a standard dialog-class window with the current language's favorites caption exists
// and its Manage button is enabled. Returns nullptr if that is not reached within the default
// wait.
HWND ShownWindow::WaitReady() {
    const std::wstring caption = program_.Objects.Texts.GetText(txt::kFavorites);
    ui::WaitUntil([&] {
        window_ = ui::FindTopWindow({L"#32770", caption, GetCurrentProcessId()});
        return window_ && IsWindowEnabled(GetDlgItem(window_, IDB_FAV_MANAGE));
    });
    if (!window_ || !IsWindowEnabled(GetDlgItem(window_, IDB_FAV_MANAGE))) return nullptr;
    Settle(window_);
    return window_;
}

// True once the worker thread has returned from the dialog within 10000 ms.
bool ShownWindow::WaitClosed() {
    return ui::WaitUntil([&] { return done_.load(); }, kCloseTimeout);
}

// Missing columns give empty strings, and an unreadable list gives no rows. The image index is
// read per item with LVM_GETITEMW and LVIF_IMAGE.
std::vector<Row> Rows(HWND window) {
    HWND list = GetDlgItem(window, IDC_FAV_LIST);
    std::vector<Row> out;
    const auto rows = ui::ListViewRows(list);
    if (!rows) return out;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        Row r;
        r.name = (*rows)[i].cells.size() > 0 ? (*rows)[i].cells[0] : L"";
        r.folder = (*rows)[i].cells.size() > 1 ? (*rows)[i].cells[1] : L"";
        r.selected = (*rows)[i].selected;
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        r.image = item.iImage;
        out.push_back(r);
    }
    return out;
}

// A sent WM_NULL only returns once the window's thread is back in a message loop; the bounded
// send's result is ignored.
void Settle(HWND window) { (void)ui::SendBounded(window, WM_NULL); }

// A missing control counts as hidden and disabled, since GetDlgItem returns null.
bool Shows(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

// The owner itself is excluded, and an empty caption matches any owned dialog. Returns nullptr on
// timeout.
HWND WaitForOwned(HWND owner, const std::wstring& caption, ui::Millis timeout) {
    HWND found = nullptr;
    ui::WaitUntil(
        [&] {
            for (HWND d : ui::FindDialogs(GetCurrentProcessId())) {
                if (d != owner && GetWindow(d, GW_OWNER) == owner && (caption.empty() || Caption(d) == caption)) {
                    found = d;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// The text is read before the click; it is empty when the box could not be read.
std::wstring AnswerBox(HWND owner, int button) {
    HWND box = WaitForOwned(owner);
    if (!box) {
        ADD_FAILURE() << "no message box";
        return {};
    }
    const auto info = ui::ReadMessageBox(box);
    EXPECT_TRUE(ui::ClickById(box, button));
    EXPECT_TRUE(ui::WaitForWindowGone(box));
    return info ? info->text : std::wstring();
}

// DROPFILES puts the names after the header, each NUL-terminated, plus one final NUL. For
// {"a.txt", "b"} that is 1 + 6 + 2 = 9 wchar_t. GHND zero-fills the block, so the terminators are
// already there and copy skips them.
void DropFiles(HWND window, const std::vector<std::wstring>& names, POINT clientPoint) {
    std::size_t chars = 1;
    for (const auto& n : names) chars += n.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = clientPoint;
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<std::uint8_t*>(drop) + sizeof(DROPFILES));
    for (const auto& n : names) {
        std::copy(n.begin(), n.end(), text);
        text += n.size() + 1;
    }
    GlobalUnlock(memory);
    // The window frees it with DragFinish, as it would a shell drop.
    ASSERT_TRUE(PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0));
}

// The point is in the window's client coordinates, matching fNC FALSE in DropFiles.
POINT ListCentre(HWND window) {
    RECT r;
    GetWindowRect(GetDlgItem(window, IDC_FAV_LIST), &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(window, &p);
    return p;
}

namespace {

// Counts the Add button's commands that the window has finished with: the
// menu it opens has closed by then, or the command was refused while the
// window was busy.
std::atomic<HWND> g_addWindow{nullptr};
std::atomic<int> g_addsEnded{0};

// WH_CALLWNDPROCRET runs after the window procedure returns, so the count rises only once the Add
// command has fully finished.
LRESULT CALLBACK CountAddsEnded(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && m->hwnd == g_addWindow.load() && m->message == WM_COMMAND &&
        LOWORD(m->wParam) == IDB_FAV_ADD)
        ++g_addsEnded;
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

// The hook watches only the window's thread. Unhook removes it and clears g_addWindow on every
// return path, so a later call starts clean.
bool ChooseAddItem(HWND window, int item) {
    g_addWindow = window;
    struct Unhook {
        HHOOK h;
        ~Unhook() {
            if (h) UnhookWindowsHookEx(h);
            g_addWindow = nullptr;
        }
    } hook{SetWindowsHookExW(WH_CALLWNDPROCRET, CountAddsEnded, nullptr, GetWindowThreadProcessId(window, nullptr))};
    if (!hook.h) return false;
    // On a busy screen another program's window can come to the front and
    // close the menu before it is seen: the click is then made again.
    const auto deadline = std::chrono::steady_clock::now() + ui::kWaitTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The count is taken before each click, so a change means this click's command ended
        // without a menu being found.
        const int ended = g_addsEnded;
        if (!ui::ClickById(window, IDB_FAV_ADD)) return false;
        HWND menu = nullptr;
        if (!ui::WaitUntil([&] {
                menu = ui::FindTopWindow({L"#32768", L"", GetCurrentProcessId()});
                return menu != nullptr || g_addsEnded != ended;
            }))
            return false;
        // The command ended without a menu, so the click is retried until kWaitTimeout.
        if (!menu) continue;
        // Keys reach the menu's loop on the window's thread as a person's would.
        for (int i = 0; i <= item; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        return ui::WaitForWindowGone(menu);
    }
    return false;
}

namespace {

// Tries the two file-name control IDs first, taking the control itself if it is an Edit or an Edit
// inside it. Otherwise it falls back to the first visible Edit in the dialog.
HWND FileNameEdit(HWND dialog) {
    for (int id : {0x480 /* edt1 */, 0x47C /* cmb13 */}) {
        HWND c = GetDlgItem(dialog, id);
        if (!c || !IsWindowVisible(c)) continue;
        if (ui::ClassOf(c) == L"Edit") return c;
        if (HWND inner = FindWindowExW(c, nullptr, L"Edit", nullptr)) return inner;
    }
    for (const auto& c : ui::EnumerateControls(dialog))
        if (c.className == L"Edit" && c.visible) return c.hwnd;
    return nullptr;
}

}  // namespace

// Typing a folder and pressing OK navigates there, and the dialog clears the edit. The wait treats
// unreadable text as "x", so only a real empty field counts.
bool ChooseFiles(HWND window, const std::wstring& folder, const std::vector<std::wstring>& names) {
    HWND dialog = WaitForOwned(window, {}, ui::kSystemDialogTimeout);
    HWND edit = dialog ? FileNameEdit(dialog) : nullptr;
    if (!edit) return false;
    // Into the folder first, then the names in it, as a person types them.
    if (!ui::SetText(edit, folder) || !ui::ClickById(dialog, IDOK)) return false;
    if (!ui::WaitUntil([&] { return ui::GetText(edit).value_or(L"x").empty(); }, ui::kSystemDialogTimeout)) return false;
    std::wstring typed;
    // Several names are quoted and space-separated, e.g. {a, b} gives "a" "b"; a single name is
    // typed bare.
    for (const auto& n : names) typed += (typed.empty() ? L"\"" : L" \"") + n + L"\"";
    if (names.size() == 1) typed = names[0];
    if (!ui::SetText(edit, typed) || !ui::ClickById(dialog, IDOK)) return false;
    return ui::WaitForWindowGone(dialog, ui::kSystemDialogTimeout);
}

// Returns false if no dialog owned by the window appears, selection or OK fails, or the dialog
// does not close in time.
bool ChooseFolder(HWND window, const std::wstring& folder) {
    HWND dialog = WaitForOwned(window, {}, ui::kSystemDialogTimeout);
    if (!dialog) return false;
    if (!ui::SelectInFolderDialog(dialog, folder) || !ui::ClickById(dialog, IDOK)) return false;
    return ui::WaitForWindowGone(dialog, ui::kSystemDialogTimeout);
}

}  // namespace favtest
