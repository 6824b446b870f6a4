// ProgramMain in the test program, for a program file in a folder of the
// test's: every way out after the mutex is taken wipes the passphrase and
// frees the key memory, with or without a message. And mvt's shell in a
// program of its own: a fault in the main window wipes, then says so.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "MvtWinFixture.h"
#include "app/MainRules.h"
#include "app/ActivationIds.h"
#include "app/SplashIds.h"
#include "platform/File.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "platform/Utf16.h"

using namespace mvttest;

// The next work buffer of the main program is refused, as a system out of
// memory would: this test program's own form of the nothrow allocation.
namespace {
std::atomic<bool> g_refuseWorkBuffer{false};
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size == kWorkBufferSize && g_refuseWorkBuffer.exchange(false)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

namespace {

TEST(ProgramMainWin, EveryWayOutWipesThePassphraseAndFreesTheKeyMemory) {
    const struct {
        const char* name;
        const wchar_t* file;  // broken by cutting one byte; null: all whole
        const wchar_t* message;
    } cases[] = {
        {"PAD short", L"PAD", L"The file doesn't exist or includes faulty entries."},
        {"passphrase file cut", L"mvt.phr", L"The file doesn't exist or includes faulty entries."},
        // Said at the start, not later as a failed check value.
        {"no work buffer", nullptr, L"Initialization error or program is corrupt. (8)"},
        // Whole data files: the start ends when no channel gets active.
        {"no channel activated", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir{L"mvt_pm_"};
        WriteDataFiles(dir.path, L"");
        if (c.file) {
            Bytes b = ReadBytes(dir / c.file);
            b.pop_back();
            ASSERT_TRUE(WriteBytes(dir / c.file, b));
        }
        auto program = std::make_unique<MainProgram>();
        MainApp app;
        program->State.PassphraseString = L"secret words";
        g_refuseWorkBuffer = c.file == nullptr && c.message != nullptr;
        std::atomic<bool> ended{false};
        std::thread start([&] {
            ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, {dir / L"mvt.exe"});
            ended = true;
        });
        if (c.message) {
            const HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
            ASSERT_NE(box, nullptr);
            const auto info = ui::ReadMessageBox(box);
            ASSERT_TRUE(info);
            EXPECT_NE(info->text.find(c.message), std::wstring::npos) << testing::PrintToString(info->text);
            ui::ClickById(box, IDOK);
        } else {
            // A start-up activation dialog, when one shows, is closed unused.
            ui::WaitUntil([&] {
                if (HWND d = ui::FindTopWindow({L"#32770", L"", GetCurrentProcessId()}))
                    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
                return ended.load();
            });
        }
        EXPECT_TRUE(ui::WaitUntil([&] { return ended.load(); }));
        start.join();
        // Overwritten in place (start-up empties it for its own check after the PAD).
        const std::wstring& phrase = program->State.PassphraseString;
        EXPECT_TRUE(phrase.empty() || phrase.size() == 12u);
        EXPECT_EQ(phrase.find(L"secret"), std::wstring::npos);
        EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(program->Objects.Engine));
        EXPECT_FALSE(instance::IsMutexTaken(instance::kMainMutexName));
    }
}

// The host's main window, once it says it is ready, is sent command;
// null when it was not ready in time.
HWND SendToTheReadyMainWindow(const ui::ChildProcess& host, int command, ui::Millis timeout) {
    HWND main = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", host.Id(), false}))
            if (ui::GetCheck(ui::FindControl(w, CTL_READY)) == BST_CHECKED) main = w;
        return main != nullptr;
    }, timeout);
    if (main) PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return main;
}

