/*
 * Wires the main program's objects together once at start-up. It fills the engine values, points
 * the settings file at the settings and favorites objects, sets the settings' constants and
 * defaults, loads the built-in texts, names the passphrase file and fills the run session's
 * bindings.
 */
#include "app/MainProgram.h"
#include "resources/version/Version.h"

void BindMainProgram(MainProgram& program) {
    MainState& s = program.State;
    MainObjects& o = program.Objects;
    FillEngineValues(s);

    o.IniFile.SetSettingsObject(&o.Settings);
    o.IniFile.SetFavoritesObject(&o.Favorites);
    o.IniFile.InitIniFile(s.Paths.SettingsFilePath, 1);
    o.Settings.SETCONST(suite::kProduct, -1, 6, 64);
    o.Settings.SetDefaults();

    o.Texts.InitLanguages();
    o.Texts.LoadBuiltinTexts();
    o.PhraseFile.SetPhraseFileName(s.Paths.PhraseFilePath);

    // The bindings hold pointers into program.Objects, so they stay usable only while this
    // MainProgram lives.
    RunBindings& b = s.Run.bound;
    b.engine = &o.Engine;
    b.wipe = &o.Wipe;
    b.freeSpace = &o.FreeSpace;
    b.settings = &o.Settings;
    b.iniFile = &o.IniFile;
    b.favorites = &o.Favorites;
    b.texts = &o.Texts;
    b.phraseFile = &o.PhraseFile;
    b.fileInfo = &o.FileInfo;
    b.excluded = &o.Excluded;
    b.programDrive = s.Paths.ProgramDrive;
    b.windowsDrive = s.Paths.WindowsDrive;
    b.dataFolder = s.Paths.DataFolder;
    b.usbMode = s.UsbMode;
}
