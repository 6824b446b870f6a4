#include "settings/DataFolder.h"

#include "platform/Path.h"

DataFolderPlace DataFolderOf(const std::wstring& programFolder, const std::wstring& programFilesFolder,
                             const std::wstring& appDataFolder) {
    // Without an application-data folder an installed program would get a
    // relative data folder; its own folder is the one place that is known.
    if (PathIsUnder(programFolder, programFilesFolder) && !StripTrailingBackslashes(appDataFolder).empty()) {
        const std::wstring name = NameOf(StripTrailingBackslashes(programFolder));
        return {WithOneBackslash(WithOneBackslash(appDataFolder) + name), true};
    }
    return {WithOneBackslash(programFolder), false};
}
