// The real mvt.exe, started in a folder of its own as a person starts it:
// what it carries, the start of init, the fatal start-up messages, "/EXIT",
// and the hand-over of a second start to a running main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MvtWinFixture.h"
#include "app/MainWindowIds.h"
#include "platform/SingleInstanceWin.h"
#include "runs/ProgressDialogIds.h"
#include "settings/FileVersionInfo.h"

using namespace mvttest;

namespace {

constexpr wchar_t kMvt[] = L"" MVT_EXE;
constexpr wchar_t kStub[] = L"" MVT_STUB_EXE;

std::vector<std::wstring> FolderListing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    const HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (fd.cFileName[0] != L'.') names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

class MvtProgramWin : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(CopyFileW(kMvt, (dir_ / L"mvt.exe").c_str(), FALSE)) << GetLastError(); }
    void TearDown() override { mvt_.Kill(); }
    void Start(const std::vector<std::wstring>& args) { ASSERT_EQ(mvt_.Start(dir_ / L"mvt.exe", args, dir_.path), 0u); }

    testutil::TempDir dir_{L"mvt_prog_"};
    ui::ChildProcess mvt_;
};

TEST_F(MvtProgramWin, CarriesItsResourcesAndStaysSmall) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ASSERT_TRUE(GetFileAttributesExW(kMvt, GetFileExInfoStandard, &a));
    EXPECT_EQ(a.nFileSizeHigh, 0u);
    EXPECT_LT(a.nFileSizeLow, 1048576u);

    C_FILE_VERSION_INFO v;
    ASSERT_TRUE(v.LoadWithStrings(kMvt));
    EXPECT_EQ(v.OriginalFilename(), L"mvt.exe");
    EXPECT_EQ(v.InternalName(), L"mvt");
    EXPECT_EQ(v.ProductName(), L"Morvantide");

    const HMODULE m = LoadLibraryExW(kMvt, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m, nullptr);
    for (int icon : {IDI_MVT_PROGRAM, IDI_MVT_PICTURE, IDI_MVT_RUN, IDI_MVT_PROGRESS})
        EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(icon), RT_GROUP_ICON), nullptr) << icon;
    for (int data : {2, 3, 4, 5, 1000, 1001, 1004})
        EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(data), RT_RCDATA), nullptr) << data;
    for (int dialog : {IDD_MAIN_WINDOW, IDD_CRYPTPROGRESS})
        EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(dialog), RT_DIALOG), nullptr) << dialog;
    // The main window is made hidden: in tray mode it must never flash up.
    // An extended template: version, signature, help id, extended style, style.
    if (const HRSRC main = FindResourceW(m, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), RT_DIALOG)) {
        const auto* t = static_cast<const std::uint8_t*>(LockResource(LoadResource(m, main)));
        ASSERT_NE(t, nullptr);
        std::uint16_t signature = 0;
        std::uint32_t style = 0;
        std::memcpy(&signature, t + 2, 2);
        std::memcpy(&style, t + 12, 4);
        ASSERT_EQ(signature, 0xFFFF);
        EXPECT_EQ(style & WS_VISIBLE, 0u);
    }
    EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
    FreeLibrary(m);
}

// A missing data file with init beside the program: init gets the command
// text as it came, the program ends and holds no mutex.
TEST_F(MvtProgramWin, AMissingDataFileStartsInitWithTheCommandText) {
    ASSERT_TRUE(CopyFileW(kStub, (dir_ / L"init.exe").c_str(), FALSE));
    WriteDataFiles(dir_.path, L"");
    DeleteFileW((dir_ / L"mvt.ini").c_str());
    Start({L"/V", L"a b.txt"});
    EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
    const std::wstring record = dir_ / L"started.txt";
    ASSERT_TRUE(ui::WaitUntil([&] { return platform::FileExists(record); }));
    const Bytes b = ReadBytes(record);
    const std::wstring text(reinterpret_cast<const wchar_t*>(b.data()), b.size() / sizeof(wchar_t));
    EXPECT_EQ(text.substr(0, text.find(L'\n')), L"/V \"a b.txt\"");
    EXPECT_FALSE(instance::IsMutexTaken(instance::kMainMutexName));
}

