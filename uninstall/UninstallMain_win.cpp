// The uninstaller: checks on a worker, the user's typed "ok", then the
// removal of the suite's program, help and log files, the shortcuts that
// point into its folder, the start-menu link and the registry entry. The
// PAD files, mvt.phr, installed copies' settings and itself stay.
#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "engine/PhrFile.h"
#include "platform/File.h"
#include "platform/ListingWin.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "resources/version/Version.h"
#include "ui/DialogHelpersWin.h"
#include "settings/FileInfo.h"
#include "settings/FileVersionInfo.h"
#include "settings/InstallEntry.h"
#include "settings/IoErrors.h"
#include "ui/ModalDialogWin.h"
#include "ui/ProgramShellWin.h"
#include "settings/SetupInfo.h"
#include "settings/WindowsInfo.h"
#include "uninstall/UninstallIds.h"
#include "uninstall/UninstallRules.h"
#include "uninstall/UninstallTexts.h"
#include "uninstall/UninstallWin.h"

namespace {

// The entries of a listing, hidden, system and reparse points left out. A
// listing that stops part-way keeps what it read and is noted in unlisted
// with the folder and the system's reason: the links in the part not read
// would stay while the removal said it was done.
std::vector<std::wstring> Entries(UninstallState& s, const std::wstring& folder, const std::wstring& wildcard,
                                  bool folders) {
    std::vector<std::wstring> names;
    const std::wstring pattern = folder + L"\\" + wildcard;
    WIN32_FIND_DATAW fd;
    const platform::UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &fd));
    if (!find) return names;
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        ++read;
        const DWORD a = fd.dwFileAttributes;
        if (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (((a & FILE_ATTRIBUTE_DIRECTORY) != 0) != folders) continue;
        const std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while ((ended = platform::NextListed(find.get(), fd, pattern, read, &s.listingStop)) == 0);
    if (platform::StoppedPartWay(ended)) s.unlisted.push_back({folder, ended});
    return names;
}

// What the removal takes besides mvt.exe: program files of the suite's
// names that carry its version block, other files of the list only when
// the installation's log names them.
void CollectRemovals(UninstallState& s) {
    s.removals.clear();
    s.leftovers.clear();
    std::vector<std::uint8_t> bytes;
    std::uint32_t err = 0;
    const std::wstring logPath = s.programFolder + kInstallLogName;
    std::optional<std::vector<std::wstring>> logged;
    if (platform::ReadWholeFile(logPath, bytes, err)) logged = ParseInstallLog(std::string(bytes.begin(), bytes.end()));
    const std::vector<std::wstring> listed = logged.value_or(std::vector<std::wstring>{});
    for (const std::wstring& name : uninstall::FilesToRemove(!s.installed)) {
        const std::wstring path = s.programFolder + name;
        if (!platform::FileExists(path)) continue;
        const bool own = LowerPath(name) == LowerPath(kInstallLogName)
                             ? logged.has_value()
                             : uninstall::RemovesListedFile(name, IsSuiteProgramName(name) && CarriesSuiteBlock(path),
                                                            listed);
        if (own) s.removals.push_back(path);
    }
    // What a cut-off update left beside a file: the old copy ("<name>.~old")
    // and the new one not yet in place ("<name>.~new"). Only what is the
    // suite's goes: what the update's journal lists, or a program file of
    // the suite by its version block. A picture's, help or settings file's
    // second name that no journal lists may be the user's: it stays.
    UpdateJournal journal;
    if (!ReadUpdateJournal(s.programFolder, journal, err)) journal = {};
    std::vector<std::wstring> names = uninstall::FilesToRemove(!s.installed);
    names.push_back(L"mvt.exe");
    names.push_back(L"uninstall.exe");
    for (const std::wstring& name : names) {
        if (LowerPath(name) == LowerPath(kInstallLogName)) continue;
        for (const wchar_t* suffix : {L".~old", L".~new"}) {
            const std::wstring path = s.programFolder + name + suffix;
            if (!platform::FileExists(path)) continue;
            bool own = journal.Lists(path);
            if (!own && IsSuiteProgramName(name)) {
                C_FILE_VERSION_INFO v;
                own = v.LoadWithStrings(path) &&
                      IsSuiteProgramBlock(name, v.FileDescription(), v.InternalName(), v.OriginalFilename());
            }
            if (own) s.leftovers.push_back(path);
        }
    }
    if (journal.ours) s.leftovers.push_back(s.programFolder + kUpdateJournalName);
}

