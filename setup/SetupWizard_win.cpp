// The setup wizard: one dialog whose pages show, hide and relabel its
// controls. Page 1 language and agreement (after the preparation), 2 the
// route, 3 the target folder or USB drive, 4 confirmation and the
// installation, 5 finish. The template is Setup.rc.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "settings/DialogHelpers.h"
#include "ui/ControlHookWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "setup/SetupIds.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"

namespace {

using namespace setup;

constexpr UINT_PTR kTimerDetected = 820;
constexpr UINT_PTR kTimerPicture = 821;
// Posted when the drive list closes: handled after the list's own
// notifications of the choice, whatever their order.
constexpr UINT WMAPP_DRIVE_TAKEN = WM_APP + 1;

// The short names of the folders that exist become long ones:
// "C:\PROGRA~1\X" lies in Program Files, and only the long form says so.
std::wstring LongPathOf(const std::wstring& full) {
    std::wstring head = full, tail;
    for (;;) {
        const DWORD need = GetLongPathNameW(head.c_str(), nullptr, 0);
        if (need != 0) {
            std::wstring longer(need, L'\0');
            const DWORD got = GetLongPathNameW(head.c_str(), longer.data(), need);
            if (got != 0 && got < need) {
                longer.resize(got);
                return longer + tail;
            }
        }
        const std::size_t at = head.find_last_of(L'\\');
        if (at == std::wstring::npos || at < 3) return full;
        tail = head.substr(at) + tail;
        head.resize(at);
    }
}

std::optional<std::wstring> FullPathOf(const std::wstring& path) {
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return std::nullopt;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return std::nullopt;
    full.resize(got);
    return LongPathOf(full);
}

using ctl::Show;
using ctl::Enable;
using ctl::SetText;
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void SetShield(HWND d, bool on) { SendDlgItemMessageW(d, IDOK, BCM_SETSHIELD, 0, on ? 1 : 0); }
void SetFont(HWND d, int id, HFONT f) { SendDlgItemMessageW(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE); }

std::wstring ControlText(HWND d, int id) {
    HWND c = GetDlgItem(d, id);
    const int n = GetWindowTextLengthW(c);
    std::wstring t(static_cast<std::size_t>(n) + 1, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(c, t.data(), n + 1)));
    return t;
}

// The wizard's state: the conventions come from SuiteDialog, whose guard
// every worker of the wizard runs through; the preparation runs once the
// wizard is on screen.
class Wizard final : public SuiteDialog {
  public:
    explicit Wizard(SetupState& state) : SuiteDialog(state.dialogs, Options{.faultTold = true}), s(state) {}
    void DeviceChange(HWND d, WPARAM wp, LPARAM lp);

  private:
    INT_PTR Message(HWND d, UINT msg, WPARAM wp, LPARAM lp) override;
    void Started(HWND d) override;
    void Ready(HWND d) override;
    platform::Outcome prepared_ = platform::Outcome::Done();
    platform::UniqueGdiObject<HBITMAP> side_;  // shown by the side picture's control
    int page_ = 1;
    int route_ = kRouteFolder;
    platform::UniqueGdiObject<HFONT> fonts_[5];  // F1 .. F5; the controls only borrow them

    SetupState& s;
    HWND savedFocus = nullptr;

    std::wstring T(int id) const { return s.T(id); }
    void Init(HWND d);
    void CreateFonts(HWND d);
    void ShowAgreement(HWND d);
    void Relabel(HWND d);
    void Command(HWND d, int id, int code);
    void Page1Continue(HWND d);
    void Page2Continue(HWND d);
    void Page2Back(HWND d);
    void Page3Continue(HWND d);
    void Page3Back(HWND d);
    // The target page again, after a failure that kept it from page 4.
    void BackToTargetPage(HWND d);
    void ShowTargetChoice(HWND d);
    void Page4Back(HWND d);
    void TargetChanged(HWND d);
    void Browse(HWND d);
    void DriveChosen(HWND d);
    void Install(HWND d);
    void Finish(HWND d);
    void StopTimers(HWND d) {
        KillTimer(d, kTimerDetected);
        KillTimer(d, kTimerPicture);
    }
    void ClearDetected(HWND d) {
        Show(d, IDC_SETUP_DRIVE_ICON, false);
        Show(d, IDC_SETUP_DETECTED, false);
        SetText(d, IDC_SETUP_DETECTED, L"");
    }
    std::wstring FillDrives(HWND d) { return FillDriveCombo(s, Guard(), d, IDC_SETUP_DRIVES); }
};

