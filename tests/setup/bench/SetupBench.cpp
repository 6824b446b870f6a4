// Times a whole setup to a folder as the wizard runs it, without a person
// and without its pauses for the eye: the preparation (checks, the digests
// of every carried file, out into a fresh temporary folder, the agreement
// texts) and the installation (the copy with its log and bar, the settings
// file). Each round installs into a fresh folder below the folder given on
// the command line and is checked byte for byte; the last round's folder
// stays there as "installed" for the comparison copy. Prints the best and
// the median of the rounds in milliseconds, and where the time goes: the
// preparation, the installation, and the digest checks timed once more on
// their own.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "ui/DialogHelpersWin.h"
#include "settings/WindowsInfo.h"
#include "setup/SetupIds.h"
#include "setup/SetupRules.h"
#include "setup/SetupWin.h"

namespace {

constexpr int kRounds = 9;

// The files a copy to a folder installs beside its settings file.
const wchar_t* const kInstalled[] = {L"mvt.exe",    L"init.exe",   L"uninstall.exe",
                                     L"mvt.bmp",    L"mvt_de.chm", L"mvt_en.chm"};

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// The wizard's own template, hidden: the copy writes its log and bar into
// the real controls.
INT_PTR CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct Round {
    double prepareMs = 0, installMs = 0, digestsMs = 0;
};

// 0, or why the round failed.
int RunRound(const std::wstring& target, Round& r) {
    auto s = std::make_unique<SetupState>();
    const HINSTANCE self = GetModuleHandleW(nullptr);
    s->texts.SetResourceModule(self);
    s->texts.InitLanguages();
    s->texts.LoadBuiltinTexts();
    if (s->texts.LoadResourceLanguages() == 0) return 10;
    s->texts.FillMissingTexts();
    {
        const C_WINDOWS_INFO windows;
        s->appData = windows.ShellFolder(CSIDL_APPDATA);
        s->programFiles = windows.ShellFolder(CSIDL_PROGRAM_FILES);
        s->defaultTarget = StripTrailingBackslashes(s->programFiles) + L"\\" + setup::kProduct;
    }
    const std::wstring temp = platform::MakeTempDirectory(L"Morvantide-bench-");
    if (temp.empty()) return 11;
    s->tempFolder = temp + L"\\";
    s->ownFolder = FolderOf(RunningProgramPath());
    s->preparePauseMs = 0;
    s->logPauseMs = 0;
    s->target = target;
    s->installFolder = target;
    s->underProgramFiles = setup::IsUnderProgramFiles(target, s->programFiles);
    s->existing = platform::FileExists(target + L"\\mvt.exe");
    if (s->underProgramFiles || s->existing) return 12;

    const HWND dialog = CreateDialogParamW(self, MAKEINTRESOURCEW(IDD_SETUP_WIZARD), nullptr, QuietProc, 0);
    if (!dialog) return 13;
    LARGE_INTEGER start, prepared, installed;
    QueryPerformanceCounter(&start);
    platform::Outcome prepare = platform::Outcome::Cancelled();
    BusyGuard guard;
    const bool ran = guard.Run([&] { prepare = PrepareSetup(*s); }).Ok();
    QueryPerformanceCounter(&prepared);
    const platform::Outcome install = ran && prepare.Ok()
                                          ? RunSetupInstall(*s, InstallChoice{setup::kRouteFolder}, guard, dialog)
                                          : platform::Outcome::Cancelled();
    QueryPerformanceCounter(&installed);
    DestroyWindow(dialog);
    ReleaseTempFolder(*s);
    platform::RemoveTree(temp);
    if (!ran || !prepare.Ok()) {
        std::fwprintf(stderr, L"preparation: %d\n", prepare.Shown());
        return 14;
    }
    if (!install.Ok()) {
        std::fwprintf(stderr, L"installation: %ls\n", SetupMessage(*s, install, ToldOn::Box).c_str());
        return 15;
    }
    for (const wchar_t* name : kInstalled) {
        std::vector<std::uint8_t> bytes;
        std::uint32_t err = 0;
        const CarriedFile* f = s->File(name);
        if (!f || !platform::ReadWholeFile(target + L"\\" + name, bytes, err) || bytes != f->bytes) {
            std::fwprintf(stderr, L"%ls is not what setup carries\n", name);
            return 16;
        }
    }
    if (!platform::FileExists(target + L"\\mvt.ini")) return 17;
    r.prepareMs = Ms(start, prepared);
    r.installMs = Ms(prepared, installed);

    // The digest checks once more on their own, outside the setup's time:
    // how much of the preparation they are.
    SetupState again;
    again.ownFolder = s->ownFolder;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    const platform::Outcome verified = VerifyEmbeddedFiles(again);
    QueryPerformanceCounter(&after);
    if (!verified.Ok()) return 18;
    r.digestsMs = Ms(before, after);
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 3) {
        std::fwprintf(stderr, L"usage: setup_bench FOLDER [ROUNDS]\n");
        return 2;
    }
    // One round, timed from outside, is a setup as a user starts it.
    const int rounds = argc == 3 ? std::max(1, _wtoi(argv[2])) : kRounds;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    const std::wstring work = StripTrailingBackslashes(argv[1]);
    const std::wstring kept = work + L"\\installed";
    platform::RemoveTree(kept);

    std::vector<double> total, prepare, install, digests;
    for (int round = 0; round < rounds; ++round) {
        const std::wstring target = work + L"\\setup-" + std::to_wstring(round);
        platform::RemoveTree(target);
        Round r;
        if (const int failed = RunRound(target, r)) {
            std::fwprintf(stderr, L"round %d failed: %d\n", round, failed);
            return failed;
        }
        total.push_back(r.prepareMs + r.installMs);
        prepare.push_back(r.prepareMs);
        install.push_back(r.installMs);
        digests.push_back(r.digestsMs);
        if (round + 1 < rounds) platform::RemoveTree(target);
        else if (!MoveFileW(target.c_str(), kept.c_str())) return 19;
    }
    std::printf("setup_best_ms=%.1f setup_median_ms=%.1f prepare_median_ms=%.1f digests_median_ms=%.1f "
                "install_median_ms=%.1f rounds=%d\n",
                *std::min_element(total.begin(), total.end()), Median(total), Median(prepare), Median(digests),
                Median(install), rounds);
    return 0;
}
