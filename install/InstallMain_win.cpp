// The install helper: started by setup, elevated, from a folder of its own
// inside setup's temporary folder. It copies the files of that temporary
// folder into Program Files\<name>, gives the carried ".ex_" files their
// ".exe" name, registers the uninstaller and creates or removes the
// start-menu link. Its whole answer is its exit code. It runs with
// administrator rights on what another process handed it, so it trusts
// nothing: its own folder must hold nothing but itself, the folder name is
// checked, and every file is verified against the digests built into it
// before it gets its name.
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Sha256.h"
#include "install/InstallDigests.h"
#include "install/InstallListingWin.h"
#include "install/InstallRules.h"
#include "resources/version/Version.h"
#include "platform/ComScopeWin.h"
#include "platform/File.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileInfo.h"
#include "settings/FileVersionInfo.h"
#include "settings/InstallEntry.h"
#include "settings/SetupInfo.h"
#include "settings/WindowsInfo.h"
#include "ui/ProgramShellWin.h"

namespace {

using namespace install;

constexpr wchar_t kPublisher[] = L"Quorl";
constexpr wchar_t kMakerWebAddress[] = L"https://www.morvantide.example";

struct SourceFile {
    std::wstring name;
    std::vector<std::uint8_t> bytes;
    const ExpectedFile* expected = nullptr;
};

bool SameName(const std::wstring& a, const std::wstring& b) { return LowerPath(a) == LowerPath(b); }

// The one place where this program takes a digest.
bool MatchesDigest(const std::vector<std::uint8_t>& bytes, const ExpectedFile& expected) {
    if (!expected.sha256) return IsWellFormedBitmap(bytes);
    return sha256::ToHex(sha256::Of(bytes.data(), bytes.size())) == expected.sha256;
}

const ExpectedFile* ExpectedByName(const std::wstring& name) {
    for (const ExpectedFile& e : kExpectedFiles) {
        if (SameName(name, e.name)) return &e;
    }
    return nullptr;
}

// Every file of the source folder must be one the helper carries a digest
// of, every such file must be there, and each must match before anything
// is copied. The answer is the exit code the helper ends with.
ExitCode ReadSources(const std::wstring& sourceFolder, std::vector<SourceFile>& files) {
    std::vector<std::wstring> names;
    // A folder that cannot be listed has nothing to install; one whose
    // listing stopped part-way is a failed copy.
    if (const platform::Outcome listed = ListSources(sourceFolder, names); !listed.Ok())
        return listed.Is() == platform::Ending::Refused ? kNoFiles : kCopyFailed;
    for (const std::wstring& name : names) files.push_back({name, {}, ExpectedByName(name)});
    if (files.empty()) return kNoFiles;
    for (const SourceFile& f : files) {
        if (!f.expected) return kUnexpectedFile;
    }
    for (const ExpectedFile& e : kExpectedFiles) {
        bool present = false;
        for (const SourceFile& f : files) present = present || f.expected == &e;
        if (!present) return kNoFiles;
    }
    for (SourceFile& f : files) {
        std::uint32_t err = 0;
        if (!platform::ReadWholeFile(sourceFolder + f.name, f.bytes, err))
            return kCopyFailed;
        if (!MatchesDigest(f.bytes, *f.expected)) return kNotVerified;
    }
    return kDone;
}

// "<name>.~new": where a file is written before it takes its name.
std::wstring TempOf(const std::wstring& targetFolder, const SourceFile& f) {
    return targetFolder + InstalledName(f.name) + L".~new";
}

// A file of f's under another name than its own (the temporary one, or
// the carried ".ex_" an older helper left): the helper's own only when its
// journal lists it, when it is a whole copy of the file it carries, or a
// program file of the suite by its version block (an older helper's).
// Anything else is the user's.
bool IsOwnCopy(const std::wstring& path, const SourceFile& f, const UpdateJournal& journal) {
    if (journal.Lists(path)) return true;
    const std::wstring name = InstalledName(f.name);
    if (IsSuiteProgramName(name)) {
        C_FILE_VERSION_INFO v;
        if (v.LoadWithStrings(path) &&
            IsSuiteProgramBlock(name, v.FileDescription(), v.InternalName(), v.OriginalFilename()))
            return true;
    }
    std::vector<std::uint8_t> bytes;
    std::uint32_t err = 0;
    return platform::ReadWholeFile(path, bytes, err) && MatchesDigest(bytes, *f.expected);
}

// Written under a temporary name, read back and verified, and only then
// renamed to its final name: no unverified program ever carries one. A
// file under the temporary name was found to be the helper's own before.
ExitCode PlaceFile(const std::wstring& targetFolder, const SourceFile& f, const UpdateJournal& journal) {
    const std::wstring final = targetFolder + InstalledName(f.name);
    const std::wstring temp = TempOf(targetFolder, f);
    std::uint32_t err = 0;
    if (platform::FileExists(temp) && !platform::RemoveFile(temp, err)) return kCopyFailed;
    {
        platform::File out;
        std::size_t written = 0;
        if (!out.Open(temp, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                      platform::kFlagNone, err) ||
            !out.Write(f.bytes.data(), f.bytes.size(), written, err) || written != f.bytes.size() || !out.Flush(err)) {
            out.Close();
            platform::RemoveFile(temp, err);
            return kCopyFailed;
        }
    }
    std::vector<std::uint8_t> back;
    if (!platform::ReadWholeFile(temp, back, err) || !MatchesDigest(back, *f.expected)) {
        platform::RemoveFile(temp, err);
        return kNotVerified;
    }
    // An older copy of ours under the carried name (".ex_") goes too; a
    // file of the user's of that name stays.
    const std::wstring carried = targetFolder + f.name;
    if (!SameName(final, carried) && platform::FileExists(carried) && IsOwnCopy(carried, f, journal))
        platform::RemoveFile(carried, err);
    if (!platform::RenameReplacing(temp, final, err)) {
        platform::RemoveFile(temp, err);
        return kCopyFailed;
    }
    return kDone;
}

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

// The entry in the list of installed programs: kDone, or kRegistryFailed
// when the key or any of its values could not be written.
ExitCode WriteUninstallEntry(const std::wstring& targetFolder, const std::wstring& folderName,
                             const std::wstring& version, std::uint64_t total, int language) {
    const std::wstring keyPath = std::wstring(kUninstallKeyRoot) + InstallKeyName(folderName);
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                        nullptr) != ERROR_SUCCESS)
        return kRegistryFailed;
    const platform::UniqueRegistryKey owned(created);
    const HKEY key = owned.get();
    bool ok = true;
    ok &= SetString(key, L"DisplayIcon", targetFolder + L"mvt.exe");
    ok &= SetString(key, L"DisplayName", InstallEntryName(folderName));
    ok &= SetString(key, L"DisplayVersion", version);
    ok &= SetString(key, L"Publisher", kPublisher);
    ok &= SetString(key, L"UninstallString", targetFolder + L"uninstall.exe");
    ok &= SetString(key, L"URLInfoAbout", kMakerWebAddress);
    ok &= SetNumber(key, L"EstimatedSize", EstimatedSizeKiB(total));
    ok &= SetNumber(key, L"NoModify", 1);
    ok &= SetNumber(key, L"NoRepair", 1);
    ok &= SetNumber(key, L"SetupLanguage", static_cast<DWORD>(language));
    return ok ? kDone : kRegistryFailed;
}