// A control's font: its face, and its size in points on this screen.
struct DialogFont {
    LOGFONTW face;
    int points, ppi;
};
std::optional<DialogFont> ReadDialogFont(HWND control) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    DialogFont f = {};
    if (!font || !GetObjectW(font, sizeof(f.face), &f.face)) return std::nullopt;
    const platform::ScopedWindowDC screen(nullptr);
    f.ppi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    f.points = static_cast<int>(std::lround(std::abs(f.face.lfHeight) * 72.0 / f.ppi));
    return f;
}

// The wizard's five fonts, made from the dialog font's face and size as
// the heading has it.
void Wizard::CreateFonts(HWND d) {
    const std::optional<DialogFont> font = ReadDialogFont(GetDlgItem(d, IDC_SETUP_HEAD));
    if (!font) return;
    const LOGFONTW& lf = font->face;
    const int points = font->points, ppi = font->ppi;
    const struct {
        int add, weight;
    } kinds[5] = {{4, FW_BOLD}, {0, FW_NORMAL}, {2, FW_NORMAL}, {0, FW_BOLD}, {4, FW_BOLD}};
    for (int i = 0; i < 5; ++i) {
        LOGFONTW f = lf;
        f.lfHeight = -MulDiv(points + kinds[i].add, ppi, 72);
        f.lfWidth = 0;
        f.lfWeight = kinds[i].weight;
        fonts_[i].reset(CreateFontIndirectW(&f));
    }
    SetFont(d, IDC_SETUP_HEAD, fonts_[0].get());
    SetFont(d, IDC_SETUP_FINISH_HEAD, fonts_[4].get());
    SetFont(d, IDC_SETUP_DETECTED, fonts_[3].get());
}

// The page's text box takes the focus on Tab without having its whole
// text selected, which would also scroll it to its end: it stays where the
// reader is, at the top of the agreement.
LRESULT TextBoxHook(HWND box, UINT msg, WPARAM wp, LPARAM lp, WNDPROC own) {
    const LRESULT r = CallWindowProcW(own, box, msg, wp, lp);
    return msg == WM_GETDLGCODE ? r & ~static_cast<LRESULT>(DLGC_HASSETSEL) : r;
}

// A box that could not be hooked has its text selected on Tab, as any.
void KeepTextBoxSelection(HWND d) { HookControl(GetDlgItem(d, IDC_SETUP_TEXT), TextBoxHook); }

void Wizard::ShowAgreement(HWND d) {
    const int language = s.texts.CurrentLanguage();
    const std::wstring& text =
        s.agreements[language == 0 ? 0 : language == C_LANGUAGE::FrenchIndex() ? 2 : 1];
    SetFont(d, IDC_SETUP_TEXT, fonts_[1].get());
    SetText(d, IDC_SETUP_TEXT, text);
}

// The side picture at its slot's size in this session's DPI, drawn here
// rather than stretched by its control.
HBITMAP DrawSidePicture(HWND d) {
    const HWND control = GetDlgItem(d, IDC_SETUP_SIDE);
    RECT slot{5, 10, 5 + 60, 10 + 185};
    MapDialogRect(d, &slot);
    const int w = slot.right - slot.left, h = slot.bottom - slot.top;
    SetWindowPos(control, nullptr, slot.left, slot.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<std::uint8_t> motif;
    // RT_RCDATA
    if (const HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(IDB_SETUP_SIDE), MAKEINTRESOURCEW(10))) {
        const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, res)));
        if (bytes) motif.assign(bytes, bytes + SizeofResource(nullptr, res));
    }
    const std::vector<std::uint32_t> pixels = SidePicture(w, h, 0x2a5ea8, 0x0c2447, motif, kSideMotifSize);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || pixels.empty()) return bitmap;
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return bitmap;
}

