// The real Morvantide.exe on the removable test drive R:, driven through
// its window. Installations hold a stub mvt.exe that records how it was
// started; every installation says Language=1, so the texts are English.
#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/PhrFile.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/SingleInstance.h"
#include "platform/UniqueHandleWin.h"
#include "settings/FileVersionInfo.h"
#include "settings/IoErrors.h"
#include "starter/StarterIds.h"
#include "starter/StarterTexts.h"
#include "starter/StarterWin.h"
#include "ui/BusyGuardWin.h"
#include "ui/UiDriver.h"

namespace {

constexpr wchar_t kStarter[] = L"R:\\Morvantide.exe";
constexpr wchar_t kCaption[] = L"Morvantide-Starter";

void WriteBytes(const std::wstring& path, const std::string& text) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, err))
        << err;
}

struct Record {
    std::wstring arguments, folder;
};

class StarterWin : public testing::Test {
  protected:
    void SetUp() override {
        if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) GTEST_SKIP() << "no removable test drive R:";
        ASSERT_TRUE(CopyFileW(L"" MVT_STARTER_EXE, kStarter, FALSE)) << GetLastError();
    }
    void TearDown() override {
        starter_.Kill();
        // A stub mvt.exe that has written its record may still be ending,
        // and a running program cannot be deleted; a leftover would be one
        // more installation to the next test.
        for (const std::wstring& f : made_) {
            EXPECT_TRUE(ui::WaitUntil([&] { return platform::RemoveTree(f) || !platform::DirectoryExists(f); }))
                << std::string(f.begin(), f.end());
        }
        EXPECT_TRUE(ui::WaitUntil([] { return DeleteFileW(kStarter) || GetLastError() == ERROR_FILE_NOT_FOUND; }));
    }

    // R:\<relative> with the stub as mvt.exe; without data files the PAD
    // is missing.
    std::wstring Install(const std::wstring& relative, int mode, bool dataFiles = true) {
        const std::wstring folder = L"R:\\" + relative;
        const std::wstring top = L"R:\\" + relative.substr(0, relative.find(L'\\'));
        if (std::find(made_.begin(), made_.end(), top) == made_.end()) made_.push_back(top);
        std::uint32_t err = 0;
        EXPECT_TRUE(platform::CreateDirectories(folder, err)) << err;
        EXPECT_TRUE(CopyFileW(L"" MVT_STUB_EXE, (folder + L"\\mvt.exe").c_str(), FALSE));
        WriteBytes(folder + L"\\mvt.ini", "StarterMode=" + std::to_string(mode) + "\r\nLanguage=1\r\n");
        if (dataFiles) {
            WriteBytes(folder + L"\\mvt.phr", "phr");
            WriteBytes(folder + L"\\PAD", "pad");
        }
        return folder;
    }

    void Start(const std::vector<std::wstring>& args = {}) {
        ASSERT_EQ(starter_.Start(kStarter, args, L"R:\\"), 0u);
    }

    // The dialog once the preparation has finished with it.
    HWND WaitDialog() {
        HWND d = ui::WaitForTopWindow({L"#32770", kCaption, starter_.Id()});
        if (!d) return nullptr;
        const std::wstring wait = L"Please wait...";
        ui::WaitUntil([&] { return ui::GetText(ui::FindControl(d, IDT_STARTER_HEAD)).value_or(wait) != wait; });
        return d;
    }

    std::optional<Record> WaitRecord(const std::wstring& folder) {
        const std::wstring path = folder + L"\\started.txt";
        std::vector<std::uint8_t> bytes;
        // Until the stand-in has closed its record, a reader may be refused.
        if (!ui::WaitUntil([&] {
                std::uint32_t err = 0;
                return platform::ReadWholeFile(path, bytes, err);
            }))
            return std::nullopt;
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        const std::size_t nl = text.find(L'\n');
        Record r{text.substr(0, nl), text.substr(nl + 1)};
        while (!r.folder.empty() && (r.folder.back() == L'\n' || r.folder.back() == L'\\')) r.folder.pop_back();
        return r;
    }

    void ExpectEndedWithoutStart(const std::vector<std::wstring>& folders) {
        EXPECT_EQ(starter_.WaitExit(), std::optional<DWORD>(0));
        for (const std::wstring& f : folders) EXPECT_FALSE(platform::FileExists(f + L"\\started.txt")) << f;
    }

    bool Enabled(HWND d, int id) { return IsWindowEnabled(ui::FindControl(d, id)) != FALSE; }
    std::wstring Text(HWND d, int id) { return ui::GetText(ui::FindControl(d, id)).value_or(L"?"); }

    ui::ChildProcess starter_;
    std::vector<std::wstring> made_;
};