TEST(ProgramMainWin, AFaultInTheMainWindowOrTheActivationWipesThenShowsTheOneMessage) {
    constexpr auto kAccessViolation = static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION);
    // A whole start comes before the message, and the PAD's worker may hold
    // 3 s: on a busy machine that is well over the driver's usual wait.
    constexpr ui::Millis kSlowStart{60000};
    const struct {
        const char* name;
        const wchar_t* mode;
        std::optional<DWORD> exitCode;  // nullopt: either way out
        int command = mainrules::kCmdCryptFile;  // 0: the start faults by itself
    } cases[] = {
        {"C++ exception in a handler", L"throw", 0},
        // Wine hands a fault in a window procedure back as an exception
        // that the window's barrier catches; Windows leaves it to the filter.
        {"access violation in a handler", L"fault", std::nullopt},
        {"access violation on a worker", L"worker", kAccessViolation},
        // Not a worker of the pump's: the terminate handler is its barrier.
        {"C++ exception that leaves a thread", L"escape", 3},
        // The activation dialog's own barrier ends it with IDABORT.
        {"out of memory in the activation of the command", L"activate", 0, mainrules::kCmdActivate},
        {"out of memory in the activation of the start", L"activation", 0, 0},
        // The wipe waits for the PAD's worker, which writes into the key memory.
        {"out of memory on the start's thread while the PAD is read", L"padread", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir{L"mvt_fault_"};
        WriteDataFiles(dir.path, L"");
        const std::wstring report = dir / L"report.txt";
        ui::ChildProcess host;
        ASSERT_EQ(host.Start(MVT_FAULT_HOST_EXE, {dir.path, c.mode, report}), 0u);
        HWND main = nullptr;
        if (c.command != 0) {
            main = SendToTheReadyMainWindow(host, c.command, ui::kWaitTimeout);
            ASSERT_TRUE(main);
        }

        // The message box, not the main window of the same caption.
        // Read once, where it is found: a second read of another process's
        // box can time out on a busy machine.
        HWND box = nullptr;
        std::optional<ui::MessageBoxInfo> info;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Morvantide", host.Id()})) {
                if (w == main || ui::FindControl(w, CTL_READY)) continue;
                if (auto read = ui::ReadMessageBox(w)) {
                    box = w;
                    info = std::move(read);
                }
            }
            return box != nullptr;
        }, kSlowStart);
        ASSERT_NE(box, nullptr) << "the program ended without a word";
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text, L"Unerwarteter Fehler / Unexpected bug");
        // Wiped before the message showed.
        std::string left;
        ui::WaitUntil([&] {
            // The host may still hold the report open: read again then.
            Bytes b;
            std::uint32_t err = 0;
            if (!platform::ReadWholeFile(report, b, err)) return false;
            left.assign(b.begin(), b.end());
            return left.size() >= 18;
        }, kSlowStart);
        EXPECT_EQ(left, "passphrase=0 key=0");
        ui::ClickById(box, IDOK);
        const std::optional<DWORD> exit = host.WaitExit();
        ASSERT_TRUE(exit);
        if (std::wstring(c.mode) == L"padread") {
            Bytes b;
            std::uint32_t err = 0;
            ASSERT_TRUE(platform::ReadWholeFile(report + L".pad", b, err));
            EXPECT_EQ(std::string(b.begin(), b.end()), "held");
        }
        if (c.exitCode) {
            EXPECT_EQ(*exit, *c.exitCode);
        } else {
            EXPECT_TRUE(*exit == 0 || *exit == kAccessViolation) << *exit;
        }
    }
}

