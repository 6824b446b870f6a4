// Times an activation as a person starts it: from Enter in the field to the
// dialog's end with the channel active, its key derived and the program
// check value computed over a program file of mvt.exe's size. The dialog's
// pauses for the eye are set to 0. Prints the best and the median of the
// rounds in milliseconds.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/ActivationIds.h"
#include "app/ActivationWin.h"
#include "app/MainProgram.h"
#include "engine/KeyBlock.h"
#include "platform/File.h"

namespace {

// The program check value is computed over this many bytes, so each round reads a file close to
// the real one's size.
constexpr std::size_t kProgramFileSize = 1000000;  // mvt.exe stays below 1 MiB
constexpr int kRounds = 15;
const wchar_t kPhrase[] = L"benchmark master phrase";

// Turns a counter difference into milliseconds: at a frequency of 10,000,000, a difference of
// 25,000 gives 2.5 ms.
double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Writes the program file, derives kPhrase's check value under the built-in PAD (empty path) and
// writes mvt.phr with that value in channel A. Returns false at the first step that fails.
bool MakeDataFolder(const std::wstring& dir) {
    std::vector<std::uint8_t> program(kProgramFileSize);
    // Each byte is computed from its index and cut to 8 bits, so every run writes the same
    // content.
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    std::uint32_t err = 0;
    if (!platform::WriteFileAtomic(dir + L"\\mvt.exe", program, err)) return false;
    C_MVT_SC_ENGINE engine;
    std::uint8_t pad[8], check[8];
    // For these engine calls 1 means success, while CreatePhraseFile and LoadPhraseFile report
    // success with 0.
    if (engine.AllocateKeyMemory() != 1 || engine.LoadPad(L"", pad) != 1) return false;
    SetEnginePassphrase(engine, kPhrase);
    engine.ComputePassphraseCheck(check);
    C_MVT_PHRFILE phrases;
    phrases.SetPhraseFileName(dir + L"\\mvt.phr");
    std::copy(check, check + 8, phrases.GetPhraseCheckBuffer());
    return phrases.CreatePhraseFile(pad, 'A') == 0;
}

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    const std::wstring dir = platform::MakeTempDirectory(L"mvt_actbench_");
    // Exit codes 3, 4 and 5 tell apart a failed data folder, a failed program load and a failed
    // round. 0 means every round passed.
    if (dir.empty() || !MakeDataFolder(dir)) return 3;

    MainProgram program;
    PathSources src;
    src.programFile = dir + L"\\mvt.exe";
    src.windowsFolder = L"C:\\windows";
    src.programFilesFolder = L"C:\\Program Files";
    src.appDataFolder = L"C:\\users\\appdata";
    // The paths are first built from fixed folders, then the data folder and program path are
    // pointed at the temporary folder, so the check reads the program file written above.
    program.State.Paths = BuildMainPaths(src);
    SetDataFolder(program.State.Paths, dir);
    program.State.Paths.ProgramPath = dir + L"\\mvt.exe";
    BindMainProgram(program);
    std::uint8_t pad[8];
    if (!program.State.AllocateWorkBuffer() || program.Objects.Engine.AllocateKeyMemory() != 1 ||
        program.Objects.Engine.LoadPad(L"", pad) != 1 || program.Objects.PhraseFile.LoadPhraseFile(pad) != 0)
        return 4;

    // All three pauses are 0, so the time measured is the dialog's own work.
    const PhraseWaits noPauses{0, 0, 0};
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        // Channel 0 is set before each round, so every round activates anew and the check after it
        // can demand 'A'.
        program.Objects.PhraseFile.SetActiveSlot(0);
        LARGE_INTEGER start{};
        std::atomic<bool> entered{false};
        std::thread person([&] {
            HWND field = nullptr;
            // The person polls up to 500 times at 10 ms, about 5 s, for the dialog with class
            // #32770 and this caption.
            for (int i = 0; i < 500 && !field; ++i) {
                if (HWND d = FindWindowW(L"#32770", L"Morvantide")) field = GetDlgItem(d, IDE_ACT_PHRASE);
                if (!field) Sleep(10);
            }
            if (!field) return;
            SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPhrase));
            // start is taken after the text is set and before Enter is posted, so typing is not
            // timed.
            QueryPerformanceCounter(&start);
            // entered tells the main thread that start holds a value. If the field was never
            // found, the round fails.
            entered = true;
            PostMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
        });
        MainState& s = program.State;
        MainObjects& o = program.Objects;
        ActivationDialogData data{.passphrase = s.PassphraseString,
                                  .running = false,
                                  .inTray = false,
                                  .programFiles = {s.Paths.ProgramPath, s.Paths.PadProgramPath, s.WorkBuffer()},
                                  .programCheck = {}};
        const ActivationServices services{o.Engine, o.PhraseFile, o.Texts, o.Settings, s.Dialogs};
        // The dialog runs modally on this thread, and end is read as soon as it returns.
        const bool fault = !ShowActivationDialog(nullptr, data, services, noPauses).Ok();
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        // The join comes before start is read, so the person's write to start is complete.
        person.join();
        if (fault || !entered || program.Objects.PhraseFile.GetActiveSlot() != 'A') {
            std::fwprintf(stderr, L"round %d: fault %d, channel %d\n", round, fault ? 1 : 0,
                          program.Objects.PhraseFile.GetActiveSlot());
            platform::RemoveTree(dir);
            return 5;
        }
        times.push_back(Ms(start, end));
    }
    platform::RemoveTree(dir);
    // After the sort, front is the best round and times[size/2] is the median: index 7, the eighth
    // of 15 rounds.
    std::sort(times.begin(), times.end());
    std::printf("activation_best_ms=%.1f activation_median_ms=%.1f rounds=%d program_bytes=%zu\n", times.front(),
                times[times.size() / 2], kRounds, kProgramFileSize);
    return 0;
}