// One installation whose mode (or missing data) starts it at once: no
// dialog, the right parameters, and its own folder as working folder.
TEST_F(StarterWin, OneInstallationStartsAtOnce) {
    const struct {
        const char* name;
        const wchar_t* relative;
        int mode;
        bool dataFiles;
        std::vector<std::wstring> args;
        const wchar_t* want;
    } cases[] = {
        {"mode 1 with arguments", L"Apps\\Morvantide", 1, true, {L"x.doc"}, L"x.doc /USB"},
        {"mode 1 without", L"Mvt", 1, true, {}, L"/USB"},
        {"PAD missing, mode 0", L"Fresh", 0, false, {L"/V", L"a b.txt"}, L"/V \"a b.txt\" /USB"},
        {"mode 2 encrypts the drive", L"Crypt", 2, true, {}, L"R: /USB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = Install(c.relative, c.mode, c.dataFiles);
        Start(c.args);
        const std::optional<Record> r = WaitRecord(folder);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->arguments, c.want);
        EXPECT_EQ(CompareStringOrdinal(r->folder.c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL)
            << std::string(r->folder.begin(), r->folder.end());
        EXPECT_EQ(starter_.WaitExit(), std::optional<DWORD>(0));
        TearDown();
        made_.clear();
        SetUp();
    }
}

TEST_F(StarterWin, ModeZeroShowsTheDialogForOneInstallation) {
    const std::wstring folder = Install(L"Apps\\Mvt", 0);
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(Text(d, IDT_STARTER_HEAD), L"Used Morvantide installation:");
    EXPECT_EQ(Text(d, IDT_STARTER_FOLDER), folder);
    EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDC_STARTER_LIST)));
    EXPECT_EQ(Text(d, IDB_STARTER_ENCRYPT), L"Drive R: encoding");
    EXPECT_EQ(Text(d, IDB_STARTER_START), L"Start Morvantide usually");
    EXPECT_TRUE(Enabled(d, IDB_STARTER_ENCRYPT));
    EXPECT_EQ(ui::GetText(ui::FindControl(d, CTL_INSTANCE_NAME)), std::wstring(instance::kStarterMutexName));
    EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongPtrW(d, GWLP_USERDATA)), instance::kStarterInstanceMarker);
    ASSERT_TRUE(ui::ClickById(d, IDB_STARTER_START));
    const std::optional<Record> r = WaitRecord(folder);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->arguments, L"/USB");
    EXPECT_EQ(starter_.WaitExit(), std::optional<DWORD>(0));
}

TEST_F(StarterWin, ArgumentsInModeZeroLeaveOnlyStartAndTheCloseBoxStartsNothing) {
    const std::wstring folder = Install(L"Mvt", 0);
    Start({L"x.doc"});
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(Enabled(d, IDB_STARTER_START));
    EXPECT_FALSE(Enabled(d, IDB_STARTER_ENCRYPT));
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectEndedWithoutStart({folder});
}

TEST_F(StarterWin, EncryptDriveHandsTheRoot) {
    const std::wstring folder = Install(L"Mvt", 0);
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(ui::ClickById(d, IDB_STARTER_ENCRYPT));
    const std::optional<Record> r = WaitRecord(folder);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->arguments, L"R: /USB");
}