// The activation's own faults, at the start and from the main window's
// command: its box says the fault, and the program ends after it with no
// second message and no fault code.
TEST(ProgramMainWin, AnActivationFaultThatItsBoxSaidEndsTheProgramWithoutASecondMessage) {
    constexpr ui::Millis kSlowStart{60000};
    const struct {
        const char* name;
        const wchar_t* mode;
        const wchar_t* message;
    } cases[] = {
        {"check thread failed (-1), at the start", L"check", L"Unexpected error in Phr.PhraseCheck()"},
        {"key derivation failed (-2), at the start", L"derive", L"Unexpected error in Phr.PhraseInit()"},
        {"program file unreadable (-3), at the start", L"checksum", L"Unexpected error in Phr.CheckSumFile()"},
        {"check thread failed (-1), from the menu", L"check-menu", L"Unexpected error in Phr.PhraseCheck()"},
        {"key derivation failed (-2), from the menu", L"derive-menu", L"Unexpected error in Phr.PhraseInit()"},
        {"program file unreadable (-3), from the menu", L"checksum-menu", L"Unexpected error in Phr.CheckSumFile()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir{L"mvt_fault_"};
        WriteDataFiles(dir.path, L"");
        const std::wstring report = dir / L"report.txt";
        ui::ChildProcess host;
        ASSERT_EQ(host.Start(MVT_FAULT_HOST_EXE, {dir.path, c.mode, report}), 0u);
        if (std::wstring_view(c.mode).ends_with(L"-menu")) {
            ASSERT_TRUE(SendToTheReadyMainWindow(host, mainrules::kCmdActivate, kSlowStart));
        }
        HWND box = nullptr;
        std::optional<ui::MessageBoxInfo> info;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Activate passphrase", host.Id()}))
                if (auto read = ui::ReadMessageBox(w); read && !ui::FindControl(w, IDE_ACT_PHRASE)) {
                    box = w;
                    info = std::move(read);
                }
            return box != nullptr;
        }, kSlowStart);
        ASSERT_NE(box, nullptr) << "the dialog's own box never showed";
        EXPECT_EQ(info->text, c.message);
        ui::ClickById(box, IDOK);

        // The program ends, or stands at a second message.
        HWND second = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Morvantide", host.Id()}))
                if (auto read = ui::ReadMessageBox(w); read && read->text == L"Unerwarteter Fehler / Unexpected bug")
                    second = w;
            return second != nullptr || !host.Running();
        }, kSlowStart);
        EXPECT_EQ(second, nullptr) << "a second message followed the dialog's own";
        if (second) ui::ClickById(second, IDOK);
        const std::optional<DWORD> exit = host.WaitExit(kSlowStart);
        ASSERT_TRUE(exit);
        EXPECT_EQ(*exit, 0u);
        EXPECT_EQ(GetFileAttributesW(report.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// A fatal step (mvt.ini cannot be read) while the PAD's worker still
// reads: the worker holds its read until the key memory goes (or 3 s have
// passed), and the clean-up must wait for it before freeing that memory.
TEST(ProgramMainWin, AFatalStepWaitsForThePadReadBeforeTheKeyMemoryGoes) {
    testutil::TempDir dir{L"mvt_pm_"};
    WriteDataFiles(dir.path, L"");
    const platform::UniqueHandle lock(CreateFileW((dir / L"mvt.ini").c_str(), GENERIC_READ, 0, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(lock.get(), nullptr);
    auto program = std::make_unique<MainProgram>();
    MainApp app;
    std::atomic<int> held{-1};
    StartupOptions options;
    options.programFile = dir / L"mvt.exe";
    options.beforePadRead = [&] {
        ui::WaitUntil([&] { return !EngineTestAccess::KeyStateAllocated(program->Objects.Engine); },
                      ui::Millis(3000));
        held = EngineTestAccess::KeyStateAllocated(program->Objects.Engine) ? 1 : 0;
    };
    std::atomic<bool> ended{false};
    std::thread start([&] {
        ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, options);
        ended = true;
    });
    const HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
    EXPECT_NE(box, nullptr);
    if (box) {
        const auto info = ui::ReadMessageBox(box);
        EXPECT_TRUE(info && info->text.find(L"mvt.ini") != std::wstring::npos);
        ui::ClickById(box, IDOK);
    }
    EXPECT_TRUE(ui::WaitUntil([&] { return ended.load(); }));
    start.join();
    EXPECT_EQ(held.load(), 1);
    EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(program->Objects.Engine));
}

// The starters on the program's drive are excluded by a listing of its
// root: one that stops part-way fails the step with the root and the
// system's reason, never taken for all the starters there are.
TEST(ProgramMainWin, AListingOfTheDriveRootThatStopsPartWayFailsTheExclusions) {
    testutil::TempDir dir{L"mvt_pm_"};
    for (const wchar_t* name : {L"a.exe", L"b.exe", L"c.exe"})
        ASSERT_TRUE(testutil::WriteBytes(dir / name, testutil::AsBytes("MZ")));
    auto program = std::make_unique<MainProgram>();
    program->State.Paths.ProgramDriveRoot = dir.path + L"\\";
    const platform::ListingStop stop = [](const std::wstring&, std::size_t read) -> std::uint32_t {
        return read == 2 ? ERROR_DEV_NOT_EXIST : 0;
    };
    const platform::Outcome excluded = FillExcludedFiles(*program, &stop);
    EXPECT_EQ(excluded.Is(), platform::Ending::Failed);
    EXPECT_EQ(excluded.System().code, static_cast<std::uint32_t>(ERROR_DEV_NOT_EXIST));
    EXPECT_EQ(excluded.Path(), dir.path + L"\\");
    EXPECT_TRUE(FillExcludedFiles(*program).Ok());
}

// The PAD open in another program: one that only reads it sharing it (a
// backup tool, an indexer, a virus scanner) does not stop the start; one
// that may write it, or holds it alone, stops it with the true cause and
// the system's error, never as a faulty file.
TEST(ProgramMainWin, APadThatAnotherProgramHoldsIsReadOrSaidAsHeld) {
    constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const char* name;
        DWORD access, share;
        const wchar_t* message;  // null: the start goes on to the activation
    } cases[] = {
        {"read, sharing all", GENERIC_READ, kAll, nullptr},
        {"read and write, sharing all", GENERIC_READ | GENERIC_WRITE, kAll, L"( System error: Permission denied )"},
        {"read, sharing nothing", GENERIC_READ, 0, L"( System error: Permission denied )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir{L"mvt_pm_"};
        WriteDataFiles(dir.path, L"");
        const platform::UniqueHandle holder(CreateFileW((dir / L"PAD").c_str(), c.access, c.share, nullptr,
                                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(holder.get(), nullptr);
        auto program = std::make_unique<MainProgram>();
        MainApp app;
        std::atomic<bool> ended{false};
        std::thread start([&] {
            ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, {dir / L"mvt.exe"});
            ended = true;
        });
        bool activation = false;
        std::optional<ui::MessageBoxInfo> box;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) {
                if (GetDlgItem(w, IDE_ACT_PHRASE)) {
                    activation = true;
                    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
                } else if (auto read = ui::ReadMessageBox(w)) {
                    box = std::move(read);
                    ui::ClickById(w, IDOK);
                }
            }
            return ended.load();
        }, ui::Millis(30000));
        EXPECT_TRUE(ended.load());
        start.join();
        if (!c.message) {
            EXPECT_TRUE(activation);
            EXPECT_FALSE(box) << testing::PrintToString(box->text);
            continue;
        }
        EXPECT_FALSE(activation);
        ASSERT_TRUE(box);
        EXPECT_NE(box->text.find(L"\\PAD\r\r"), std::wstring::npos) << testing::PrintToString(box->text);
        EXPECT_NE(box->text.find(c.message), std::wstring::npos) << testing::PrintToString(box->text);
        EXPECT_EQ(box->text.find(L"faulty entries"), std::wstring::npos);
    }
}

