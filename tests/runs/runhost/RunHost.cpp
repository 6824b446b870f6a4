// Stands in for the main program around one processing run: binds the main
// program as start-up does, with its data folder given, the engine with the
// default PAD and a passphrase, the settings of mvt.ini and the channel of
// mvt.phr, then runs the given text through the real progress dialog.
//   runs_host.exe DATAFOLDER PASSPHRASE direct|handover PARAMETERTEXT [de] [PROGRAMFILE]
// The texts are English, or German with "de". With PROGRAMFILE the paths
// come from it as if the program had been started by that name: the data
// folder (DATAFOLDER is then not used) and the files no run may touch, as
// start-up finds them.
// Exit code 0 when the dialog ran, 2 for bad arguments, 3 when the key
// material could not be set up.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "app/HandOverWin.h"
#include "app/MainAppWin.h"
#include "app/MainProgram.h"
#include "app/MainStateWin.h"
#include "engine/KeyBlock.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 5) return 2;
    const std::wstring data = argv[1];
    const std::wstring phrase = argv[2];
    const bool handedOver = std::wstring(argv[3]) == L"handover";
    const std::wstring parameters = argv[4];
    int extra = 5;
    const bool german = argc > extra && std::wstring(argv[extra]) == L"de";
    if (german) ++extra;
    const std::wstring programFile = argc > extra ? argv[extra] : L"";
    LocalFree(argv);

    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    static MainProgram program;
    MainState& state = program.State;
    MainObjects& o = program.Objects;
    if (programFile.empty()) {
        FillMainPaths(state, nullptr);
        SetDataFolder(state.Paths, data);
    } else {
        FillMainPaths(state, nullptr, programFile);
    }
    BindMainProgram(program);
    if (!programFile.empty() && !FillExcludedFiles(program).Ok()) return 4;

    std::uint8_t padCheck[8], check[8];
    if (o.Engine.AllocateKeyMemory() != 1 || o.Engine.LoadPad(L"", padCheck) != 1) return 3;
    SetEnginePassphrase(o.Engine, phrase);
    o.Engine.DerivePassphraseKey(check);

    platform::Ignore(o.IniFile.ReadIniFile());  // a missing file leaves the defaults
    o.Texts.SetCurrentLanguage(german ? C_LANGUAGE::GermanIndex() : C_LANGUAGE::EnglishIndex());

    o.PhraseFile.SetSlotLabel(L"Channel ##");
    if (o.PhraseFile.LoadPhraseFile(padCheck) != 0) {
        o.PhraseFile.CreatePhraseFile(padCheck, C_MVT_PHRFILE::PHR_SLOT_A());
        o.PhraseFile.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_A(), check);
    }
    o.PhraseFile.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());

    state.Run.SetParameterText(parameters, handedOver ? RunOrigin::HandedOver : RunOrigin::Direct);
    // What the run did shows in its windows and files.
    platform::Ignore(ProcessHandedInPath(state, nullptr));
    return 0;
}