// The list sorts by the words of its texts (a hyphen does not count), the
// search follows the drive's listing: every choice must find its own
// installation, with the actions its mode allows, whatever its place.
TEST_F(StarterWin, SeveralInstallationsAreChosenFromTheList) {
    const std::wstring startOnly = Install(L"Mvt-Z", 1), encryptOnly = Install(L"MvtA", 2), both = Install(L"Beta", 0);
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    HWND list = ui::FindControl(d, IDC_STARTER_LIST);
    EXPECT_EQ(Text(d, IDT_STARTER_HEAD), L"Select Morvantide installation:");
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_TRUE(IsWindowEnabled(list));
    EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDT_STARTER_FOLDER)));
    EXPECT_FALSE(Enabled(d, IDB_STARTER_START));
    EXPECT_FALSE(Enabled(d, IDB_STARTER_ENCRYPT));
    const auto items = ui::ListBoxItems(list);
    ASSERT_TRUE(items);
    // The order the search found them in, so that a choice taken by its
    // place instead of its text would show.
    std::vector<std::wstring> listed;
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW(L"R:\\*", &fd));
    ASSERT_TRUE(find);
    do {
        const std::wstring path = std::wstring(L"R:\\") + fd.cFileName;
        if (path == startOnly || path == encryptOnly || path == both) listed.push_back(path);
    } while (FindNextFileW(find.get(), &fd));
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_EQ(std::set<std::wstring>(items->begin(), items->end()), std::set<std::wstring>(listed.begin(), listed.end()));
    EXPECT_NE(*items, listed) << "the sorted list should differ from the search order here";

    auto index = [&](const std::wstring& folder) {
        return static_cast<int>(std::find(items->begin(), items->end(), folder) - items->begin());
    };
    const struct {
        std::wstring folder;
        bool start, encrypt;
    } modes[] = {{startOnly, true, false}, {encryptOnly, false, true}, {both, true, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(m.folder.begin(), m.folder.end()));
        ASSERT_TRUE(ui::SelectListBoxItem(list, index(m.folder)));
        EXPECT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_STARTER_START) == m.start; }));
        EXPECT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_STARTER_ENCRYPT) == m.encrypt; }));
    }
    ui::Screenshot(d, L"starter_choice");

    // Both allowed (the last choice): a double click does nothing; only one
    // allowed: it does that one.
    PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_STARTER_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(ui::SelectListBoxItem(list, index(startOnly)));
    PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_STARTER_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    const std::optional<Record> r = WaitRecord(startOnly);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->arguments, L"/USB");
    EXPECT_EQ(starter_.WaitExit(), std::optional<DWORD>(0));
    EXPECT_FALSE(platform::FileExists(both + L"\\started.txt"));
    EXPECT_FALSE(platform::FileExists(encryptOnly + L"\\started.txt"));
}

// A refusal shows "Can not start." and its reason, then waits for Cancel.
TEST_F(StarterWin, RefusalsShowTheirText) {
    const struct {
        const char* name;
        const wchar_t* mutex;  // held by the test meanwhile
        bool install;
        int mode;
        std::vector<std::wstring> args;
        const wchar_t* reason;
    } cases[] = {
        {"setup runs", instance::kSetupMutexName, true, 1, {}, L"Please exit the setup program first."},
        {"init runs", instance::kInitMutexName, true, 1, {}, L"Please exit the Morvantide initialization first."},
        {"no installation", nullptr, false, 0, {}, L"Morvantide installation not found."},
        {"mode 2 with arguments", nullptr, true, 2, {L"x.doc"}, L"In this case program parameters are not permitted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UniqueHandle held(c.mutex ? CreateMutexW(nullptr, FALSE, c.mutex) : nullptr);
        const std::wstring folder = c.install ? Install(L"Mvt", c.mode) : L"R:\\Mvt";
        Start(c.args);
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(Text(d, IDT_STARTER_HEAD), L"Can not start.");
        EXPECT_EQ(Text(d, IDT_STARTER_FOLDER), c.reason);
        EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDC_STARTER_LIST)));
        EXPECT_FALSE(Enabled(d, IDB_STARTER_START));
        EXPECT_FALSE(Enabled(d, IDB_STARTER_ENCRYPT));
        // No blank buttons that look live: the close box and Esc lead out.
        // The reason, a sentence, is set in the dialog's font, not larger
        // than its heading.
        EXPECT_TRUE(ui::WaitUntil([&] {
            return !IsWindowVisible(ui::FindControl(d, IDB_STARTER_START)) &&
                   !IsWindowVisible(ui::FindControl(d, IDB_STARTER_ENCRYPT));
        }));
        const LRESULT dialogFont = SendMessageW(d, WM_GETFONT, 0, 0);
        EXPECT_EQ(SendMessageW(ui::FindControl(d, IDT_STARTER_FOLDER), WM_GETFONT, 0, 0), dialogFont);
        if (std::string(c.name) == "setup runs") ui::Screenshot(d, L"starter_refusal");
        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        ExpectEndedWithoutStart({folder});
        TearDown();
        made_.clear();
        SetUp();
    }
}

