// The starter's decisions, apart from Windows: where installations are on
// the drive, what an installation's start mode allows, and what the main
// program is started with. StarterMain_win.cpp and the dialog ask these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "resources/version/Version.h"

namespace starter {

inline constexpr wchar_t kCaption[] = L"" MVT_PRODUCT "-Starter";
inline constexpr wchar_t kMainProgramFile[] = L"mvt.exe";

// File attributes as Windows reports them.
inline constexpr std::uint32_t kAttrSystem = 0x4;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;

struct DirEntry {
    std::wstring name;
    std::uint32_t attributes = 0;
};

// How the search sees the drive; the tests hand in a fake one.
struct StarterDisk {
    // Every entry of the folder ("." and ".." included or not); false when
    // the folder cannot be listed.
    std::function<bool(const std::wstring& folder, std::vector<DirEntry>& entries)> list;
    std::function<bool(const std::wstring& path)> fileExists;
};

// Full paths (folder + "\" + name) of the folder's subfolders that are
// neither system folders nor reparse points: a junction or link may lead
// off the stick or round in a circle. None when the folder cannot be
// listed: the search passes it over as an empty one, and the disk notes a
// listing that stopped part-way itself.
std::vector<std::wstring> Subfolders(const StarterDisk& disk, const std::wstring& folder);

// Folders holding mvt.exe, in listing order, at most two levels below the
// root; an excluded folder is skipped with everything below it. Excluded
// folders are upper case with one trailing backslash.
std::vector<std::wstring> FindInstallations(const StarterDisk& disk, const std::wstring& root,
                                            const std::vector<std::wstring>& excluded);

// The system's own folders, which a search never enters, and the user's
// application data, where an installed program keeps its data files.
struct SystemFolders {
    std::wstring windows, programFiles, commonAppData, programW6432, profile;
    std::wstring programFilesX86;  // empty on a 32-bit Windows
    std::wstring appData;
};
// Upper case, one trailing backslash; an unset ProgramW6432 gives "\" and
// the profile stands for its parent (the Users folder). Both Program Files
// folders are in it; an unknown 32-bit one adds nothing.
std::vector<std::wstring> ExcludedFolders(const SystemFolders& f);

// Where an installation's mvt.ini, mvt.phr and PAD lie, by the rule every
// program of the suite follows; ends with "\".
std::wstring DataFolderOfInstallation(const SystemFolders& f, const std::wstring& installation);

// A missing mvt.ini, mvt.phr or PAD: the main program will run the
// initialisation program first. dataFolder ends with "\".
bool DataFilesMissing(const StarterDisk& disk, const std::wstring& dataFolder);

// Start modes outside 0 to 2 count as 0.
int NormalStartMode(int mode);

// What the preparation found for the dialog.
struct StartPlan {
    int refusal = 0;  // text id, 0 when the starter may go on
    bool startNow = false;
    bool showChoice = false;
    std::wstring parameters;  // the starter's arguments, or the drive to encrypt
};
// installations: how many were found; the rest describes the only one.
StartPlan PlanStart(std::size_t installations, bool dataFilesMissing, int startMode, const std::wstring& arguments,
                    const std::wstring& driveRoot);

struct AllowedActions {
    bool start = false, encrypt = false;
    bool operator==(const AllowedActions&) const = default;
};
// For the chosen installation: what its start mode allows with or without
// the starter's own arguments.
AllowedActions ActionsFor(int startMode, bool argumentsEmpty, bool dataFilesMissing);

enum class DoubleClick { Nothing, Start, Encrypt };
// A double click does the one thing allowed, nothing when both or neither are.
DoubleClick DoubleClickAction(const AllowedActions& allowed);

// The drive root as one parameter: a share root with a blank in double quotes.
std::wstring DriveParameter(const std::wstring& driveRoot);
// The main program's parameters: the starter's, then "/USB", passed whole.
std::wstring MainProgramParameters(const std::wstring& parameters);
// The arguments of a command line: the program name skipped (quoted or up
// to the first blank), blanks trimmed at both ends; nothing else changes.
std::wstring CommandArguments(const std::wstring& commandLine);

// Every installation's stored language when they all agree and it is one of
// the six; otherwise the fallback. None stands for a file that cannot be
// read.
int CommonLanguage(const std::vector<std::optional<int>>& languages, int fallback);

// The installation whose folder reads exactly as the list's text.
std::optional<std::wstring> InstallationByText(const std::vector<std::wstring>& installations,
                                               const std::wstring& text);

}  // namespace starter
