// The uninstaller's decisions that need no Windows: which folder it may
// sweep, what it removes, where the users' shortcuts lie, which language it
// speaks, and whether an mvt.exe is the suite's. Tested natively.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace uninstall {

// The folders that must never be swept as a program folder: a drive or
// share root, the Windows folder, Program Files itself, the profiles root
// or a profile folder directly below it. Each with or without its "\".
struct SystemFolders {
    std::wstring windows, programFiles, profilesRoot;
};
bool IsRefusedProgramFolder(const std::wstring& programFolder, const SystemFolders& system);

// Installed: the program folder lies below the native Program Files, where
// only the install helper puts the suite with its start-menu link and its
// registry entry (any case, whole components). The data folder follows the
// suite's data-folder rule, which takes the 32-bit Program Files as well.
struct Placement {
    bool installed = false;
    std::wstring dataFolder;     // trailing "\"
    bool dataInProfile = false;  // the data folder lies in the user's profile
};
Placement PlacementOf(const std::wstring& programFolder, const std::wstring& programFiles,
                      const std::wstring& programFilesX86, const std::wstring& appData);

// Program files removed after mvt.exe (a portable copy's mvt.ini too).
std::vector<std::wstring> FilesToRemove(bool portable);

// The first two components of the desktop folder ("C:\Users"), and the
// part of a user folder after that root and the profile's own name
// ("Desktop", "AppData\Roaming\Microsoft\Windows\SendTo"); empty when the
// folder does not lie there.
std::wstring ProfilesRootOf(const std::wstring& desktop);
std::wstring InsideProfilePath(const std::wstring& folder, const std::wstring& profilesRoot);

// Whether a file of the removal list goes: a suite program file only when
// it carries the suite's version block, any other file only when the
// installation's log lists it (the log itself when it was read as one).
bool RemovesListedFile(const std::wstring& name, bool carriesSuiteBlock, const std::vector<std::wstring>& logged);

// A shortcut to one of the files the removal takes (any case); a shortcut
// to anything else in the program folder is the user's.
bool IsOwnLinkTarget(const std::wstring& linkTarget, const std::vector<std::wstring>& ownFiles);

// The language to speak: a stored value within the table, else the
// user-interface language; nothing read counts as not within it.
int ChooseLanguage(std::optional<int> stored, int uiLanguage);

// The suite's main program by its version block (exact comparisons).
bool IsSuiteMainProgram(const std::wstring& originalFilename, const std::wstring& productName,
                        const std::wstring& legalCopyright, const std::wstring& fileDescription);

}  // namespace uninstall