// A start with the splash on: Alt+F4 on the splash asks the end, and the
// activation is skipped; the program ends after its clean-up.
TEST(ProgramMainWin, ASplashClosedByTheUserSkipsTheActivation) {
    testutil::TempDir dir{L"mvt_pm_"};
    WriteDataFiles(dir.path, L"ViewSplash=1\r\n");
    // A 24-bit picture of one colour.
    const int width = 40, height = 30, stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * height);
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    Bytes bmp(fh.bfSize, 0x80);
    std::memcpy(bmp.data(), &fh, sizeof(fh));
    std::memcpy(bmp.data() + sizeof(fh), &ih, sizeof(ih));
    ASSERT_TRUE(WriteBytes(dir / L"mvt.bmp", bmp));

    auto program = std::make_unique<MainProgram>();
    MainApp app;
    std::atomic<bool> ended{false};
    // Every activation dialog the start makes is counted as its field is
    // created, also one that would close again before anyone could see it.
    static std::atomic<int> activations{0};
    activations = 0;
    std::thread start([&] {
        const HHOOK hook = SetWindowsHookExW(
            WH_CBT,
            [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
                if (code == HCBT_CREATEWND) {
                    const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
                    wchar_t name[16] = {};
                    GetClassNameW(reinterpret_cast<HWND>(wp), name, 16);
                    if ((cs->style & WS_CHILD) && cs->hMenu == reinterpret_cast<HMENU>(IDE_ACT_PHRASE) &&
                        _wcsicmp(name, L"Edit") == 0)
                        ++activations;
                }
                return CallNextHookEx(nullptr, code, wp, lp);
            },
            nullptr, GetCurrentThreadId());
        ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, {dir / L"mvt.exe"});
        if (hook) UnhookWindowsHookEx(hook);
        ended = true;
    });
    HWND splash = nullptr;
    const bool shown = ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (GetDlgItem(w, IDC_SPLASH_PICTURE)) splash = w;
        return splash != nullptr || ended.load();
    });
    EXPECT_TRUE(shown && splash) << "no splash";
    if (splash) PostMessageW(splash, WM_SYSCOMMAND, SC_CLOSE, 0);
    bool activationShown = false;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (GetDlgItem(w, IDE_ACT_PHRASE)) {
                activationShown = true;
                PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        return ended.load();
    }, ui::Millis(15000));
    EXPECT_TRUE(ended.load());
    start.join();
    EXPECT_FALSE(activationShown);
    EXPECT_EQ(activations.load(), 0);
    EXPECT_TRUE(program->State.Dialogs.EndRequested);
    EXPECT_EQ(program->Objects.PhraseFile.GetActiveSlot(), 0);
    EXPECT_FALSE(EngineTestAccess::KeyStateAllocated(program->Objects.Engine));
}