void Wizard::Init(HWND d) {
    side_.reset(DrawSidePicture(d));
    KeepTextBoxSelection(d);
    s.target = TrimTargetText(s.defaultTarget);
    SetWindowIcons(d, IDI_SETUP);
    SetWindowTextW(d, kCaption);
    instance::MarkInstanceWindow(d, instance::kSetupInstanceMarker, instance::kSetupMutexName, IDC_SETUP_INSTANCE);
    Show(d, IDC_SETUP_INSTANCE, false);
    SetText(d, IDC_SETUP_HEAD, T(sutxt::kPreparing));
    SetText(d, IDC_SETUP_WAIT, T(sutxt::kPleaseWait));
    Relabel(d);
    StartAfterShow(d);
}

void Wizard::Started(HWND d) {
    // "Please wait..." is seen while the preparation runs.
    ShowWindow(d, SW_SHOW);
    CreateFonts(d);
    s.underProgramFiles = IsUnderProgramFiles(s.target, s.programFiles);
    prepared_ = RunSetupPreparing(s, Guard(), d);
}

void Wizard::Ready(HWND d) {
    // Texts first, the button that finishes the page last.
    if (!prepared_.Ok()) {
        page_ = 5;
        SetText(d, IDOK, T(sutxt::kFinish));
        SetText(d, IDC_SETUP_REASON, SetupMessage(s, prepared_, ToldOn::Page));
        SetText(d, IDC_SETUP_HEAD, T(sutxt::kNotPossible));
        Show(d, IDC_SETUP_WAIT, false);
        Show(d, IDC_SETUP_REASON, true);
        Enable(d, IDOK, true);
        Show(d, IDOK, true);
        return;
    }
    Show(d, IDC_SETUP_HEAD, false);
    Show(d, IDC_SETUP_WAIT, false);
    s.texts.FillLanguageCombo(d, IDC_SETUP_LANGUAGE);
    ShowAgreement(d);
    Enable(d, IDOK, false);
    for (int id : {IDC_SETUP_TEXT, IDC_SETUP_LANGUAGE, IDC_SETUP_AGREED, IDCANCEL, IDOK}) Show(d, id, true);
}

void Wizard::Relabel(HWND d) {
    SetText(d, IDC_SETUP_AGREED, T(sutxt::kAgreementAccepted));
    SetText(d, IDC_SETUP_ROUTE_FOLDER, T(sutxt::kRouteFolder));
    SetText(d, IDC_SETUP_ROUTE_USB, T(sutxt::kRouteUsb));
    SetText(d, IDC_SETUP_BROWSE, L"&" + T(sutxt::kExplore));
    SetText(d, IDC_SETUP_START_MENU, T(sutxt::kStartMenuEntry));
    SetText(d, IDC_SETUP_TARGET_HEAD, T(sutxt::kDestination));
    SetText(d, IDC_SETUP_PROGRESS_HEAD, T(sutxt::kProgress));
    SetText(d, IDOK, T(sutxt::kContinue) + L" >");
    SetText(d, IDCANCEL, T(sutxt::kCancel));
    SetText(d, IDC_SETUP_BACK, L"< " + T(sutxt::kBack));
    SetText(d, IDC_SETUP_DRIVE_HEAD, T(sutxt::kDestinationDrive));
}

void Wizard::Page1Continue(HWND d) {
    SetShield(d, false);
    s.agreed = Checked(d, IDC_SETUP_AGREED);
    s.texts.SelectLanguageByName(d, IDC_SETUP_LANGUAGE);
    Show(d, IDC_SETUP_LANGUAGE, false);
    Show(d, IDC_SETUP_AGREED, false);
    SetFont(d, IDC_SETUP_TEXT, fonts_[2].get());
    SetText(d, IDC_SETUP_TEXT, PageText(s, route_, 1));
    SetText(d, IDOK, T(sutxt::kContinue) + L" >");
    for (int id : {IDC_SETUP_ROUTE_FOLDER, IDC_SETUP_ROUTE_USB, IDC_SETUP_BACK}) Show(d, id, true);
    CheckRadioButton(d, IDC_SETUP_ROUTE_FOLDER, IDC_SETUP_ROUTE_USB, route_);
    Enable(d, IDOK, true);
    page_ = 2;
}

