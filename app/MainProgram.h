// The main program as start-up binds it: its one state and its long-lived
// objects, made once and released in reverse order at its end. mvt, the
// stand-in hosts and the probes of the tests all go through
// BindMainProgram, so that the wiring exists once.
#pragma once
#include "app/MainState.h"
#include "app/MainTexts.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "runs/ExcludedFiles.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"
#include "settings/Language.h"

struct MainObjects {
    C_MVT_SC_ENGINE Engine;
    C_WIPE_ENGINE Wipe;
    C_WIPE_FREESPACE FreeSpace;
    C_MVT_INI_DATA Settings;
    C_MVT_INI_FAV Favorites;
    C_MVT_INIFILE IniFile;
    C_LANGUAGE Texts{kMainLastTextId, MainProgramTexts()};
    C_MVT_PHRFILE PhraseFile;
    cFileInfo FileInfo;
    cMvtExcludedFiles Excluded;
};

struct MainProgram {
    MainState State;
    MainObjects Objects;
};

// The start-up binding, once the paths and the command-line flags are in
// program.State: the engine's values, the settings object with the main
// program's constants and defaults bound to the settings file, the texts
// with their languages, the passphrase file's name, and the run session's
// bindings. It reads no file: loading the settings, the PAD and the
// passphrase file are the next steps of start-up, each with its own message.
void BindMainProgram(MainProgram& program);