void UpdateStartMenu(const std::wstring& commonPrograms, const std::wstring& targetFolder,
                     const std::wstring& folderName, bool create) {
    if (commonPrograms.empty()) return;
    const std::wstring menu = commonPrograms + kStartMenuFolderName;
    const std::wstring link = menu + L"\\" + InstallEntryName(folderName) + L".lnk";
    std::uint32_t err = 0;
    if (create && !platform::CreateDirectories(menu, err)) return;
    for (const wchar_t* old : {L"" MVT_PRODUCT " - Deinstallation.lnk", L"" MVT_PRODUCT " - Hilfe.lnk"})
        platform::RemoveFile(menu + L"\\" + old, err);
    platform::RemoveFile(link, err);
    if (create) {
        cFileInfo().CreateShortcut(link, targetFolder + L"mvt.exe", L"", L"", SW_SHOWNORMAL, L"", L"", -1);
    } else {
        RemoveDirectoryW(menu.c_str());  // stays when something else is in it
    }
}

ExitCode Install(const Arguments& a, const std::wstring& sourceFolder, const std::wstring& programFiles,
                const std::wstring& commonPrograms, const std::vector<SourceFile>& files) {
    const std::wstring targetFolder = programFiles + a.folderName + L"\\";
    std::wstring version;
    {
        std::wstring main = sourceFolder + L"mvt.exe";
        if (!platform::FileExists(main)) main = sourceFolder + L"mvt.ex_";
        C_FILE_VERSION_INFO info;
        if (platform::FileExists(main) && info.LoadWithStrings(main)) version = info.ProductVersion();
    }
    // Another product's program of a suite name is never replaced.
    for (const SourceFile& f : files) {
        const std::wstring installed = targetFolder + InstalledName(f.name);
        if (IsSuiteProgramName(NameOf(installed)) && platform::FileExists(installed) && !CarriesSuiteBlock(installed))
            return kForeignFile;
    }
    // What an earlier helper cut off left under a temporary name goes only
    // when it is provably the helper's; a file of the user's there stops
    // the install before any change.
    std::uint32_t err = 0;
    UpdateJournal journal;
    if (!ReadUpdateJournal(targetFolder, journal, err))
        return kCopyFailed;
    if (journal.foreign) return kForeignFile;
    std::vector<std::wstring> temps;
    for (const SourceFile& f : files) {
        const std::wstring temp = TempOf(targetFolder, f);
        if (platform::FileExists(temp) && !IsOwnCopy(temp, f, journal)) return kForeignFile;
        temps.push_back(temp);
    }
    if (!platform::CreateDirectories(StripTrailingBackslashes(targetFolder), err))
        return kFolderNotCreated;
    for (const wchar_t* old : {L"mvt.hlp", L"mvt.gid", L"uninstall.log"}) platform::RemoveFile(targetFolder + old, err);

    // The temporary names are listed before any is made: a helper cut off
    // on the way leaves nothing that the next one or the uninstaller could
    // not tell for its own.
    if (!WriteUpdateJournal(targetFolder, temps, err))
        return kCopyFailed;
    std::uint64_t total = 0;
    std::vector<std::wstring> placed;
    for (const SourceFile& f : files) {
        // A failed file leaves no temporary name of its own; the journal
        // goes with the last of them.
        if (const ExitCode placedFile = PlaceFile(targetFolder, f, journal); placedFile != kDone) {
            platform::Ignore(RemoveUpdateJournal(targetFolder, err));
            return placedFile;
        }
        total += static_cast<std::uint32_t>(f.bytes.size());
        placed.push_back(InstalledName(f.name));
    }
    // Every temporary name is gone: a journal that stays lists nothing.
    platform::Ignore(RemoveUpdateJournal(targetFolder, err));
    if (total == 0) return kCopyFailed;
    // Without the log a later uninstall would keep the files placed here.
    if (!WriteInstallLog(targetFolder, placed)) return kCopyFailed;
    if (const ExitCode entry = WriteUninstallEntry(targetFolder, a.folderName, version, total, a.language);
        entry != kDone)
        return entry;
    UpdateStartMenu(commonPrograms, targetFolder, a.folderName, a.startMenu == 1);
    return kDone;
}