// Windows of older versions, whichever process shows them.
TEST_F(StarterWin, AWindowOfAnOlderVersionRefuses) {
    const struct {
        const wchar_t* windowClass;
        const wchar_t* reason;
    } cases[] = {
        {L"clsMorvantideSetup", L"Please exit the setup program first."},
        {L"clsMorvantideUSB", L"Morvantide has already started."},
        {L"clsMorvantide", L"Morvantide has already started."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.windowClass, c.windowClass + wcslen(c.windowClass)));
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = c.windowClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        HWND old = CreateWindowExW(0, c.windowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_TRUE(old);
        const std::wstring folder = Install(L"Mvt", 1);
        Start();
        HWND d = WaitDialog();
        EXPECT_TRUE(d);
        if (d) {
            EXPECT_EQ(Text(d, IDT_STARTER_HEAD), L"Can not start.");
            EXPECT_EQ(Text(d, IDT_STARTER_FOLDER), c.reason);
            EXPECT_TRUE(ui::PostCommand(d, IDCANCEL));
        }
        ExpectEndedWithoutStart({folder});
        DestroyWindow(old);
        UnregisterClassW(c.windowClass, wc.hInstance);
        TearDown();
        made_.clear();
        SetUp();
    }
}

// The started main program meets a running one by itself.
TEST_F(StarterWin, ARunningMainProgramIsNoRefusal) {
    platform::UniqueHandle held(CreateMutexW(nullptr, FALSE, instance::kMainMutexName));
    const std::wstring folder = Install(L"Mvt", 1);
    Start();
    const std::optional<Record> r = WaitRecord(folder);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->arguments, L"/USB");
}

TEST_F(StarterWin, RemovalOfItsOwnDriveClosesTheDialog) {
    const std::wstring folder = Install(L"Mvt", 0);
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    DEV_BROADCAST_VOLUME volume = ui::VolumeOf(L'S');
    ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    EXPECT_FALSE(starter_.WaitExit(ui::Millis(300))) << "another drive's removal closed it";
    volume = ui::VolumeOf(L'R');
    ui::SendBounded(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    ExpectEndedWithoutStart({folder});
}

// A start that fails says so rather than ending silently: a mvt.exe gone
// by the time of the click, or one there that Windows cannot start. The
// starter's message is the only one.
TEST_F(StarterWin, AMainProgramThatCannotBeStartedShowsTheFailure) {
    // A start that the system refuses adds its error; a file that is gone
    // was never started, and there is no error to tell.
    const struct {
        const char* name;
        bool remove;
        std::wstring error;
    } cases[] = {{"missing", true, L""}, {"not a program", false, L"\rDevice I/O error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = Install(L"Mvt", 0);
        Start({L"x.doc"});
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        const std::wstring mvt = folder + L"\\mvt.exe";
        if (c.remove) {
            ASSERT_TRUE(DeleteFileW(mvt.c_str()));
        } else {
            WriteBytes(mvt, "not a program");
        }
        ASSERT_TRUE(ui::ClickById(d, IDB_STARTER_START));
        // The box has the dialog's class and caption: wait for the dialog
        // to go, or the wait may take the dialog itself for the box.
        ASSERT_TRUE(ui::WaitForWindowGone(d));
        HWND box = ui::WaitForMessageBox(starter_.Id(), kCaption);
        ASSERT_TRUE(box);
        EXPECT_EQ(ui::FindDialogs(starter_.Id()).size(), 1u);
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text, L"An error has occurred during the start.\r\r" + mvt + L" x.doc /USB" + c.error);
        ASSERT_FALSE(info->buttons.empty());
        ASSERT_TRUE(ui::Click(info->buttons[0].hwnd));
        EXPECT_EQ(starter_.WaitExit(), std::optional<DWORD>(0));
        EXPECT_FALSE(platform::FileExists(folder + L"\\started.txt"));
        ASSERT_TRUE(platform::RemoveTree(folder));
    }
}

TEST(StarterProgram, IsSmallAndCarriesItsVersionBlock) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::FileSize(L"" MVT_STARTER_EXE, size, err)) << err;
    EXPECT_LT(size, 1048576u);
    C_FILE_VERSION_INFO v;
    ASSERT_TRUE(v.LoadWithStrings(L"" MVT_STARTER_EXE));
    EXPECT_EQ(v.FileDescription(), L"Morvantide-Starter");
    EXPECT_EQ(v.ProductName(), L"Morvantide-Starter");
    EXPECT_EQ(v.InternalName(), L"mvtusb");
    EXPECT_EQ(v.OriginalFilename(), L"Morvantide.exe");
}