void Wizard::Page2Continue(HWND d) {
    SetShield(d, false);
    route_ = Checked(d, IDC_SETUP_ROUTE_USB) ? kRouteUsb : kRouteFolder;
    Show(d, IDC_SETUP_ROUTE_FOLDER, false);
    Show(d, IDC_SETUP_ROUTE_USB, false);
    ShowTargetChoice(d);
    page_ = 3;
}

// Page 3's controls for the route: the target box, or the drive list
// filled anew with no drive chosen.
void Wizard::ShowTargetChoice(HWND d) {
    if (route_ == kRouteFolder) {
        SetText(d, IDC_SETUP_TARGET, s.target);
        for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU}) Show(d, id, true);
        s.underProgramFiles = IsUnderProgramFiles(s.target, s.programFiles);
        Enable(d, IDC_SETUP_START_MENU, s.underProgramFiles);
        Check(d, IDC_SETUP_START_MENU, s.underProgramFiles && s.startMenu);
        Enable(d, IDOK, true);
    } else {
        StopTimers(d);
        SetText(d, IDC_SETUP_USB_FOLDER, L"");
        SetText(d, IDC_SETUP_DETECTED, L"");
        for (int id : {IDC_SETUP_DETECTED, IDC_SETUP_USB_FOLDER, IDC_SETUP_DRIVE_HEAD, IDC_SETUP_DRIVES}) Show(d, id, true);
        FillDrives(d);
        Enable(d, IDC_SETUP_DRIVE_HEAD, true);
        Enable(d, IDC_SETUP_DRIVES, true);
        Enable(d, IDOK, false);
        s.usbDrive.clear();
        // Continue is greyed until a drive is chosen: the list is what acts.
        SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_SETUP_DRIVES)), TRUE);
    }
}

void Wizard::Page2Back(HWND d) {
    SetShield(d, false);
    route_ = Checked(d, IDC_SETUP_ROUTE_USB) ? kRouteUsb : kRouteFolder;
    for (int id : {IDC_SETUP_BACK, IDC_SETUP_ROUTE_USB, IDC_SETUP_ROUTE_FOLDER}) Show(d, id, false);
    Show(d, IDC_SETUP_LANGUAGE, true);
    Show(d, IDC_SETUP_AGREED, true);
    Check(d, IDC_SETUP_AGREED, s.agreed);
    Enable(d, IDOK, s.agreed);
    ShowAgreement(d);
    page_ = 1;
}

void Wizard::TargetChanged(HWND d) {
    s.target = NormaliseTargetPath(TrimTargetText(ControlText(d, IDC_SETUP_TARGET)), s.programFiles);
    const bool under = IsUnderProgramFiles(s.target, s.programFiles);
    if (under == s.underProgramFiles) return;
    s.underProgramFiles = under;
    // Start-menu entries come only from the install helper, which only
    // targets in Program Files use; the choice is kept for the way back.
    Enable(d, IDC_SETUP_START_MENU, under);
    Check(d, IDC_SETUP_START_MENU, under && s.startMenu);
}

void Wizard::Browse(HWND d) {
    std::wstring chosen;
    if (!BrowseForFolder(d, L"", L"", {}, chosen)) return;
    chosen = StripTrailingBackslashes(chosen);
    if (chosen.size() == 2 && chosen[1] == L':') chosen += L'\\';
    if (platform::FileExists(chosen)) chosen = StripTrailingBackslashes(FolderOf(chosen));
    if (!platform::DirectoryExists(chosen)) return;
    if (IsProgramFilesFolder(chosen, s.programFiles)) chosen = WithProductFolder(chosen, s.programFiles);
    s.target = StripTrailingBackslashes(chosen);
    SetText(d, IDC_SETUP_TARGET, s.target);
}