// The helper's steps up to the installation. Its whole answer is its exit
// code: it tells no one, and setup reads the code.
ExitCode InstallSteps() {
    std::wstring programFiles, commonPrograms;
    {
        const C_WINDOWS_INFO windows;
        commonPrograms = windows.ShellFolder(CSIDL_COMMON_PROGRAMS);
        programFiles = windows.ShellFolder(CSIDL_PROGRAM_FILES);
    }
    const Arguments a = ParseArguments(GetCommandLineW());
    if (!a.hasStartMenu) return kMissingParameter;
    if (const ExitCode named = CheckFolderName(a.folderName); named != kDone) return named;
    if (programFiles.empty()) return kFolderNotCreated;
    if (C_SETUP_INFO().IsUserAdmin() != 1) return kNotAdmin;

    const std::wstring own = RunningProgramPath();
    const std::wstring ownFolder = FolderOf(own);
    // Started from the installation itself: there is nothing to copy.
    if (SameName(ownFolder, programFiles + a.folderName + L"\\")) return kDone;
    if (!HoldsOnly(ownFolder, NameOf(own)).Ok()) return kUnexpectedFile;
    // The files to install lie in the folder above the helper's.
    const std::wstring sourceFolder = FolderOf(StripTrailingBackslashes(ownFolder));
    if (sourceFolder.empty()) return kNoFiles;
    std::vector<SourceFile> files;
    if (const ExitCode read = ReadSources(sourceFolder, files); read != kDone) return read;
    ComScope com;
    return Install(a, sourceFolder, programFiles, commonPrograms, files);
}

int InstallMain() { return InstallSteps(); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // No message: setup reads the exit code.
    ProgramShell shell;
    shell.silent = true;
    shell.faultExitCode = kCopyFailed;
    return RunProgram(instance, shell, InstallMain);
}