// On the system drive the search skips both Program Files folders, the
// native one and the 32-bit one; the preparation takes the folders that
// place an installed program's data files in the user's application data.
TEST(StarterInProcess, NoInstallationBelowEitherProgramFilesFolderIsFound) {
    const auto shellFolder = [](int csidl) {
        wchar_t path[MAX_PATH] = {};
        return SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? std::wstring(path)
                                                                                             : std::wstring();
    };
    const std::wstring x86 = shellFolder(CSIDL_PROGRAM_FILESX86);
    const std::wstring appData = shellFolder(CSIDL_APPDATA);
    if (x86.empty() || x86 == shellFolder(CSIDL_PROGRAM_FILES)) GTEST_SKIP() << "no 32-bit Program Files folder";
    const std::vector<std::wstring> folders = {x86 + L"\\MvtStarterSearch",
                                               shellFolder(CSIDL_PROGRAM_FILES) + L"\\MvtStarterSearch"};
    for (const std::wstring& f : folders) {
        ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CopyFileW(L"" MVT_STUB_EXE, (f + L"\\mvt.exe").c_str(), FALSE));
    }
    StarterState s;
    s.driveRoot = ProgramDriveOf(x86);
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    // Only the installations it found matter here.
    platform::Ignore(PrepareStart(s));
    for (const std::wstring& f : folders) {
        for (const std::wstring& found : s.installations)
            EXPECT_NE(CompareStringOrdinal(found.c_str(), -1, f.c_str(), -1, TRUE), CSTR_EQUAL)
                << std::string(found.begin(), found.end());
    }
    EXPECT_EQ(InstallationDataFolder(s, folders[0]), appData + L"\\MvtStarterSearch\\");
    for (const std::wstring& f : folders) EXPECT_TRUE(platform::RemoveTree(f));
}

