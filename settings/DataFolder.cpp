#include "settings/DataFolder.h"

#include "platform/Path.h"

DataFolderPlace DataFolderOf(const std::wstring& programFolder, const std::wstring& programFilesFolder,
                             const std::wstring& programFilesX86Folder, const std::wstring& appDataFolder) {
    const bool installed =
        PathIsUnder(programFolder, programFilesFolder) || PathIsUnder(programFolder, programFilesX86Folder);
    // Without an application-data folder an installed program would get a
    // relative data folder; its own folder is the one place that is known.
    if (installed && !StripTrailingBackslashes(appDataFolder).empty()) {
        const std::wstring name = NameOf(StripTrailingBackslashes(programFolder));
        return {WithOneBackslash(WithOneBackslash(appDataFolder) + name), true};
    }
    return {WithOneBackslash(programFolder), false};
}