void CollectShortcuts(UninstallState& s) {
    s.shortcuts.clear();
    s.unlisted.clear();
    // Links to the suite's own files only: one to the user's notes beside
    // them is the user's.
    std::vector<std::wstring> own = s.removals;
    own.push_back(s.programFolder + L"mvt.exe");
    own.push_back(s.programFolder + L"uninstall.exe");
    const std::wstring root = uninstall::ProfilesRootOf(s.desktop);
    if (root.empty()) return;
    std::vector<std::wstring> inside;
    for (const std::wstring& f : {s.desktop, s.sendTo, s.programs}) {
        const std::wstring part = uninstall::InsideProfilePath(f, root);
        if (!part.empty()) inside.push_back(part);
    }
    const cFileInfo info;
    for (const std::wstring& profile : Entries(s, root, L"*", true)) {
        for (const std::wstring& part : inside) {
            const std::wstring folder = root + L"\\" + profile + L"\\" + part;
            if (!platform::DirectoryExists(folder)) continue;
            for (const std::wstring& link : Entries(s, folder, L"*.lnk", false)) {
                const std::wstring path = folder + L"\\" + link;
                if (uninstall::IsOwnLinkTarget(info.ReadShortcutTarget(path), own)) s.shortcuts.push_back(path);
            }
        }
    }
}

bool IsSuiteMainProgramFile(const std::wstring& path) {
    C_FILE_VERSION_INFO v;
    return v.LoadWithStrings(path) &&
           uninstall::IsSuiteMainProgram(v.OriginalFilename(), v.ProductName(), v.LegalCopyright(), v.FileDescription());
}

// The language the installation stored: setup's registry value for an
// installed one, the settings file's otherwise; none when nothing is read.
std::optional<int> StoredLanguage(const UninstallState& s) {
    if (s.installed) {
        DWORD value = 0, size = sizeof(value);
        const std::wstring key = std::wstring(kUninstallKeyRoot) + s.keyName;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"SetupLanguage", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
            ERROR_SUCCESS)
            return static_cast<int>(value);
        return std::nullopt;
    }
    wchar_t text[256] = {};
    GetPrivateProfileStringW(suite::kProduct, L"Language", L"", text, 256, (s.dataFolder + L"mvt.ini").c_str());
    if (!text[0]) return std::nullopt;
    return _wtoi(text);
}

}  // namespace

UninstallState::UninstallState() : texts(kUninstallLastTextId, UninstallProgramTexts()) {}

void CollectWhatGoes(UninstallState& s) {
    CollectRemovals(s);
    CollectShortcuts(s);
}

platform::Outcome CheckUninstall(UninstallState& s) {
    const auto refused = [](int text) { return platform::Outcome::Refused(text); };
    // A folder that is not the installation's own is never swept.
    if (uninstall::IsRefusedProgramFolder(s.programFolder,
                                          {s.windowsFolder, s.programFiles, uninstall::ProfilesRootOf(s.desktop)}))
        return refused(utxt::kFolderRefused);
    if (instance::IsMutexTaken(instance::kStarterMutexName)) return refused(utxt::kQuitMorvantide);
    if (instance::IsMutexTaken(instance::kSetupMutexName)) return refused(utxt::kQuitSetup);
    if (instance::IsMutexTaken(instance::kInitMutexName)) return refused(utxt::kQuitMorvantide);
    if (FindWindowW(L"clsMorvantideSetup", nullptr)) return refused(utxt::kQuitSetup);
    if (FindWindowW(L"clsMorvantideUSB", nullptr) || FindWindowW(L"clsMorvantide", nullptr))
        return refused(utxt::kQuitMorvantide);
    const std::wstring mvt = s.programFolder + L"mvt.exe";
    if (platform::FileExists(mvt) && !IsSuiteMainProgramFile(mvt)) return refused(utxt::kInstallationFaulty);
    const C_SETUP_INFO info;
    if (info.IsUserAdmin() == 0) return refused(utxt::kStartAsAdmin);
    if (info.LoggedOnSessionCount() > 1) return refused(utxt::kOtherUserLoggedOn);
    CollectWhatGoes(s);
    return platform::Outcome::Done();
}

namespace {

// A file that should go and stays: told with the system's reason.
void RemoveOrTell(UninstallState& s, const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return;
    const DWORD error = GetLastError();
    // Gone already (a second try after a failed removal) is gone.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    s.stayed.push_back({path, error});
}

}  // namespace

