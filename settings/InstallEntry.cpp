#include "settings/InstallEntry.h"

#include "platform/Path.h"

namespace {
bool IsPlainProduct(const std::wstring& folderName) { return LowerPath(folderName) == L"morvantide"; }
}  // namespace

std::wstring InstallEntryName(const std::wstring& folderName) {
    return IsPlainProduct(folderName) ? L"Morvantide" : L"Morvantide in '" + folderName + L"'";
}

std::wstring InstallKeyName(const std::wstring& folderName) {
    return IsPlainProduct(folderName) ? L"Morvantide" : L"Morvantide_" + folderName;
}