void Wizard::DriveChosen(HWND d) {
    StopTimers(d);
    ClearDetected(d);
    s.usbDrive.clear();
    const LRESULT sel = SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETCURSEL, 0, 0);
    wchar_t entry[64] = {};
    if (sel != CB_ERR && SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETLBTEXTLEN, sel, 0) < 64)
        SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(entry));
    if (entry[0] && entry[1] == L':') {
        s.usbDrive.assign(entry, 2);
        Enable(d, IDOK, true);
        SetTimer(d, kTimerDetected, 2000, nullptr);
        SetText(d, IDC_SETUP_USB_FOLDER, s.usbDrive + kUsbSubfolder);
    } else {
        Enable(d, IDOK, false);
        SetText(d, IDC_SETUP_USB_FOLDER, L"");
    }
}

void Wizard::DeviceChange(HWND d, WPARAM wp, LPARAM lp) {
    // Not while a worker runs: the write test's drive stays the chosen one.
    if (page_ != 3 || route_ != kRouteUsb || Guard().Busy()) return;
    if (wp != DBT_DEVICEARRIVAL && wp != DBT_DEVICEREMOVECOMPLETE) return;
    const wchar_t letter = DriveLetterOfBroadcast(lp);
    if (letter < L'A') return;
    // Probed on workers: a slow drive never stalls the wizard.
    const std::wstring root = std::wstring(1, letter) + L":\\";
    bool remote = false;
    // A probe that failed counts the drive as local: the refill's own listing decides what is offered.
    platform::Ignore(
        Guard().Run([&] { remote = (s.driveType ? s.driveType(root) : GetDriveTypeW(root.c_str())) == DRIVE_REMOTE; }));
    if (remote) return;
    const std::wstring previous = s.usbDrive;
    const std::wstring listed = FillDrives(d);
    const auto select = [&](wchar_t drive) {
        const LRESULT n = SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 1; i < n; ++i) {
            wchar_t entry[64] = {};
            if (SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETLBTEXTLEN, i, 0) >= 64) continue;
            SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
            if (entry[0] == drive) SendDlgItemMessageW(d, IDC_SETUP_DRIVES, CB_SETCURSEL, i, 0);
        }
    };
    if (wp == DBT_DEVICEARRIVAL && listed.find(letter) != std::wstring::npos) {
        s.usbDrive = std::wstring(1, letter) + L':';
        select(letter);
        SetText(d, IDC_SETUP_DETECTED, s.usbDrive + L" " + T(sutxt::kDetected));
        SetText(d, IDC_SETUP_USB_FOLDER, s.usbDrive + kUsbSubfolder);
        Show(d, IDC_SETUP_DETECTED, true);
        Enable(d, IDOK, true);
        SetFocus(GetDlgItem(d, IDOK));
        SetTimer(d, kTimerDetected, 2000, nullptr);
        return;
    }
    // A drive that is not fit for the suite is no reason to change the
    // choice made before; a removal clears it.
    if (wp == DBT_DEVICEARRIVAL && !previous.empty() && listed.find(previous[0]) != std::wstring::npos) {
        s.usbDrive = previous;
        select(previous[0]);
        return;
    }
    StopTimers(d);
    s.usbDrive.clear();
    ClearDetected(d);
    SetText(d, IDC_SETUP_USB_FOLDER, L"");
    Enable(d, IDOK, false);
}

