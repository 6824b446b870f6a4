#include "settings/VolumeInfo.h"

#include "settings/DialogHelpers.h"
#include "settings/FileInfo.h"

std::wstring cVolumeInfo::RootOf(const std::wstring& path) {
    std::wstring root = cFileInfo().PathRoot(path);
    if (root.empty()) return {};
    return UpperPath(root) + L'\\';
}

void cVolumeInfo::Clear() {
    root_.clear();
    label_.clear();
    fs_.clear();
    serial_ = cluster_ = 0;
    free_ = total_ = 0;
}
