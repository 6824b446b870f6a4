#include "settings/InstallEntry.h"

#include "platform/Path.h"
#include "settings/FileVersionInfo.h"

bool CarriesSuiteBlock(const std::wstring& path) {
    C_FILE_VERSION_INFO info;
    if (!info.LoadWithStrings(path)) return false;
    return IsSuiteProgramBlock(NameOf(path), info.FileDescription(), info.InternalName(), info.OriginalFilename());
}
