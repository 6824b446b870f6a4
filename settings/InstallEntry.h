// How an installation in Program Files is named in the list of installed
// programs and in the start menu. The install helper writes these names and
// the uninstaller removes them again, so both take them from here.
#pragma once
#include <string>

inline constexpr wchar_t kUninstallKeyRoot[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr wchar_t kStartMenuFolderName[] = L"Morvantide";

// "Morvantide" for the folder Morvantide (any case), else
// "Morvantide in 'folder'".
std::wstring InstallEntryName(const std::wstring& folderName);
// "Morvantide", or "Morvantide_folder": the key below kUninstallKeyRoot.
std::wstring InstallKeyName(const std::wstring& folderName);
