/*
 * Holds the starter's decision rules, reaching the disk only through the StarterDisk callbacks so
 * a fake disk can stand in. FindInstallations walks two folder levels with Subfolders and skips
 * the folders that ExcludedFolders lists. DataFilesMissing and the stored start mode then feed
 * PlanStart, which chooses a refusal, an immediate start or the choice dialog. ActionsFor and
 * DoubleClickAction decide what the dialog allows. The parameter helpers build the main program's
 * command line.
 */
#include "starter/StarterRules.h"

#include <algorithm>

#include "platform/CommandLine.h"
#include "platform/Path.h"
#include "settings/DataFolder.h"
#include "settings/IniData.h"
#include "starter/StarterTexts.h"

namespace starter {

namespace {

bool IsExcluded(const std::wstring& folder, const std::vector<std::wstring>& excluded) {
    // Excluded entries are upper case with one trailing backslash, so the folder is brought to
    // that form before the exact comparison; a folder differing only in case still matches.
    const std::wstring key = UpperPath(folder) + L'\\';
    return std::find(excluded.begin(), excluded.end(), key) != excluded.end();
}

bool HoldsMainProgram(const StarterDisk& disk, const std::wstring& folder) {
    // A folder counts as an installation only when mvt.exe itself lies directly in it.
    return disk.fileExists(folder + L'\\' + kMainProgramFile);
}

}  // namespace

std::vector<std::wstring> Subfolders(const StarterDisk& disk, const std::wstring& folder) {
    std::vector<DirEntry> entries;
    std::vector<std::wstring> out;
    // A folder that cannot be listed yields no subfolders, so the search treats it as empty.
    if (!disk.list(folder, entries)) return out;
    for (const DirEntry& e : entries) {
        // Empty names and the dot entries are dropped whether or not the disk reports them.
        if (e.name.empty() || e.name == L"." || e.name == L"..") continue;
        if (!(e.attributes & kAttrDirectory)) continue;
        if (e.attributes & (kAttrSystem | kAttrReparsePoint)) continue;
        out.push_back(folder + L'\\' + e.name);
    }
    return out;
}

std::vector<std::wstring> FindInstallations(const StarterDisk& disk, const std::wstring& root,
                                            const std::vector<std::wstring>& excluded) {
    std::vector<std::wstring> found;
    // Each subfolder of the root is tested and, unless excluded, searched one level further; an
    // excluded first-level folder hides all of its children.
    for (const std::wstring& f : Subfolders(disk, root)) {
        if (IsExcluded(f, excluded)) continue;
        // A folder is recorded before its own subfolders, so a drive holding A\mvt.exe and
        // A\B\mvt.exe gives A first, then A\B.
        if (HoldsMainProgram(disk, f)) found.push_back(f);
        for (const std::wstring& g : Subfolders(disk, f)) {
            // Second-level folders are only tested, never entered, which caps the search at two
            // levels.
            if (!IsExcluded(g, excluded) && HoldsMainProgram(disk, g)) found.push_back(g);
        }
    }
    return found;
}

std::vector<std::wstring> ExcludedFolders(const SystemFolders& f) {
    // The profile's parent stands for the Users folder, e.g. C:\Users\someone gives C:\Users.
    const std::wstring users = FolderOf(StripTrailingBackslashes(f.profile));
    // An unset ProgramW6432 becomes a lone backslash, so the list always keeps its five fixed
    // entries.
    const std::wstring w6432 = f.programW6432.empty() ? std::wstring(L"\\") : WithOneBackslash(f.programW6432);
    std::vector<std::wstring> excluded{UpperPath(WithOneBackslash(f.windows)),
                                       UpperPath(WithOneBackslash(f.programFiles)),
                                       UpperPath(WithOneBackslash(f.commonAppData)), UpperPath(w6432),
                                       UpperPath(WithOneBackslash(users))};
    const std::wstring x86 = WithOneBackslash(f.programFilesX86);
    // The 32-bit Program Files entry is added only when known, so the list has five or six
    // entries.
    if (!x86.empty()) excluded.push_back(UpperPath(x86));
    return excluded;
}

std::wstring DataFolderOfInstallation(const SystemFolders& f, const std::wstring& installation) {
    // Only the folder member of DataFolderOf's answer is used, computed from the installation,
    // both Program Files folders and the application data.
    return DataFolderOf(installation, f.programFiles, f.programFilesX86, f.appData).folder;
}

bool DataFilesMissing(const StarterDisk& disk, const std::wstring& dataFolder) {
    for (const wchar_t* name : {L"mvt.ini", L"mvt.phr", L"PAD"}) {
        // Names are appended directly, so dataFolder must end with a backslash; the first absent
        // file settles the answer.
        if (!disk.fileExists(dataFolder + name)) return true;
    }
    return false;
}

// For example, 7 or -1 gives 0, the mode that shows the choice.
int NormalStartMode(int mode) { return mode >= 0 && mode <= 2 ? mode : 0; }

StartPlan PlanStart(std::size_t installations, bool dataFilesMissing, int startMode, const std::wstring& arguments,
                    const std::wstring& driveRoot) {
    StartPlan p;
    p.parameters = arguments;
    // The checks run in order: the count, then missing data files, then the stored mode. A mode is
    // therefore honoured only for a single installation whose data files are all present.
    if (installations == 0) {
        p.refusal = stxt::kNoInstallation;
    } else if (installations > 1) {
        p.showChoice = true;
    } else if (dataFilesMissing) {
        p.startNow = true;  // the main program runs the initialisation first
    } else {
        // Worked case: one installation, data present, mode 2, no arguments and root \\SRV\MY
        // SHARE give startNow with the quoted root as the only parameter.
        switch (NormalStartMode(startMode)) {
            case 0: p.showChoice = true; break;
            case 1: p.startNow = true; break;
            default:
                // Encrypting the drive takes the drive as the only parameter.
                if (arguments.empty()) {
                    p.parameters = DriveParameter(driveRoot);
                    p.startNow = true;
                } else {
                    p.refusal = stxt::kNoParametersAllowed;
                }
        }
    }
    return p;
}

AllowedActions ActionsFor(int startMode, bool argumentsEmpty, bool dataFilesMissing) {
    // With data files missing, only the plain start is offered, whatever the mode.
    if (dataFilesMissing) return {true, false};
    switch (NormalStartMode(startMode)) {
        // Mode 0 offers both, encryption only without arguments; mode 1 offers only starting; mode
        // 2 offers only encryption, and nothing at all when arguments were given.
        case 0: return {true, argumentsEmpty};
        case 1: return {true, false};
        default: return {false, argumentsEmpty};
    }
}

DoubleClick DoubleClickAction(const AllowedActions& allowed) {
    // Mode 0 without arguments gives {true, true}, and mode 2 with arguments gives {false, false};
    // both map to Nothing.
    if (allowed.start == allowed.encrypt) return DoubleClick::Nothing;
    return allowed.start ? DoubleClick::Start : DoubleClick::Encrypt;
}

std::wstring DriveParameter(const std::wstring& driveRoot) {
    // A root without blanks is returned unchanged, e.g. R: stays R:.
    return driveRoot.find(L' ') == std::wstring::npos ? driveRoot : L"\"" + driveRoot + L"\"";
}

std::wstring MainProgramParameters(const std::wstring& parameters) {
    std::wstring p = parameters + L" /USB";
    // Leading blanks are removed, so empty parameters give just "/USB" rather than " /USB".
    p.erase(0, p.find_first_not_of(L' '));
    return p;
}

std::wstring CommandArguments(const std::wstring& commandLine) { return ini::TrimBlanks(ArgumentsOf(commandLine)); }

int CommonLanguage(const std::vector<std::optional<int>>& languages, int fallback) {
    // The first entry must be set and lie between 0 and 5, the six languages.
    if (languages.empty() || !languages[0] || *languages[0] < 0 || *languages[0] > 5) return fallback;
    for (const std::optional<int>& l : languages) {
        // Every entry is compared with the first. An unset entry differs from a set one, so {3, 3,
        // none} returns the fallback.
        if (l != languages[0]) return fallback;
    }
    return *languages[0];
}

std::optional<std::wstring> InstallationByText(const std::vector<std::wstring>& installations,
                                               const std::wstring& text) {
    for (const std::wstring& f : installations) {
        // The comparison is exact and case-sensitive, and the first matching folder is returned.
        if (f == text) return f;
    }
    return std::nullopt;
}

}  // namespace starter