// Each broken data file ends the start with its message, and leaves the
// folder as it was: nothing written, nothing left behind.
TEST_F(MvtProgramWin, ABrokenDataFileEndsTheStartWithItsMessage) {
    const struct {
        const char* name;
        const wchar_t* file;
        int cut;  // bytes cut from its end; -1 deletes it, -2 gives it other bytes of its size
        const wchar_t* want;
    } cases[] = {
        {"settings file missing", L"mvt.ini", -1, L"mvt.ini\r\rFile not found."},
        {"PAD one byte short", L"PAD", 1, L"PAD\r\rThe file doesn't exist or includes faulty entries."},
        {"passphrase file cut", L"mvt.phr", 10, L"mvt.phr\r\rThe file doesn't exist or includes faulty entries."},
        // The intact passphrase file is not to blame for another PAD.
        {"PAD replaced by another", L"PAD", -2,
         L"PAD\r\rThis is not the PAD the passphrase file belongs to: its check value no longer matches. "
         L"Restore the right PAD; the passphrase file is unchanged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFiles(dir_.path, L"");
        const std::wstring path = dir_ / c.file;
        if (c.cut == -1) {
            DeleteFileW(path.c_str());
        } else if (c.cut == -2) {
            Bytes b = ReadBytes(path);
            for (auto& byte : b) byte ^= 0x5A;
            ASSERT_TRUE(WriteBytes(path, b));
        } else {
            Bytes b = ReadBytes(path);
            b.resize(b.size() - static_cast<std::size_t>(c.cut));
            ASSERT_TRUE(WriteBytes(path, b));
        }
        const std::vector<std::wstring> before = FolderListing(dir_.path);
        const Bytes phr = ReadBytes(dir_ / L"mvt.phr");
        Start({});
        const HWND box = ui::WaitForMessageBox(mvt_.Id(), L"Morvantide");
        ASSERT_NE(box, nullptr);
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        std::wstring want = dir_ / c.want;
        EXPECT_EQ(CompareStringOrdinal(info->text.c_str(), -1, want.c_str(), -1, TRUE), CSTR_EQUAL)
            << testing::PrintToString(info->text);
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
        EXPECT_EQ(FolderListing(dir_.path), before);
        EXPECT_EQ(ReadBytes(dir_ / L"mvt.phr"), phr);
        EXPECT_FALSE(instance::IsMutexTaken(instance::kMainMutexName));
    }
}

TEST_F(MvtProgramWin, ExitAloneEndsAFirstStartAtOnce) {
    WriteDataFiles(dir_.path, L"");
    Start({L"/exit"});
    EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(ui::FindDialogs(mvt_.Id()).empty());
    EXPECT_FALSE(instance::IsMutexTaken(instance::kMainMutexName));
}

// A second start finds the running main window (here one hosted by the test
// program, holding the mutex) and hands its path over; the run opens there
// and waits for the user's button. "/EXIT" ends the running window.
TEST_F(MvtProgramWin, ASecondStartHandsItsPathOverAndExitEndsTheFirst) {
    testutil::TempDir data{L"mvt_first_"};
    WriteDataFiles(data.path, L"ViewMsgReady=0\r\nViewStatusMB=0\r\n");
    const platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, instance::kMainMutexName));
    ASSERT_TRUE(mutex);
    BoundProgram first;
    first.Bind(data.path, C_MVT_PHRFILE::PHR_SLOT_A());
    HostedWindow host(first);
    const HWND window = host.WaitReady();
    ASSERT_NE(window, nullptr);

    testutil::TempDir files{L"mvt_files_"};
    const std::wstring file = files / L"second.txt";
    ASSERT_TRUE(WriteBytes(file, Bytes(64, 9)));
    Start({L"/V", file});
    EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
    HWND run = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        for (HWND d : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (d != window && ui::FindControl(d, IDB_RUN_ENCRYPT)) run = d;
        return run && IsWindowEnabled(ui::FindControl(run, IDB_RUN_ENCRYPT));
    }));
    EXPECT_FALSE(platform::FileExists(file + L".mvt"));
    EXPECT_EQ(ui::GetCheck(ui::FindControl(window, CTL_HANDOVER_BUSY)), BST_CHECKED);

    // While the handed-over run is open, "/EXIT" does nothing.
    Start({L"/EXIT"});
    EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
    EXPECT_FALSE(first.program->State.Dialogs.ProgramTimerExpired);
    PostMessageW(run, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !first.program->State.MainBusy; }));

    // With the default timer setting, the window's own program timer ends
    // it on its next tick: the test sends no tick.
    Start({L"/EXIT"});
    EXPECT_EQ(mvt_.WaitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(first.program->State.Dialogs.ProgramTimerExpired);
    EXPECT_TRUE(host.WaitEnded(ui::Millis(15000)));
}

}  // namespace
