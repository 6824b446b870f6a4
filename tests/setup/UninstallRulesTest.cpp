// The uninstaller's portable rules: which folders it refuses to sweep,
// where users' shortcuts lie, its language and its recognition of mvt.exe.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "settings/InstallEntry.h"
#include "settings/LanguageTestUtil.h"
#include "uninstall/UninstallRules.h"
#include "uninstall/UninstallTexts.h"

using namespace uninstall;

// The system folders mix case and trailing backslashes. The cases expect matching that ignores
// both. Drive roots (with or without a backslash), share roots, the system folders themselves, a
// single profile below users, and the empty string are refused. Deeper folders under them are
// accepted.
TEST(UninstallRules, RefusesDriveRootsAndSystemFolders) {
    const SystemFolders system{L"C:\\windows\\", L"C:\\Program Files\\", L"C:\\users"};
    const struct {
        const wchar_t* folder;
        bool refused;
    } cases[] = {
        {L"C:\\Program Files\\Morvantide\\", false},
        {L"R:\\Apps\\Morvantide\\", false},
        {L"D:\\Tools\\", false},
        {L"C:\\users\\bob\\Tools\\", false},
        {L"R:\\", true},
        {L"r:", true},
        {L"\\\\server\\share\\", true},
        {L"C:\\Windows", true},
        {L"c:\\program files\\", true},
        {L"C:\\Users\\", true},
        {L"C:\\Users\\bob\\", true},
        {L"", true},
    };
    for (const auto& c : cases) {
        // Each wchar_t is narrowed to char one by one, which keeps these ASCII folders readable in
        // a failure trace.
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        EXPECT_EQ(IsRefusedProgramFolder(c.folder, system), c.refused);
    }
}

TEST(UninstallRules, ProfilePathsAndShortcutTargets) {
    const std::wstring root = ProfilesRootOf(L"C:\\users\\bob\\Desktop");
    EXPECT_EQ(root, L"C:\\users");
    EXPECT_EQ(InsideProfilePath(L"C:\\users\\bob\\Desktop", root), L"Desktop");
    // The root matches despite Users versus users, the profile name is skipped, and the trailing
    // backslash is dropped. A path outside the root gives an empty string.
    EXPECT_EQ(InsideProfilePath(L"C:\\Users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\", root),
              L"AppData\\Roaming\\Microsoft\\Windows\\SendTo");
    EXPECT_EQ(InsideProfilePath(L"D:\\elsewhere\\SendTo", root), L"");
    EXPECT_EQ(ProfilesRootOf(L"C:"), L"");

    // Containment ignores case but respects whole folder names, so Morvantide2 is not inside
    // Morvantide. An empty folder contains nothing.
    EXPECT_TRUE(PointsInto(L"C:\\PROGRAM FILES\\Morvantide\\mvt.exe", L"C:\\Program Files\\Morvantide\\"));
    EXPECT_FALSE(PointsInto(L"C:\\Program Files\\Morvantide2\\mvt.exe", L"C:\\Program Files\\Morvantide"));
    EXPECT_FALSE(PointsInto(L"C:\\x.exe", L""));
}

TEST(UninstallRules, LanguageNamesAndMainProgram) {
    // A read value of 4 is kept, while 9 and -1 fall back to the third argument.
    EXPECT_EQ(ChooseLanguage(true, 4, 1), 4);
    EXPECT_EQ(ChooseLanguage(true, 9, 1), 1);
    EXPECT_EQ(ChooseLanguage(true, -1, 3), 3);
    EXPECT_EQ(ChooseLanguage(false, 0, 1), 1);  // nothing read is not German

    // The default folder name, matched regardless of case, yields the bare product name. Any other
    // name is worked into both the entry and the key.
    EXPECT_EQ(InstallEntryName(L"MORVANTIDE"), L"Morvantide");
    EXPECT_EQ(InstallKeyName(L"MORVANTIDE"), L"Morvantide");
    EXPECT_EQ(InstallEntryName(L"My Tools"), L"Morvantide in 'My Tools'");
    EXPECT_EQ(InstallKeyName(L"My Tools"), L"Morvantide_My Tools");

    EXPECT_TRUE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Copyright (C) 2017 Quorl", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"MVT.EXE", L"Morvantide", L"Quorl", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Someone", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Quorl", L"Morvantide-Encrypt"));

    // The portable list holds exactly one file more. Neither list may sweep away the programs, PAD
    // or the phrase file.
    const std::vector<std::wstring> portable = FilesToRemove(true), installed = FilesToRemove(false);
    EXPECT_EQ(portable.size(), installed.size() + 1);
    for (const auto& list : {portable, installed}) {
        for (const wchar_t* kept : {L"mvt.exe", L"uninstall.exe", L"PAD", L"mvt.phr"})
            EXPECT_EQ(std::find(list.begin(), list.end(), kept), list.end());
    }
}

TEST(UninstallTexts, ResourceLanguagesAsCarried) {
    C_LANGUAGE t(kUninstallLastTextId, UninstallProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    // Only ids 2 to 5 are read from files. The call is expected to report 1.
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        static const char* const kFiles[] = {"", "", "uninstall_hu.txt", "uninstall_tr.txt", "uninstall_fr.txt",
                                             "uninstall_ko.txt"};
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    for (int id = 1; id < kUninstallLastTextId; ++id) {
        for (int language : {0, 1, 4, 5}) EXPECT_FALSE(t.GetLanguageText(language, id).empty()) << language << " " << id;
        // The Hungarian and Turkish files carry only texts 1 and 2, so the other ids stay empty
        // until filled.
        for (int language : {2, 3}) EXPECT_EQ(!t.GetLanguageText(language, id).empty(), id <= 2) << language << " " << id;
    }
    t.FillMissingTexts();
    // Each mismatch is reported as its own failure.
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    EXPECT_EQ(t.GetLanguageText(1, utxt::kQuitSetup), L"If you want to uninstall, quit setup program.");
}