void Wizard::Page3Continue(HWND d) {
    SetShield(d, false);
    StopTimers(d);
    for (int id : {IDOK, IDCANCEL, IDC_SETUP_BACK, IDC_SETUP_DRIVE_HEAD, IDC_SETUP_DRIVES}) Enable(d, id, false);
    ClearDetected(d);
    const BusyGuard::Hold busy(Guard());
    EnableCloseItem(d, false);
    if (route_ == kRouteUsb && !IsPathWritable(Guard(), s.usbDrive)) {
        MessageBoxW(d, FillPlaceholders(T(sutxt::kDriveNotReady), s.usbDrive).c_str(), kCaption,
                    MB_OK | MB_ICONINFORMATION);
        FillDrives(d);
        EnableCloseItem(d, true);
        for (int id : {IDC_SETUP_DRIVE_HEAD, IDC_SETUP_DRIVES, IDC_SETUP_BACK, IDCANCEL}) Enable(d, id, true);
        SetText(d, IDC_SETUP_USB_FOLDER, L"");
        s.usbDrive.clear();
        return;
    }
    if (route_ == kRouteFolder) {
        // Made whole before the product's folder is added and before the
        // Program Files tests: "D:\." is the drive root, and
        // "C:\Program Files\..\Windows" is not in Program Files.
        const std::optional<std::wstring> folder = DecideTargetFolder(s.target, s.programFiles, FullPathOf);
        if (!folder) {
            MessageBoxW(d, FillPlaceholders(T(sutxt::kTargetNotWhole), s.target).c_str(), kCaption,
                        MB_OK | MB_ICONWARNING);
            EnableCloseItem(d, true);
            for (int id : {IDOK, IDC_SETUP_BACK, IDCANCEL}) Enable(d, id, true);
            return;
        }
        s.target = *folder;
        for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU})
            Show(d, id, false);
        s.underProgramFiles = IsUnderProgramFiles(s.target, s.programFiles);
        // The helper installs into Program Files\<last folder>: every check
        // looks at that folder.
        s.installFolder = s.underProgramFiles ? s.programFiles + LastComponent(s.target) : s.target;
    } else {
        Show(d, IDC_SETUP_DRIVE_HEAD, false);
        Show(d, IDC_SETUP_DRIVES, false);
        SetText(d, IDC_SETUP_USB_FOLDER, L"");
        Show(d, IDC_SETUP_USB_FOLDER, false);
        ClearDetected(d);
        s.underProgramFiles = false;
        s.installFolder = s.usbDrive + kUsbSubfolder;
    }
    Enable(d, IDC_SETUP_BACK, true);
    Enable(d, IDCANCEL, true);
    s.installFolder = StripTrailingBackslashes(s.installFolder);
    if (!s.underProgramFiles) {
        const std::wstring folder = s.installFolder;
        // Not restored, an update cut off before looks like a new
        // installation: one that cannot be is told, and the page stays.
        platform::Outcome restored = platform::Outcome::Done();
        const platform::Outcome ran = Guard().Run([&] { restored = RestoreCutOffFiles(s, folder, true); });
        if (!ran.Ok()) restored = platform::Outcome::WorkerFailed(ran.System(), sutxt::kPreparingFailed);
        if (!restored.Ok()) {
            MessageBoxW(d, SetupMessage(s, restored, ToldOn::Box).c_str(), kCaption, MB_OK | MB_ICONWARNING);
            BackToTargetPage(d);
            return;
        }
    }
    s.existing = platform::FileExists(s.installFolder + L"\\mvt.exe");
    SetText(d, IDOK, T(s.existing ? sutxt::kUpdate : sutxt::kInstall) + L" >");
    SetShield(d, s.underProgramFiles);
    Enable(d, IDOK, true);
    EnableCloseItem(d, true);
    page_ = 4;
    SetText(d, IDC_SETUP_TEXT, PageText(s, route_, 4));
}

void Wizard::BackToTargetPage(HWND d) {
    if (route_ == kRouteFolder) {
        for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU})
            Show(d, id, true);
    } else {
        for (int id : {IDC_SETUP_DRIVE_HEAD, IDC_SETUP_DRIVES}) Show(d, id, true);
        FillDrives(d);
        SetText(d, IDC_SETUP_USB_FOLDER, L"");
        s.usbDrive.clear();
        for (int id : {IDC_SETUP_DRIVE_HEAD, IDC_SETUP_DRIVES}) Enable(d, id, true);
    }
    EnableCloseItem(d, true);
    for (int id : {IDOK, IDC_SETUP_BACK, IDCANCEL}) Enable(d, id, route_ == kRouteFolder || id != IDOK);
}

