/*
 * Holds the uninstaller's path and string rules: where the program and its data lie, which program
 * folders it refuses to sweep, which files and shortcuts it takes, where a user folder lies inside
 * a profile, which language it speaks and whether a version block belongs to the suite's main
 * program. Every folder comparison goes through Key, so both sides are evened out by the same
 * steps.
 */
#include "uninstall/UninstallRules.h"

#include "platform/Path.h"
#include "settings/DataFolder.h"
#include "resources/version/Version.h"
#include "settings/InstallEntry.h"

namespace uninstall {

namespace {

// The profile checks below need this key to end in a backslash, so that prefix matches cover whole
// components only.
std::wstring Key(const std::wstring& folder) { return LowerPath(WithOneBackslash(folder)); }

}  // namespace

Placement PlacementOf(const std::wstring& programFolder, const std::wstring& programFiles,
                      const std::wstring& programFilesX86, const std::wstring& appData) {
    const DataFolderPlace data = DataFolderOf(programFolder, programFiles, programFilesX86, appData);
    // Only the native Program Files marks an installed copy; the x86 folder is used only by
    // DataFolderOf.
    return {PathIsUnder(programFolder, programFiles), data.folder, data.inAppData};
}

bool IsRefusedProgramFolder(const std::wstring& programFolder, const SystemFolders& system) {
    const std::wstring folder = Key(programFolder);
    // An empty folder is refused rather than swept.
    if (folder.empty()) return true;
    // The volume root itself, for example "c:\", is refused.
    if (folder == LowerPath(VolumeRootOf(folder))) return true;
    for (const std::wstring& s : {system.windows, system.programFiles, system.profilesRoot}) {
        if (!s.empty() && folder == Key(s)) return true;
    }
    // A profile folder: one level below the profiles root.
    const std::wstring root = Key(system.profilesRoot);
    if (!root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
        folder.find(L'\\', root.size()) == folder.size() - 1)
        return true;
    return false;
}

std::vector<std::wstring> FilesToRemove(bool portable) {
    // The macro is pasted after L"", so MVT_PRODUCT must expand to a narrow string literal.
    std::vector<std::wstring> files = {L"" MVT_PRODUCT ".exe", L"tessivo.exe", L"mvtcopy.exe", L"init.exe",
                                       L"init.log",       L"install.log", L"mvt.bmp"};
    // Only a portable copy loses its mvt.ini.
    if (portable) files.push_back(L"mvt.ini");
    // The help and document files in both built-in languages are listed whether or not they exist.
    for (const wchar_t* f : {L"mvt_de.gid", L"mvt_en.gid", L"mvt_de.hlp", L"mvt_en.hlp", L"mvt_de.chm", L"mvt_en.chm",
                             L"mvt_de.pdf", L"mvt_en.pdf", L"mvt_de.htm", L"mvt_en.htm"})
        files.push_back(f);
    return files;
}

std::wstring ProfilesRootOf(const std::wstring& desktop) {
    // For "C:\Users\x\Desktop" the backslashes sit at 2 and 8, which gives "C:\Users" with no
    // trailing backslash. A path with fewer than two backslashes gives an empty result.
    std::size_t at = desktop.find(L'\\');
    if (at == std::wstring::npos) return {};
    at = desktop.find(L'\\', at + 1);
    return at == std::wstring::npos ? std::wstring() : desktop.substr(0, at);
}

std::wstring InsideProfilePath(const std::wstring& folder, const std::wstring& profilesRoot) {
    const std::wstring root = Key(profilesRoot);
    const std::wstring f = StripTrailingBackslashes(folder);
    // The lowercased prefix is compared with the key, which ends in a backslash, so
    // "C:\Users2\..." does not match the root "C:\Users".
    if (root.empty() || LowerPath(f).compare(0, root.size(), root) != 0) return {};
    const std::size_t next = f.find(L'\\', root.size());
    // For "C:\Users\x\Desktop" the search from index 9 finds 10 and returns "Desktop"; the profile
    // folder itself yields an empty result.
    return next == std::wstring::npos ? std::wstring() : f.substr(next + 1);
}

bool RemovesListedFile(const std::wstring& name, bool carriesSuiteBlock, const std::vector<std::wstring>& logged) {
    // A suite program name is decided by its version block alone, whatever the log lists.
    if (IsSuiteProgramName(name)) return carriesSuiteBlock;
    for (const std::wstring& l : logged) {
        // Names match without regard to case; an empty log keeps every file that is not a suite
        // program.
        if (LowerPath(l) == LowerPath(name)) return true;
    }
    return false;
}

bool IsOwnLinkTarget(const std::wstring& linkTarget, const std::vector<std::wstring>& ownFiles) {
    const std::wstring target = LowerPath(linkTarget);
    for (const std::wstring& f : ownFiles) {
        // Empty entries are skipped, so an empty target matches nothing.
        if (!f.empty() && LowerPath(f) == target) return true;
    }
    return false;
}

int ChooseLanguage(std::optional<int> stored, int uiLanguage) {
    // Only values 0 to 5 are taken from storage; a missing value, or one such as 7, falls back to
    // uiLanguage.
    return stored && *stored >= 0 && *stored <= 5 ? *stored : uiLanguage;
}

bool IsSuiteMainProgram(const std::wstring& originalFilename, const std::wstring& productName,
                        const std::wstring& legalCopyright, const std::wstring& fileDescription) {
    const std::wstring description = L"" MVT_PRODUCT "-Encryption";
    return originalFilename == L"mvt.exe" && productName == suite::kProduct &&
           legalCopyright.find(L"" MVT_MAKER) != std::wstring::npos &&
           fileDescription.compare(0, description.size(), description) == 0;
}

}  // namespace uninstall
