// init's main routine: one instance, the text table and the process-wide
// objects, the dialog, then the failure message or the start of mvt.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <optional>

#include "engine/ScEngineConst.h"
#include "init/InitEngine.h"
#include "init/InitWin.h"
#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/WindowsInfo.h"
#include "ui/ProgramShellWin.h"

namespace {

// The state the shell's wipe reaches after a fault, on whichever thread.
std::atomic<InitState*> gFaultState{nullptr};

// Overwrites and frees only: the other threads may still run.
void WipeAfterFault() noexcept {
    InitState* s = gFaultState.load();
    if (!s) return;
    platform::SecureWipe(s->passphrase.data(), s->passphrase.capacity() * sizeof(wchar_t));
    s->encMem.Clear();
    platform::SecureWipe(s->padBuffer.data(), s->padBuffer.size());
    platform::SecureWipe(s->padCheckValue.data(), s->padCheckValue.size());
    s->engine.FreeKeyMemory();
}

}  // namespace

InitFaultWipe::InitFaultWipe(InitState& s) { gFaultState.store(&s); }
InitFaultWipe::~InitFaultWipe() { gFaultState.store(nullptr); }
InitState* FaultWipeState() { return gFaultState.load(); }

init::InitPaths SystemInitPaths(const std::wstring& programFile) {
    const C_WINDOWS_INFO w;
    return init::BuildInitPaths(programFile, w.ShellFolder(CSIDL_APPDATA), w.ShellFolder(CSIDL_PROGRAM_FILES),
                                w.ShellFolder(CSIDL_LOCAL_APPDATA), w.ShellFolder(CSIDL_PROGRAM_FILESX86));
}

ProgramShell InitProgramShell() {
    ProgramShell shell;
    shell.caption = init::kCaption;
    shell.wipe = WipeAfterFault;
    shell.commonControls = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    shell.faultExitCode = -1;
    return shell;
}

int InitMain(HINSTANCE instance, const std::wstring& commandLine) {
    instance::InstanceLookup lookup =
        instance::EnsureSingleInstance(instance::kInitMutexName, instance::kInitInstanceMarker, CTL_INSTANCE_NAME);
    if (lookup.state == instance::InstanceState::Another) return 0;
    if (lookup.state == instance::InstanceState::Failed) {
        ShowCorruptProgramMessage();
        return -1;
    }

    auto s = std::make_unique<InitState>();
    std::optional<InitFaultWipe> faultWipe(std::in_place, *s);
    s->texts.SetResourceModule(instance);
    s->texts.InitLanguages();
    s->texts.LoadBuiltinTexts();
    if (s->texts.LoadResourceLanguages() == 0) {
        faultWipe.reset();
        s.reset();
        ShowCorruptProgramMessage();
        return -1;
    }
    s->texts.FillMissingTexts();
    s->padBuffer.assign(C_MVT_SC_ENGINE_CONST::GetPadSize(), 0);

    if (!init::AllocateKeyMemory(s->engine).Ok()) {
        faultWipe.reset();
        s.reset();
        ShowCorruptProgramMessage();
        return -1;
    }
    s->Bind(SystemInitPaths(RunningProgramPath()));
    if (C_MVT_INIFILE::WasRead(s->ReadSettings())) s->texts.SetCurrentLanguage(s->settings.I_LANGUAGE());
    s->failed = init::FileDone();

    const init::FileResult end = ShowInitDialog(*s);
    s->WipeSecrets();
    if (end.Ended().Is() == platform::Ending::Failed) {
        const std::wstring text = s->texts.GetText(itxt::kNotSuccessful) + L"\r\r\r" + s->Told(end);
        MessageBoxW(nullptr, text.c_str(), init::kCaption, MB_ICONWARNING);
    }
    const int exitCode = static_cast<int>(end.Ok() ? kInitDone : kInitNotDone);
    const std::wstring mvt = s->paths.mainProgramPath;
    const std::wstring arguments = ArgumentsOf(commandLine);
    // Fetched now: the texts are gone when the start fails.
    const std::wstring failed = init::StartFailedMessage(s->texts.GetText(itxt::kStartFailed), mvt, arguments);
    faultWipe.reset();
    s.reset();
    lookup.mutex.reset();
    if (!end.Ok() || !platform::FileExists(mvt)) return exitCode;
    // The arguments go on whole, however long they are. A start that fails
    // says so, as the starter does, rather than leaving the user with nothing.
    if (!StartSuiteProgram(mvt, arguments, FolderOf(mvt)))
        MessageBoxW(nullptr, failed.c_str(), init::kCaption, MB_SYSTEMMODAL | MB_ICONWARNING);
    return exitCode;
}