void Wizard::Page3Back(HWND d) {
    SetShield(d, false);
    if (route_ == kRouteFolder) {
        s.target = TrimTargetText(ControlText(d, IDC_SETUP_TARGET));
        for (int id : {IDC_SETUP_TARGET_HEAD, IDC_SETUP_TARGET, IDC_SETUP_BROWSE, IDC_SETUP_START_MENU})
            Show(d, id, false);
    } else {
        StopTimers(d);
        Enable(d, IDOK, true);
        ClearDetected(d);
        for (int id : {IDC_SETUP_DRIVE_HEAD, IDC_SETUP_USB_FOLDER, IDC_SETUP_DRIVES}) Show(d, id, false);
        s.usbDrive.clear();
    }
    Enable(d, IDOK, true);
    Show(d, IDC_SETUP_ROUTE_FOLDER, true);
    Show(d, IDC_SETUP_ROUTE_USB, true);
    CheckRadioButton(d, IDC_SETUP_ROUTE_FOLDER, IDC_SETUP_ROUTE_USB, route_);
    page_ = 2;
}

void Wizard::Page4Back(HWND d) {
    SetText(d, IDC_SETUP_TEXT, PageText(s, route_, 3));
    SetShield(d, false);
    ShowTargetChoice(d);
    SetText(d, IDOK, T(sutxt::kContinue) + L" >");
    page_ = 3;
}

void Wizard::Install(HWND d) {
    StopTimers(d);
    const BusyGuard::Hold busy(Guard());
    EnableCloseItem(d, false);
    // RunSetupInstall has told a failure; the page stays for another try.
    s.installed = RunSetupInstall(s, InstallChoice{route_, fonts_[2].get()}, Guard(), d).Ok();
    EnableCloseItem(d, true);
    if (s.installed) page_ = 5;
}

void Wizard::Finish(HWND d) {
    SetShield(d, false);
    if (s.installed && Checked(d, IDC_SETUP_EXPLORE)) {
        const std::wstring open =
            StripTrailingBackslashes(route_ == kRouteUsb ? s.usbDrive : s.installFolder) + L"\\";
        if (s.exploreFolder) s.exploreFolder(open);
        // A folder that does not open is no failure of the installation, and
        // the shell has said so in a box of its own.
        else platform::Ignore(ShellExecuteVerb(d, L"open", open, L"", L"", SW_SHOWNORMAL));
        // A moment for the folder window to open before setup ends.
        const int pause = s.finishPauseMs;
        // Setup ends anyway: a pause that cannot run only shortens the moment.
        if (pause > 0) platform::Ignore(Guard().Run([&] {
            if (s.finishPause) s.finishPause();
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }));
    }
    EndWindow(d, IDOK);
}

