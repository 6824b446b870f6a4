// Times the start of a program up to its first visible window, best and
// median of several starts; the program is ended after each.
//   mvt_start_bench --prepare FOLDER     data files for mvt.exe (default PAD, no splash)
//   mvt_start_bench PROGRAM RUNS         prints first_window_ms=BEST median_ms=MEDIAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "MvtDataFiles.h"
#include "ui/UiDriver.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--prepare")
        return mvttest::WriteMvtDataFiles(argv[2], L"") ? 0 : 1;
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: mvt_start_bench PROGRAM RUNS | --prepare FOLDER\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    const int runs = std::max(1, _wtoi(argv[2]));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        ui::ChildProcess child;
        const auto start = std::chrono::steady_clock::now();
        if (child.Start(program, {}, folder) != 0) return 3;
        const HWND w = ui::WaitForTopWindow({L"", L"", child.Id()}, ui::Millis(30000));
        const auto end = std::chrono::steady_clock::now();
        child.Kill();
        if (!w) {
            std::fwprintf(stderr, L"no window from %ls\n", program.c_str());
            return 4;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("first_window_ms=%.1f median_ms=%.1f\n", times.front(), times[times.size() / 2]);
    return 0;
}
