// The data-folder rule that every program of the suite follows: where the
// PAD, mvt.phr, mvt.ini and mvt.bmp of an installation lie.
#pragma once
#include <string>

struct DataFolderPlace {
    std::wstring folder;     // exactly one trailing "\"
    bool inAppData = false;  // installed: the data lie in the user's profile
};

// A program folder below either Program Files folder (the native one and
// the 32-bit one; case ignored, whole components) is installed: its data lie
// in the roaming application-data folder + the program folder's name. Any
// other folder (a USB flash drive) is portable and keeps its data beside the
// programs. An empty Program Files folder holds nothing.
DataFolderPlace DataFolderOf(const std::wstring& programFolder, const std::wstring& programFilesFolder,
                             const std::wstring& programFilesX86Folder, const std::wstring& appDataFolder);
