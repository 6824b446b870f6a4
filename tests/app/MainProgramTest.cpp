#include <gtest/gtest.h>

#include <memory>

#include "app/MainProgram.h"
#include "util/BoundProgram.h"

namespace {

// Start-up binds every object once; the run session then works with the
// program's own objects and the paths start-up worked out, and the settings
// and passphrase files are the data folder's.
TEST(MainProgram, TheBindingWiresTheRunSessionToTheProgramsObjects) {
    auto p = testutil::BindProgram(L"D:\\Stick data", L"R:\\Tools\\mvt.exe", [](MainState& s) { s.UsbMode = true; });

    const RunBindings& b = p->State.Run.bound;
    MainObjects& o = p->Objects;
    EXPECT_EQ(b.engine, &o.Engine);
    EXPECT_EQ(b.wipe, &o.Wipe);
    EXPECT_EQ(b.freeSpace, &o.FreeSpace);
    EXPECT_EQ(b.settings, &o.Settings);
    EXPECT_EQ(b.iniFile, &o.IniFile);
    EXPECT_EQ(b.favorites, &o.Favorites);
    EXPECT_EQ(b.texts, &o.Texts);
    EXPECT_EQ(b.phraseFile, &o.PhraseFile);
    EXPECT_EQ(b.fileInfo, &o.FileInfo);
    EXPECT_EQ(b.excluded, &o.Excluded);
    EXPECT_EQ(b.programDrive, L"R:");
    EXPECT_EQ(b.windowsDrive, L"C:");
    EXPECT_EQ(b.dataFolder, L"D:\\STICK DATA\\");
    EXPECT_TRUE(b.usbMode);
    EXPECT_EQ(&p->State.Run.dialogs, &p->State.Dialogs);

    EXPECT_EQ(o.IniFile.IniPath(), L"D:\\Stick data\\mvt.ini");
    EXPECT_EQ(o.PhraseFile.GetPhraseFileName(), L"D:\\Stick data\\mvt.phr");
    EXPECT_EQ(p->State.Paths.PadPath, L"D:\\Stick data\\PAD");
    EXPECT_EQ(o.Settings.P_SETCONST(), 1);
    EXPECT_EQ(o.Settings.P_PHRMINLEN(), 6);
    EXPECT_EQ(o.Settings.P_PHRMAXLEN(), 64);
    EXPECT_EQ(p->State.ProgramVersion, L"02040033");
    EXPECT_FALSE(o.Texts.GetText(txt::kLanguageCode).empty());  // the built-in texts are there
}

}  // namespace