void Wizard::Command(HWND d, int id, int code) {
    switch (page_) {
        case 1:
            if (id == IDC_SETUP_AGREED && code == BN_CLICKED) Enable(d, IDOK, Checked(d, IDC_SETUP_AGREED));
            if (id == IDC_SETUP_LANGUAGE && code == CBN_SELCHANGE) {
                s.texts.SelectLanguageByName(d, IDC_SETUP_LANGUAGE);
                Enable(d, IDOK, Checked(d, IDC_SETUP_AGREED));
                Relabel(d);
                ShowAgreement(d);
                const int language = s.texts.CurrentLanguage();
                const std::wstring note = T(sutxt::kLanguageNote);
                if (language != 0 && language != 1 && note.rfind(L"--", 0) != 0)
                    MessageBoxW(d, note.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
            }
            if (id == IDOK && Checked(d, IDC_SETUP_AGREED)) Page1Continue(d);
            break;
        case 2:
            if ((id == IDC_SETUP_ROUTE_FOLDER || id == IDC_SETUP_ROUTE_USB) && code == BN_CLICKED)
                Enable(d, IDOK, Checked(d, IDC_SETUP_ROUTE_FOLDER) || Checked(d, IDC_SETUP_ROUTE_USB));
            if (id == IDOK) Page2Continue(d);
            if (id == IDC_SETUP_BACK) Page2Back(d);
            break;
        case 3:
            if (id == IDC_SETUP_BROWSE && code == BN_CLICKED) Browse(d);
            if (id == IDC_SETUP_START_MENU && code == BN_CLICKED) s.startMenu = Checked(d, IDC_SETUP_START_MENU);
            if (id == IDC_SETUP_TARGET && code == EN_CHANGE) TargetChanged(d);
            if (id == IDC_SETUP_DRIVES && code == CBN_SELCHANGE) DriveChosen(d);
            // A drive taken from the open list (a click, Enter, or the list
            // closed on it) goes on to Continue; the arrow keys step through
            // the closed list and leave the focus there, so that every drive
            // can be reached.
            if (id == IDC_SETUP_DRIVES && code == CBN_CLOSEUP) PostMessageW(d, WMAPP_DRIVE_TAKEN, 0, 0);
            if (id == IDOK && (route_ == kRouteFolder || !s.usbDrive.empty())) Page3Continue(d);
            if (id == IDC_SETUP_BACK) Page3Back(d);
            break;
        case 4:
            if (id == IDOK) Install(d);
            if (id == IDC_SETUP_BACK) Page4Back(d);
            break;
        case 5:
            if (id == IDOK) Finish(d);
            break;
    }
    // A page that hid or greyed the control with the focus gives it back.
    if (!Guard().Busy()) GiveFocusBack(d);
}

INT_PTR Wizard::Message(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: Init(d); return TRUE;
        case WM_COMMAND:
            Command(d, LOWORD(wp), HIWORD(wp));
            return TRUE;
        case WM_TIMER:
            if (wp == kTimerDetected) {
                KillTimer(d, kTimerDetected);
                if (page_ == 3 && route_ == kRouteUsb) {
                    Show(d, IDC_SETUP_DRIVE_ICON, true);
                    SetTimer(d, kTimerPicture, 2000, nullptr);
                }
            } else if (wp == kTimerPicture) {
                KillTimer(d, kTimerPicture);
                ClearDetected(d);
            }
            return TRUE;
        case WMAPP_DRIVE_TAKEN:
            if (page_ == 3 && route_ == kRouteUsb && !s.usbDrive.empty() && !Guard().Busy() &&
                IsWindowEnabled(GetDlgItem(d, IDOK)))
                SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), TRUE);
            return TRUE;
        case WM_DEVICECHANGE:
            DeviceChange(d, wp, lp);
            SetWindowLongPtrW(d, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_NCACTIVATE:
            if (!wp) {
                savedFocus = GetFocus();
            } else if (savedFocus) {
                SetFocus(savedFocus);
                savedFocus = nullptr;
            }
            break;
        case WM_CTLCOLORSTATIC:
            // The read-only text box stays white; the detected note is red.
            if (reinterpret_cast<HWND>(lp) == GetDlgItem(d, IDC_SETUP_TEXT)) {
                SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
            }
            if (reinterpret_cast<HWND>(lp) == GetDlgItem(d, IDC_SETUP_DETECTED)) {
                SetTextColor(reinterpret_cast<HDC>(wp), RGB(200, 0, 0));
                SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_DESTROY:
            StopTimers(d);
            break;
    }
    return FALSE;
}

constexpr DLGPROC SetupWizardProc = SuiteDialogProc<Wizard>;

}  // namespace

platform::Outcome RunSetupPreparing(SetupState& s, BusyGuard& guard, HWND dialog) {
    platform::Outcome prepared = platform::Outcome::Done();
    // Another window may have taken the front meanwhile: the wizard comes
    // to the front as the preparation starts and again as it ends.
    SetForegroundWindow(dialog);
    const platform::Outcome ran = guard.Run([&] { prepared = s.prepare ? s.prepare(s) : PrepareSetup(s); });
    SetForegroundWindow(dialog);
    if (!ran.Ok()) return platform::Outcome::Failed(sutxt::kPreparingFailed, ran.System());
    return prepared;
}

std::wstring PageText(const SetupState& s, int route, int page) {
    const std::wstring folder = route == kRouteUsb ? s.usbDrive + kUsbSubfolder : s.installFolder;
    return setup::PageText(page, s.T(sutxt::kCipherLine), s.T(sutxt::kSetupPurpose), s.T(sutxt::kDestination), folder);
}

DialogEnd ShowSetupWizard(SetupState& s) {
    Wizard wizard(s);
    return ShowSuiteDialog(nullptr, IDD_SETUP_WIZARD, wizard, SetupWizardProc);
}