platform::Outcome RemoveInstallation(UninstallState& s) {
    s.stayed.clear();
    const std::wstring mvt = s.programFolder + L"mvt.exe";
    if (platform::FileExists(mvt) && !DeleteFileW(mvt.c_str())) {
        s.stayed.push_back({mvt, GetLastError()});
        return platform::Outcome::Failed(utxt::kNotSuccessful, platform::SystemError(s.stayed[0].error), mvt);
    }
    for (const std::wstring& path : s.removals) RemoveOrTell(s, path);
    // A copy of a read-only program file is read-only too.
    for (const std::wstring& path : s.leftovers) {
        const DWORD a = GetFileAttributesW(path.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
        RemoveOrTell(s, path);
    }
    for (const std::wstring& link : s.shortcuts) RemoveOrTell(s, link);
    if (s.installed) {
        const std::wstring menu = s.commonPrograms + kStartMenuFolderName;
        RemoveOrTell(s, menu + L"\\" + s.entryName + L".lnk");
        // The folder stays while it holds the links of other installations
        // or the user's own: that is no failure.
        if (!RemoveDirectoryW(menu.c_str())) {
            const DWORD error = GetLastError();
            if (error != ERROR_DIR_NOT_EMPTY && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                s.stayed.push_back({menu, error});
        }
        // An entry that stays in the list of installed programs is a
        // failed removal, not a success.
        const std::wstring key = std::wstring(kUninstallKeyRoot) + s.keyName;
        const LSTATUS removed = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
            s.stayed.push_back({L"HKEY_LOCAL_MACHINE\\" + key, static_cast<std::uint32_t>(removed)});
    }
    // A folder not listed to its end may keep links that should have gone.
    s.stayed.insert(s.stayed.end(), s.unlisted.begin(), s.unlisted.end());
    if (s.stayed.empty()) return platform::Outcome::Done();
    return platform::Outcome::Failed(utxt::kNotSuccessful, platform::SystemError(s.stayed[0].error), s.stayed[0].path);
}

std::wstring UninstallMessage(const UninstallState& s, const platform::Outcome& ended) {
    std::wstring text = s.T(ended.Shown());
    if (text.empty()) return text;  // a step that shows nothing
    std::vector<UninstallState::Stayed> told = s.stayed;
    if (told.empty() && (!ended.Path().empty() || ended.System().code != 0)) told.push_back({ended.Path(), ended.System().code});
    if (!told.empty()) text += L"\r\n";
    for (const UninstallState::Stayed& st : told) {
        text += L"\r\n";
        if (!st.path.empty()) text += st.path + L"\r\n";
        if (st.error != 0) text += s.T(utxt::kSystemError) + IoErrorText(phrfile::FileErrorNumber(st.error)) + L"\r\n";
    }
    return text;
}

int UninstallMain(HINSTANCE instance) {
    instance::InstanceLookup lookup = instance::EnsureSingleInstance(
        instance::kUninstallMutexName, instance::kUninstallInstanceMarker, IDC_UNINSTALL_INSTANCE);
    if (lookup.state == instance::InstanceState::Another) return 0;
    // Without the mutex setup and a second uninstaller could not tell
    // that this one runs.
    if (lookup.state == instance::InstanceState::Failed) {
        ShowCorruptProgramMessage();
        return 0;
    }

    auto s = std::make_unique<UninstallState>();
    s->texts.SetResourceModule(instance);
    s->texts.InitLanguages();
    s->texts.LoadBuiltinTexts();
    if (s->texts.LoadResourceLanguages() == 0) {
        ShowCorruptProgramMessage();
        return 0;
    }
    s->texts.FillMissingTexts();
    {
        const C_WINDOWS_INFO w;
        s->windowsFolder = w.WindowsFolder();
        s->programFiles = w.ShellFolder(CSIDL_PROGRAM_FILES);
        s->programFilesX86 = w.ShellFolder(CSIDL_PROGRAM_FILESX86);
        s->appData = w.ShellFolder(CSIDL_APPDATA);
        s->commonPrograms = w.ShellFolder(CSIDL_COMMON_PROGRAMS);
        s->desktop = w.ShellFolder(CSIDL_DESKTOPDIRECTORY);
        s->sendTo = w.ShellFolder(CSIDL_SENDTO);
        s->programs = w.ShellFolder(CSIDL_PROGRAMS);
    }
    s->programFolder = FolderOf(RunningProgramPath());
    s->folderName = NameOf(StripTrailingBackslashes(s->programFolder));
    const uninstall::Placement placement = uninstall::PlacementOf(s->programFolder, s->programFiles, s->programFilesX86, s->appData);
    s->installed = placement.installed;
    s->dataFolder = placement.dataFolder;
    s->dataInProfile = placement.dataInProfile;
    s->entryName = InstallEntryName(s->folderName);
    s->keyName = InstallKeyName(s->folderName);
    s->texts.SetCurrentLanguage(uninstall::ChooseLanguage(StoredLanguage(*s), s->texts.CurrentLanguage()));
    // The dialog is the program: the pattern tells a failure of it, and
    // what it did is said by its own boxes.
    platform::Ignore(ShowUninstallDialog(*s));
    return 0;
}
