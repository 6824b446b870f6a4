// Times the object scan of a folder tree: the scan as the runs start it, with
// a small excluded-files list, best of several passes. Prints the entries
// found and the best time in milliseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "runs/ExcludedFiles.h"
#include "runs/ScanObjects.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: runs_scan_bench FOLDER [PASSES]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const int passes = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;

    cMvtExcludedFiles ex;
    ex.ADDEXCLUDED(L"C:\\WINDOWS\\", 2);
    ex.ADDEXCLUDED(L"C:\\PROGRAM FILES\\", 2);
    ex.ADDEXCLUDED(L"C:\\PROGRAMDATA\\MORVANTIDE\\", 2);
    ex.ADDEXCLUDED(L"E:\\MORVANTIDE.EXE", 1);

    double best = 0;
    std::int32_t count = 0;
    for (int i = 0; i < passes; ++i) {
        cMvtScanObjectsData data;
        cMvtScanObjects scan;
        scan.P_ODATA(&data);
        scan.P_OEXCLUDED(&ex);
        scan.ADDSCANOBJECTS(folder, 2, 0);
        LARGE_INTEGER f, a, b;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&a);
        scan.ThreadBody();
        QueryPerformanceCounter(&b);
        const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
        if (i == 0 || ms < best) best = ms;
        count = data.P_COUNT();
    }
    std::printf("entries=%d scan_ms=%.1f\n", count, best);
    return count > 0 ? 0 : 1;
}
