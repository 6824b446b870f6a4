/*
 * Fills cVolumeInfo through three Windows queries on the path's volume root. Members are set only
 * after all three succeed, so any failure returns -1 with the values Clear emptied.
 */
#include "settings/VolumeInfo.h"

#include <windows.h>

#include "platform/Path.h"

int cVolumeInfo::QueryVolume(const std::wstring& path) {
    Clear();
    const std::wstring root = RootOf(path);
    if (root.empty()) return -1;
    ULARGE_INTEGER avail{}, total{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &avail, &total, nullptr)) return -1;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return -1;
    wchar_t label[MAX_PATH + 1] = {}, fs[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, &serial, nullptr, nullptr, fs, MAX_PATH + 1))
        return -1;
    root_ = root;
    label_ = label;
    fs_ = UpperPath(fs);
    serial_ = serial;
    // Bytes per cluster: for example, 512 bytes per sector times 8 sectors per cluster gives 4096.
    cluster_ = bytesPerSector * sectorsPerCluster;
    free_ = avail.QuadPart;
    total_ = total.QuadPart;
    return 0;
}
