// The starter's main routine: one instance, the text table, the dialog,
// then the installation's mvt.exe in USB mode without waiting for it.
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "resources/version/Version.h"
#include "ui/DialogHelpersWin.h"
#include "starter/StarterIds.h"
#include "starter/StarterTexts.h"
#include "starter/StarterWin.h"
#include "ui/ProgramShell.h"

int StarterMain(HINSTANCE instance, const std::wstring& commandLine) {
    instance::InstanceLookup lookup = instance::EnsureSingleInstance(
        instance::kStarterMutexName, instance::kStarterInstanceMarker, CTL_INSTANCE_NAME);
    if (lookup.state == instance::InstanceState::Another) return 0;
    // Without the mutex setup, init and the uninstaller could not tell
    // that the starter runs.
    if (lookup.state == instance::InstanceState::Failed) {
        MessageBoxW(nullptr, kCorruptProgramText, starter::kCaption, MB_SYSTEMMODAL | MB_ICONWARNING);
        return 0;
    }

    auto s = std::make_unique<StarterState>();
    s->driveRoot = ProgramDriveOf(RunningProgramPath());
    s->arguments = starter::CommandArguments(commandLine);
    s->texts.SetResourceModule(instance);
    s->texts.InitLanguages();
    s->texts.LoadBuiltinTexts();

    std::wstring message;
    if (s->texts.LoadResourceLanguages() == 0) {
        message = kCorruptProgramText;
    } else {
        s->texts.FillMissingTexts();
        s->ini.SetSettingsObject(&s->settings);
        s->ini.InitIniFile(L"", 1);
        s->settings.SETCONST(suite::kProduct, -1, -1, -1);

        const DialogEnd choice = ShowStarterDialog(*s);
        if (choice.EndedWith(kStarterStart)) {
            const std::wstring file = s->installationFolder + starter::kMainProgramFile;
            const std::wstring parameters = starter::MainProgramParameters(s->parameters);
            const std::wstring folder = s->installationFolder;
            // The failure names the command, and the system's error when
            // the start itself failed.
            const auto failed = [&](platform::SystemError error) {
                return platform::Outcome::Failed(stxt::kStartFailed, error, file + L" " + parameters);
            };
            if (platform::FileExists(file)) {
                // The texts outlive the rest of the state, to tell a failed start.
                const C_LANGUAGE texts = std::move(s->texts);
                s.reset();
                lookup.mutex.reset();
                if (const platform::Outcome started = StartSuiteProgram(file, parameters, folder); !started.Ok())
                    message = StarterMessage(texts, failed(started.System()), StarterToldOn::Box);
            } else {
                message = StarterMessage(s->texts, failed({}), StarterToldOn::Box);
            }
        } else if (!choice.EndedWith(kStarterNoStart)) {
            // The dialog could not be shown or failed inside.
            message = StarterMessage(s->texts, platform::Outcome::Failed(stxt::kStartFailed), StarterToldOn::Box);
        }
    }
    s.reset();
    if (!message.empty())
        MessageBoxW(nullptr, message.c_str(), starter::kCaption, MB_SYSTEMMODAL | MB_ICONWARNING);
    return 0;
}
