// The preparation: the refusals, the search of the own drive and the plan
// for the dialog. Runs on the preparation worker: it reads files and asks
// for windows and mutexes, but never creates or changes a window.
#include <windows.h>
#include <shlobj.h>

#include "platform/File.h"
#include "platform/ListingWin.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "settings/WindowsInfo.h"
#include "starter/StarterTexts.h"
#include "starter/StarterWin.h"

namespace {

std::wstring Environment(const wchar_t* name) {
    // The first call, with no buffer, returns the size needed including the terminating null, or 0
    // when the variable is unset.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    // On success the second call returns the length without the null, which is below n. If the
    // value grew between the calls, got is at least n and the result is empty.
    value.resize(got < n ? got : 0);
    return value;
}

bool ListFolder(const std::wstring& folder, std::vector<starter::DirEntry>& entries, const platform::ListingStop* stop,
                StoppedListing* stopped) {
    WIN32_FIND_DATAW fd;
    // The pattern matches every entry; the basic information level suffices because only names and
    // attributes are kept.
    const std::wstring pattern = folder + L"\\*";
    const platform::UniqueFindHandle find(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
    if (!find) return false;
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        // The first entry comes from FindFirstFileExW, so the body runs once before NextListed is
        // asked for the next one.
        entries.push_back({fd.cFileName, fd.dwFileAttributes});
        ++read;
    } while ((ended = platform::NextListed(find.get(), fd, pattern, read, stop)) == 0);
    if (!platform::StoppedPartWay(ended)) return true;
    // An installation in the part not read would be passed over: one found
    // alone would start without the choice between them.
    if (stopped && stopped->error == 0) *stopped = {folder, ended};
    // The partial list is dropped, so the folder looks unlistable and Subfolders returns nothing
    // for it.
    entries.clear();
    return false;
}

std::optional<int> StoredSetting(StarterState& s, const std::wstring& iniPath, IniSetting setting) {
    // The one shared ini reader is pointed at each file in turn, so reads through the same state
    // must not overlap.
    s.ini.SetIniPath(iniPath);
    // A file that cannot be read gives none rather than a default value.
    if (!C_MVT_INIFILE::WasRead(s.ini.ReadIniFile())) return std::nullopt;
    return s.settings.Get(setting);
}

}  // namespace

// The texts start from the built-in table, sized by the starter's last text id.
StarterState::StarterState() : texts(kStarterLastTextId, StarterProgramTexts()) {}

starter::StarterDisk WindowsDisk(const platform::ListingStop* stop, StoppedListing* stopped) {
    // The lambda keeps the stop and stopped pointers, so both must outlive every use of the
    // returned disk.
    return {[stop, stopped](const std::wstring& folder, std::vector<starter::DirEntry>& entries) {
                return ListFolder(folder, entries, stop, stopped);
            },
            [](const std::wstring& path) { return platform::FileExists(path); }};
}

std::wstring InstallationDataFolder(const StarterState& s, const std::wstring& installation) {
    return starter::DataFolderOfInstallation(s.system, installation);
}

std::optional<int> StoredStarterMode(StarterState& s, const std::wstring& iniPath) {
    return StoredSetting(s, iniPath, IniSetting::I_STARTERMODE);
}

std::optional<int> StoredLanguage(StarterState& s, const std::wstring& iniPath) {
    return StoredSetting(s, iniPath, IniSetting::I_LANGUAGE);
}

int CommonLanguageOfInstallations(StarterState& s, int fallback) {
    std::vector<std::optional<int>> languages;
    for (const std::wstring& folder : s.installations)
        languages.push_back(StoredLanguage(s, InstallationDataFolder(s, folder) + L"mvt.ini"));
    return starter::CommonLanguage(languages, fallback);
}

platform::Outcome PrepareStart(StarterState& s) {
    using platform::Outcome;
    // A running setup or initialisation is still writing an installation.
    if (instance::IsMutexTaken(instance::kSetupMutexName)) return Outcome::Refused(stxt::kExitSetupFirst);
    // The setup and initialisation mutexes are checked before any window class is looked for.
    if (instance::IsMutexTaken(instance::kInitMutexName)) return Outcome::Refused(stxt::kExitInitFirst);
    if (FindWindowW(L"clsMorvantideSetup", nullptr)) return Outcome::Refused(stxt::kExitSetupFirst);
    // The classes of older versions; a running main program of this one
    // meets the started one through its own hand-over.
    if (FindWindowW(L"clsMorvantideUSB", nullptr) || FindWindowW(L"clsMorvantide", nullptr))
        return Outcome::Refused(stxt::kAlreadyStarted);

    // The system folders are filled before the search, because the excluded list and every data
    // folder derive from them.
    const C_WINDOWS_INFO windows;
    s.system = {windows.WindowsFolder(),
                windows.ShellFolder(CSIDL_PROGRAM_FILES),
                windows.ShellFolder(CSIDL_COMMON_APPDATA),
                Environment(L"ProgramW6432"),
                windows.ShellFolder(CSIDL_PROFILE),
                windows.ShellFolder(CSIDL_PROGRAM_FILESX86),
                windows.ShellFolder(CSIDL_APPDATA)};
    StoppedListing stopped;
    const starter::StarterDisk disk = WindowsDisk(&s.listingStop, &stopped);
    s.installations = starter::FindInstallations(disk, s.driveRoot, starter::ExcludedFolders(s.system));
    // A listing stopped part-way fails the whole start and clears the list, so no installation is
    // chosen from an incomplete search.
    if (stopped.error != 0) {
        s.installations.clear();
        return Outcome::Failed(stxt::kStartFailed, platform::SystemError(stopped.error), stopped.folder);
    }
    // Refusing here means PlanStart never sees zero installations on this path.
    if (s.installations.empty()) return Outcome::Refused(stxt::kNoInstallation);

    // The first installation found is preselected, with the trailing backslash the state expects.
    s.installationFolder = s.installations[0] + L'\\';
    // The current language is kept when the installations disagree or any mvt.ini cannot be read.
    s.texts.SetCurrentLanguage(CommonLanguageOfInstallations(s, s.texts.CurrentLanguage()));

    bool missing = false;
    // With several installations the mode stays 0 and the data files go unchecked, because
    // PlanStart shows the choice anyway.
    s.startMode = 0;
    if (s.installations.size() == 1) {
        const std::wstring data = InstallationDataFolder(s, s.installations[0]);
        missing = starter::DataFilesMissing(disk, data);
        // The stored mode is read only when all data files exist; an unreadable mvt.ini counts as
        // mode 0.
        if (!missing) s.startMode = starter::NormalStartMode(StoredStarterMode(s, data + L"mvt.ini").value_or(0));
    }
    const starter::StartPlan plan =
        starter::PlanStart(s.installations.size(), missing, s.startMode, s.arguments, s.driveRoot);
    s.startNow = plan.startNow;
    s.showChoice = plan.showChoice;
    s.parameters = plan.parameters;
    // The plan's fields are copied into the state before its refusal becomes the outcome.
    return plan.refusal != 0 ? Outcome::Refused(plan.refusal) : Outcome::Done();
}
