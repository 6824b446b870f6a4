// Stands in for the main program around one processing run: binds the
// engine with the default PAD and a passphrase, the settings of mvt.ini and
// the channel of mvt.phr from a data folder, then opens the real progress
// dialog on the parameter text it is given.
//   runs_host.exe DATAFOLDER PASSPHRASE direct|handover PARAMETERTEXT
// Exit code 0 when the dialog ran, 2 for bad arguments, 3 when the key
// material could not be set up.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "engine/KeyBlock.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "runs/ExcludedFiles.h"
#include "runs/ProcessRunWin.h"
#include "settings/DialogHelpers.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"
#include "settings/Language.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 5) return 2;
    std::wstring data = argv[1];
    if (data.back() != L'\\') data += L'\\';
    const std::wstring phrase = argv[2];
    const bool handedOver = std::wstring(argv[3]) == L"handover";
    const std::wstring parameters = argv[4];
    LocalFree(argv);

    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    static C_MVT_SC_ENGINE engine;
    static C_WIPE_ENGINE wipe;
    static C_WIPE_FREESPACE freeSpace;
    static C_MVT_INI_DATA settings;
    static C_MVT_INI_FAV favorites;
    static C_MVT_INIFILE iniFile;
    static C_LANGUAGE texts(kMainLastTextId, MainProgramTexts());
    static C_MVT_PHRFILE phraseFile;
    static cFileInfo fileInfo;
    static cMvtExcludedFiles excluded;

    std::uint8_t padCheck[8], check[8];
    if (engine.AllocateKeyMemory() != 1 || engine.LoadPad(L"", padCheck) != 1) return 3;
    SetEnginePassphrase(engine, phrase);
    engine.DerivePassphraseKey(check);

    settings.SETCONST(L"Morvantide", -1, 6, 64);
    settings.SetDefaults();
    iniFile.SetSettingsObject(&settings);
    iniFile.SetFavoritesObject(&favorites);
    iniFile.InitIniFile(data + L"mvt.ini", 1);
    (void)iniFile.ReadIniFile();  // a missing file leaves the defaults

    texts.InitLanguages();
    texts.LoadBuiltinTexts();
    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());

    phraseFile.SetPhraseFileName(data + L"mvt.phr");
    phraseFile.SetSlotLabel(L"Channel ##");
    if (phraseFile.LoadPhraseFile(padCheck) != 0) {
        phraseFile.CreatePhraseFile(padCheck, C_MVT_PHRFILE::PHR_SLOT_A());
        phraseFile.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_A(), check);
    }
    phraseFile.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);

    ProcessRunContext& c = TheProcessRun();
    c.engine = &engine;
    c.wipe = &wipe;
    c.freeSpace = &freeSpace;
    c.settings = &settings;
    c.favorites = &favorites;
    c.texts = &texts;
    c.phraseFile = &phraseFile;
    c.fileInfo = &fileInfo;
    c.excluded = &excluded;
    c.programDrive = UpperPath(std::wstring(self, 2));
    c.windowsDrive = UpperPath(std::wstring(windows, 2));
    c.dataFolder = UpperPath(data);
    c.parameterText = parameters;
    c.handedOver = handedOver;
    ProcessHandedInPath(nullptr);
    return 0;
}