// A listing of the search that stops part-way is a failed start, with the
// folder and the system's reason: an installation in the part not read
// would be passed over, and the one found would start alone, without the
// choice between them.
TEST(StarterInProcess, ASearchWhoseListingStopsPartWayIsAFailedStart) {
    const std::wstring root = platform::MakeTempDirectory(L"mvt_starter_cut_");
    ASSERT_FALSE(root.empty());
    for (const wchar_t* name : {L"one", L"two"}) {
        ASSERT_TRUE(CreateDirectoryW((root + L"\\" + name).c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(L"" MVT_STUB_EXE, (root + L"\\" + name + L"\\mvt.exe").c_str(), FALSE));
    }
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        StarterState s;
        s.driveRoot = root;
        s.texts.InitLanguages();
        s.texts.LoadBuiltinTexts();
        s.texts.FillMissingTexts();
        if (cut) {
            s.listingStop = [&](const std::wstring& pattern, std::size_t read) -> std::uint32_t {
                return pattern == root + L"\\*" && read == 3 ? ERROR_DEV_NOT_EXIST : 0;
            };
        }
        const platform::Outcome prepared = PrepareStart(s);
        if (!cut) {
            EXPECT_TRUE(prepared.Ok());
            EXPECT_EQ(s.installations.size(), 2u);
            continue;
        }
        EXPECT_EQ(prepared.Is(), platform::Ending::Failed);
        EXPECT_EQ(prepared.Shown(), stxt::kStartFailed);
        EXPECT_EQ(prepared.System().code, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
        EXPECT_EQ(prepared.Path(), root);
        EXPECT_FALSE(s.startNow);
    }
    EXPECT_TRUE(platform::RemoveTree(root));
}

// A failed preparation names on the dialog the folder that failed and why,
// whole: a folder deep on the stick, with a name wider than the dialog,
// runs over several lines.
TEST(StarterInProcess, AFailedPreparationNamesItsFolderAndTheSystemsReason) {
    StarterState s;
    s.driveRoot = L"R:";
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    const std::wstring folder = L"R:\\Archiv\\Sicherungskopien_der_verschluesselten_Projektordner_vom_Juli\\"
                                L"Ablage_der_tragbaren_Installationen_fuer_unterwegs_und_die_Arbeit_im_Buero\\Morvantide";
    s.prepare = [&](StarterState&) {
        return platform::Outcome::Failed(stxt::kStartFailed, platform::SystemError(ERROR_DEV_NOT_EXIST), folder);
    };
    std::atomic<INT_PTR> result{-100};
    std::thread gui([&] { result = ShowStarterDialog(s).ResultOr(IDABORT); });
    HWND d = ui::WaitForTopWindow({L"#32770", L"Morvantide-Starter", GetCurrentProcessId()});
    HWND told = d ? ui::FindControl(d, IDT_STARTER_FOLDER) : nullptr;
    std::wstring text;
    if (told)
        ui::WaitUntil([&] { return (text = ui::GetText(told).value_or(L"")).find(folder) != std::wstring::npos; });
    const std::optional<SIZE> need = told ? ui::TextExtentIn(told) : std::nullopt;
    const std::optional<ui::DrawnInk> ink = told ? ui::DrawnInkOf(told) : std::nullopt;
    if (d) ui::Screenshot(d, L"starter_start_failed");
    if (d) ui::WaitUntil([&] { return !IsWindow(d) || !PostMessageW(d, WM_COMMAND, IDCANCEL, 0); });
    gui.join();
    ASSERT_TRUE(told);
    EXPECT_EQ(text, s.texts.GetText(stxt::kStartFailed) + L"\r\n\r\n" + folder + L"\r\n" +
                        IoErrorText(phrfile::FileErrorNumber(ERROR_DEV_NOT_EXIST)));
    ASSERT_TRUE(need && ink);
    EXPECT_LE(need->cx, ink->width) << "cut at the right";
    EXPECT_LE(need->cy, ink->height) << "cut at the bottom";
    EXPECT_LT(ink->lastRow, ink->height - 1);
    EXPECT_EQ(result, kStarterNoStart);
}

// A preparation whose worker does not run to its end (it threw, or it was
// to start inside another worker of the guard) is a failed start, never
// taken for "nothing to refuse", which would start the main program.
TEST(StarterInProcess, APreparationThatDoesNotEndIsAFailedStart) {
    StarterState s;
    s.prepare = [](StarterState&) -> platform::Outcome { throw std::runtime_error("stopped"); };
    BusyGuard guard;
    const platform::Outcome threw = RunPreparingThread(s, guard);
    EXPECT_EQ(threw.Is(), platform::Ending::Failed);
    EXPECT_EQ(threw.Shown(), stxt::kStartFailed);
    s.prepare = [](StarterState&) { return platform::Outcome::Done(); };
    std::optional<platform::Outcome> nested;
    ASSERT_TRUE(guard.Run([&] { nested = RunPreparingThread(s, guard); }).Ok());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Is(), platform::Ending::Failed);
    EXPECT_EQ(nested->Shown(), stxt::kStartFailed);
}

// A control that looks ready takes the click: the start button is clicked
// the moment it comes on, and the starter starts; a click that came while
// the preparation still held the dialog would be dropped.
TEST(StarterInProcess, AButtonThatLooksReadyTakesTheClick) {
    StarterState s;
    s.driveRoot = L"R:";
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    std::atomic<bool> release{false};
    s.prepare = [&](StarterState& st) {
        st.installations = {L"R:\\Apps\\Morvantide"};
        st.installationFolder = L"R:\\Apps\\Morvantide\\";
        ui::WaitUntil([&] { return release.load(); }, std::chrono::milliseconds(15000));
        return platform::Outcome::Done();
    };
    std::atomic<INT_PTR> result{-100};
    std::thread gui([&] { result = ShowStarterDialog(s).ResultOr(IDABORT); });
    HWND d = ui::WaitForTopWindow({L"#32770", L"Morvantide-Starter", GetCurrentProcessId()});
    HWND start = d ? ui::FindControl(d, IDB_STARTER_START) : nullptr;
    if (start) {
        EXPECT_FALSE(IsWindowEnabled(start));
        EXPECT_TRUE(ui::ClickWhen(start, WM_ENABLE));
    }
    release = true;
    EXPECT_TRUE(ui::WaitUntil([&] { return result != -100; }, std::chrono::milliseconds(15000)));
    if (d && result == -100) ui::WaitUntil([&] { return !IsWindow(d) || !PostMessageW(d, WM_COMMAND, IDCANCEL, 0); });
    gui.join();
    ASSERT_TRUE(d);
    ASSERT_TRUE(start);
    EXPECT_EQ(result, kStarterStart);
}

}  // namespace
