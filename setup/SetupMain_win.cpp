// The setup's main routine: one setup at a time, its folders and text
// table, the wizard, and the temporary folder removed on every way out.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <memory>
#include <random>

#include "platform/File.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "resources/version/Version.h"
#include "ui/DialogHelpersWin.h"
#include "settings/WindowsInfo.h"
#include "setup/SetupIds.h"
#include "setup/SetupWin.h"
#include "ui/ProgramShellWin.h"

namespace {

// A fresh folder with a random name below the temporary folder: nothing
// left there by anyone else is ever taken for a carried file, and the
// install helper runs from a folder that only this setup wrote.
std::wstring MakeFreshFolder(const std::wstring& temp) {
    if (!setup::IsAbsoluteTarget(temp)) return {};
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"" MVT_PRODUCT "-%08X%08X", random(), random());
        const std::wstring folder = temp + name;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder + L"\\";
    }
    return {};
}

// Removes the temporary folder when the setup ends, however it ends.
struct TempFolderOwner {
    std::wstring folder;
    ~TempFolderOwner() {
        if (!folder.empty()) platform::RemoveTree(StripTrailingBackslashes(folder));
    }
};

}  // namespace

int SetupMain(HINSTANCE instance) {
    instance::InstanceLookup lookup =
        instance::EnsureSingleInstance(instance::kSetupMutexName, instance::kSetupInstanceMarker, IDC_SETUP_INSTANCE);
    if (lookup.state == instance::InstanceState::Another) return 0;
    // Without the mutex a second setup could not tell that this one runs.
    if (lookup.state == instance::InstanceState::Failed) {
        ShowCorruptProgramMessage();
        return 0;
    }

    // Declared first, gone last: the folder goes after the state that holds it.
    TempFolderOwner temp;
    auto s = std::make_unique<SetupState>();
    {
        const C_WINDOWS_INFO windows;
        s->appData = windows.ShellFolder(CSIDL_APPDATA);
        s->programFiles = windows.ShellFolder(CSIDL_PROGRAM_FILES);
        s->programFilesX86 = windows.ShellFolder(CSIDL_PROGRAM_FILESX86);
        s->defaultTarget = StripTrailingBackslashes(s->programFiles) + L"\\" + setup::kProduct;
        temp.folder = MakeFreshFolder(windows.TempFolder());
    }
    s->tempFolder = temp.folder;
    s->ownFolder = FolderOf(RunningProgramPath());

    s->texts.SetResourceModule(instance);
    s->texts.InitLanguages();
    s->texts.LoadBuiltinTexts();
    if (s->texts.LoadResourceLanguages() == 0 || s->tempFolder.empty() || !HoldTempFolder(*s).Ok()) {
        ShowCorruptProgramMessage();
        return 0;
    }
    s->texts.FillMissingTexts();
    // The wizard is the program: the pattern tells a failure of it, and
    // what it did is said by its own pages.
    platform::Ignore(ShowSetupWizard(*s));
    ReleaseTempFolder(*s);
    return 0;
}
