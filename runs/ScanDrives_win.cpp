#include "runs/ScanDrives.h"

#include <objbase.h>
#include <windows.h>

namespace {

// Total free bytes of the volume; 0 when the query fails.
std::int64_t VolumeFreeBytes(const std::wstring& rootPath) {
    ULARGE_INTEGER available, total, totalFree;
    if (GetDiskFreeSpaceExW(rootPath.c_str(), &available, &total, &totalFree))
        return static_cast<std::int64_t>(totalFree.QuadPart);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceW(rootPath.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return static_cast<std::int64_t>(freeClusters) * sectorsPerCluster * bytesPerSector;
    return 0;
}

}  // namespace

void cMvtScanDrives::ThreadBody() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Run(VolumeFreeBytes);
    if (SUCCEEDED(com)) CoUninitialize();
}