// A drive that an earlier end left with readable deleted sources is asked
// about once a channel is active, over the main window, which takes
// nothing meanwhile. No keeps it in mvt.ini for the next start. (The
// question only reads the drive: T: is the scratch drive of the tests.)
TEST(ProgramMainWin, AKeptUnwipedDriveIsAskedAboutAfterTheActivation) {
    if (GetDriveTypeW(L"T:\\") != DRIVE_FIXED)
        GTEST_SKIP() << "T: is not mapped in this Wine prefix (use a private prefix started by scripts/wine-env.sh)";
    testutil::TempDir dir{L"mvt_pm_"};
    WriteDataFiles(dir.path, L"UnwipedDrives=T:\r\n");
    // The activation reads the program file for its check value.
    ASSERT_TRUE(WriteBytes(dir / L"mvt.exe", testutil::PatternBytes(4096, 3)));
    auto program = std::make_unique<MainProgram>();
    MainApp app;
    std::atomic<bool> ended{false};
    std::thread start([&] {
        ProgramMain(GetModuleHandleW(nullptr), L"", *program, app, {dir / L"mvt.exe"});
        ended = true;
    });
    const auto finish = [&] {
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()})) {
                PostMessageW(w, WM_COMMAND, IDNO, 0);
                PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return ended.load();
        }, ui::Millis(30000));
        start.join();
    };
    HWND activation = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId()}))
            if (GetDlgItem(w, IDE_ACT_PHRASE)) activation = w;
        return activation != nullptr;
    }, ui::Millis(30000));
    if (!activation) {
        ADD_FAILURE() << "no activation";
        return finish();
    }
    EXPECT_TRUE(ui::SetText(GetDlgItem(activation, IDE_ACT_PHRASE), kPhraseA));
    EXPECT_TRUE(ui::ClickById(activation, IDB_ACT_OK));
    HWND question = nullptr;
    std::optional<ui::MessageBoxInfo> info;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"Morvantide", GetCurrentProcessId()})) {
            if (GetDlgItem(w, CTL_READY)) continue;
            if (w == activation || GetDlgItem(w, IDE_ACT_PHRASE)) continue;
            auto read = ui::ReadMessageBox(w);
            if (read && read->text.find(L"Drive T:") != std::wstring::npos) {
                question = w;
                info = std::move(read);
            }
        }
        return question != nullptr || ended.load();
    }, ui::Millis(30000));
    if (!question) {
        std::wstring seen;
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId(), false})) {
            const auto r = ui::ReadMessageBox(w);
            seen += r ? r->caption + L": " + r->text + L" | " : L"? | ";
        }
        ADD_FAILURE() << "no question about T:; ended " << ended.load() << " active "
                      << program->Objects.PhraseFile.GetActiveSlot() << " " << testing::PrintToString(seen)
                      << " kept " << testing::PrintToString(program->Objects.Settings.I_UNWIPEDDRIVES());
        return finish();
    }
    // Owned by the main window, not alone on the desktop; the window is busy
    // until the question is answered.
    const HWND owner = GetWindow(question, GW_OWNER);
    EXPECT_TRUE(owner && GetDlgItem(owner, CTL_READY));
    EXPECT_TRUE(program->State.MainBusy);
    ui::Screenshot(question, L"mvt_unwiped_drive_question_over_main");
    EXPECT_NE(info->text.find(L"free space was not wiped"), std::wstring::npos) << testing::PrintToString(info->text);
    EXPECT_NE(info->text.find(L"Wipe free space?"), std::wstring::npos);
    EXPECT_TRUE(ui::ClickById(question, IDNO));
    HWND main = nullptr;
    ui::WaitUntil([&] {
        for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId(), false}))
            if (ui::GetCheck(ui::FindControl(w, CTL_READY)) == BST_CHECKED) main = w;
        return main != nullptr;
    }, ui::Millis(30000));
    EXPECT_NE(main, nullptr) << "no main window after the question";
    if (main) PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    finish();
    Bytes ini = ReadBytes(dir / L"mvt.ini");
    const std::wstring text = platform::Utf16LeToWide(ini);
    EXPECT_NE(text.find(L"UnwipedDrives=T:"), std::wstring::npos);
}

}  // namespace
