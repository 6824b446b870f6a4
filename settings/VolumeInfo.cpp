/*
 * Upper-case volume roots, and the reset that empties every cached volume value.
 */
#include "settings/VolumeInfo.h"

#include "platform/Path.h"

std::wstring cVolumeInfo::RootOf(const std::wstring& path) {
    return UpperPath(VolumeRootOf(path));
}

void cVolumeInfo::Clear() {
    root_.clear();
    label_.clear();
    fs_.clear();
    serial_ = cluster_ = 0;
    free_ = total_ = 0;
}
