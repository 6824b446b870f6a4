// The uninstaller's portable rules: which folders it refuses to sweep,
// where users' shortcuts lie, its language and its recognition of mvt.exe.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Path.h"
#include "settings/InstallEntry.h"
#include "settings/LanguageTestUtil.h"
#include "uninstall/UninstallRules.h"
#include "uninstall/UninstallTexts.h"
#include "util/TestStrings.h"

using namespace uninstall;

namespace {
using testutil::Narrow;
}  // namespace

// Drive roots with or without a backslash, shares, the empty string, the given system folders and
// a profile folder directly under the users folder are refused. Folders below them, such as a tool
// folder inside a profile, are accepted. Case and a trailing backslash make no difference.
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
        // Narrows each wide character by truncation, which is enough for these ASCII paths in the
        // trace.
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        EXPECT_EQ(IsRefusedProgramFolder(c.folder, system), c.refused);
    }
}

// Only the 64-bit Program Files folder counts as installed, compared without regard to case. Both
// Program Files folders keep their data under the application-data folder plus the program's last
// folder name. Any other place, including a name that only begins like Program Files, keeps its
// data beside the program.
TEST(UninstallRules, InstalledFlagAndDataFolder) {
    constexpr const wchar_t* kAppData = L"C:\\Users\\u\\AppData\\Roaming\\";
    const struct {
        const wchar_t *programFolder, *appData;
        bool installed;
        const wchar_t* dataFolder;
        bool dataInProfile;
    } cases[] = {
        {L"C:\\PROGRAM FILES\\Mvt\\", kAppData, true, L"C:\\Users\\u\\AppData\\Roaming\\Mvt\\", true},
        // The 32-bit Program Files keeps its data in the profile as well, but
        // it has no start-menu link or registry entry of the helper's.
        {L"C:\\Program Files (x86)\\Mvt\\", kAppData, false, L"C:\\Users\\u\\AppData\\Roaming\\Mvt\\", true},
        {L"C:\\Program Files2\\Mvt\\", kAppData, false, L"C:\\Program Files2\\Mvt\\", false},
        {L"R:\\Mvt\\", kAppData, false, L"R:\\Mvt\\", false},
        // Installed all the same, but without an application-data folder the
        // data are looked for beside the program, never in a relative "Mvt\".
        {L"C:\\Program Files\\Mvt\\", L"", true, L"C:\\Program Files\\Mvt\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.programFolder) + L" " + c.appData));
        // The two Program Files paths are passed in rather than read from the system, so the cases
        // do not depend on the machine.
        const Placement p = PlacementOf(c.programFolder, L"C:\\Program Files\\", L"C:\\Program Files (x86)\\", c.appData);
        EXPECT_EQ(p.installed, c.installed);
        EXPECT_EQ(p.dataFolder, c.dataFolder);
        EXPECT_EQ(p.dataInProfile, c.dataInProfile);
    }
}

TEST(UninstallRules, ProfilePathsAndShortcutTargets) {
    const std::wstring root = ProfilesRootOf(L"C:\\users\\bob\\Desktop");
    EXPECT_EQ(root, L"C:\\users");
    EXPECT_EQ(InsideProfilePath(L"C:\\users\\bob\\Desktop", root), L"Desktop");
    EXPECT_EQ(InsideProfilePath(L"C:\\Users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\", root),
              L"AppData\\Roaming\\Microsoft\\Windows\\SendTo");
    EXPECT_EQ(InsideProfilePath(L"D:\\elsewhere\\SendTo", root), L"");
    // A bare drive has no profiles root.
    EXPECT_EQ(ProfilesRootOf(L"C:"), L"");

    // Only links to the suite's own files go, not every link into the folder.
    const std::vector<std::wstring> own = {L"T:\\Tools\\mvt.exe", L"T:\\Tools\\mvt_en.chm"};
    // Targets match the suite's own files without regard to case.
    EXPECT_TRUE(IsOwnLinkTarget(L"t:\\TOOLS\\MVT.EXE", own));
    EXPECT_FALSE(IsOwnLinkTarget(L"T:\\Tools\\notes.txt", own));
    EXPECT_FALSE(IsOwnLinkTarget(L"T:\\Tools", own));
    // An empty target matches nothing, not even an empty entry in the list.
    EXPECT_FALSE(IsOwnLinkTarget(L"", {L""}));
}

// Program files go by their version block, other files of the list only
// where the installation's log names them.
TEST(UninstallRules, RemovesOnlyWhatIsOurs) {
    // Log entries match names without regard to case, so mvt_en.chm goes because mvt_EN.chm is
    // logged. A program with a suite version block goes whether logged or not, and without one it
    // stays. A name outside the suite's list stays even with a block.
    const std::vector<std::wstring> logged = {L"mvt_EN.chm", L"mvt.ini"};
    const struct {
        const wchar_t* name;
        bool block;
        bool removed;
    } cases[] = {
        {L"init.exe", true, true},        {L"init.exe", false, false},   {L"Morvantide.exe", true, true},
        {L"Morvantide.exe", false, false}, {L"mvt_en.chm", false, true},  {L"mvt_de.pdf", false, false},
        {L"mvt.ini", false, true},         {L"tessivo.exe", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(RemovesListedFile(c.name, c.block, logged), c.removed);
    }
}

TEST(UninstallRules, LanguageNamesAndMainProgram) {
    // A valid index is kept; an out-of-range, negative or missing value falls back to the second
    // argument. So 4 stays 4, while 9 and -1 fall back.
    EXPECT_EQ(ChooseLanguage(4, 1), 4);
    EXPECT_EQ(ChooseLanguage(9, 1), 1);
    EXPECT_EQ(ChooseLanguage(-1, 3), 3);
    EXPECT_EQ(ChooseLanguage(std::nullopt, 1), 1);  // nothing read is not German

    // A folder name equal to the default in any case gives the plain entry and key names; any
    // other name is added in quotes to the entry and after an underscore to the key.
    EXPECT_EQ(InstallEntryName(L"MORVANTIDE"), L"Morvantide");
    EXPECT_EQ(InstallKeyName(L"MORVANTIDE"), L"Morvantide");
    EXPECT_EQ(InstallEntryName(L"My Tools"), L"Morvantide in 'My Tools'");
    EXPECT_EQ(InstallKeyName(L"My Tools"), L"Morvantide_My Tools");

    // The suite's program files by the values of their version blocks.
    EXPECT_TRUE(IsSuiteProgramBlock(L"INIT.EXE", L"Morvantide-Initialization", L"init", L"init.exe"));
    EXPECT_FALSE(IsSuiteProgramBlock(L"init.exe", L"Morvantide-Encryption", L"mvt", L"mvt.exe"));
    EXPECT_FALSE(IsSuiteProgramBlock(L"init.exe", L"Tool", L"init", L"init.exe"));
    EXPECT_TRUE(IsSuiteProgramBlock(L"Morvantide.exe", L"Morvantide-Starter", L"mvtusb", L"Morvantide.exe"));
    EXPECT_FALSE(IsSuiteProgramBlock(L"notes.exe", L"Morvantide-Starter", L"mvtusb", L"Morvantide.exe"));
    EXPECT_FALSE(IsSuiteProgramName(L"mvt_de.pdf"));

    EXPECT_TRUE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Copyright (C) 2017 Quorl", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"MVT.EXE", L"Morvantide", L"Quorl", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Someone", L"Morvantide-Encryption"));
    EXPECT_FALSE(IsSuiteMainProgram(L"mvt.exe", L"Morvantide", L"Quorl", L"Morvantide-Encrypt"));

    const std::vector<std::wstring> portable = FilesToRemove(true), installed = FilesToRemove(false);
    // The portable list has exactly one entry more than the installed list, and neither list
    // contains any of the four names checked below.
    EXPECT_EQ(portable.size(), installed.size() + 1);
    for (const auto& list : {portable, installed}) {
        for (const wchar_t* kept : {L"mvt.exe", L"uninstall.exe", L"PAD", L"mvt.phr"})
            EXPECT_EQ(std::find(list.begin(), list.end(), kept), list.end());
    }
}

// install.log: names kept across updates, a user's file of that name
// never read as one nor overwritten.
TEST(InstallLog, WrittenReadAndUpdated) {
    // A fixed header line followed by one name per line, each ending in CRLF.
    const std::string text = InstallLogText({L"mvt.exe", L"mvt.bmp"});
    EXPECT_EQ(text, "Morvantide installation\r\nmvt.exe\r\nmvt.bmp\r\n");
    EXPECT_EQ(ParseInstallLog(text), (std::vector<std::wstring>{L"mvt.exe", L"mvt.bmp"}));
    // Text without the header is not read as a log, so a user's own file of that name yields
    // nothing; empty text yields nothing too.
    EXPECT_FALSE(ParseInstallLog("my own notes\r\nmvt.exe\r\n"));
    EXPECT_FALSE(ParseInstallLog(""));
    // Nothing that names a file elsewhere.
    EXPECT_EQ(ParseInstallLog("Morvantide installation\n..\\x\nC:\\y\n..\nmvt.ini\n"),
              (std::vector<std::wstring>{L"mvt.ini"}));

    // Without an old log only the new names are written. With one, the new names come first,
    // followed by each old name not already present, compared without regard to case.
    EXPECT_EQ(UpdatedInstallLog(std::nullopt, {L"mvt.exe"}), InstallLogText({L"mvt.exe"}));
    EXPECT_EQ(UpdatedInstallLog(text, {L"MVT.EXE", L"mvt.ini"}), InstallLogText({L"MVT.EXE", L"mvt.ini", L"mvt.bmp"}));
    // A file without the header is never overwritten.
    EXPECT_FALSE(UpdatedInstallLog(std::string("my own notes\r\n"), {L"mvt.exe"}));
}

// The journal names only second names, in the folder or at the root of its
// drive: nothing a planted journal lists can reach anywhere else.
TEST(UpdateJournal, WrittenReadAndPlaced) {
    // Same layout as the install log under its own header; a leading backslash marks an entry at
    // the drive root.
    const std::string text = UpdateJournalText({L"mvt.exe.~new", L"mvt_de.chm.~old", L"\\Morvantide.exe.~old"});
    EXPECT_EQ(text, "Morvantide update journal\r\nmvt.exe.~new\r\nmvt_de.chm.~old\r\n\\Morvantide.exe.~old\r\n");
    EXPECT_EQ(ParseUpdateJournal(text),
              (std::vector<std::wstring>{L"mvt.exe.~new", L"mvt_de.chm.~old", L"\\Morvantide.exe.~old"}));
    EXPECT_FALSE(ParseUpdateJournal("Morvantide installation\r\nmvt.exe.~new\r\n"));
    EXPECT_FALSE(ParseUpdateJournal(""));
    // Parsing drops parent references, absolute paths, nested paths, names without a .~old or
    // .~new suffix and a bare suffix; the suffix itself is matched without regard to case.
    EXPECT_EQ(ParseUpdateJournal("Morvantide update journal\n..\\mvt.exe.~old\nC:\\x.~old\n\\a\\b.~new\nmvt.ini\n"
                                 ".~old\nmvt.bmp.~OLD\n"),
              (std::vector<std::wstring>{L"mvt.bmp.~OLD"}));

    const std::wstring folder = L"R:\\Apps\\Morvantide";
    const struct {
        const wchar_t* path;
        const wchar_t* entry;
    } places[] = {
        {L"R:\\Apps\\Morvantide\\mvt.exe.~new", L"mvt.exe.~new"},
        {L"r:\\apps\\morvantide\\init.exe.~old", L"init.exe.~old"},
        {L"R:\\Morvantide.exe.~old", L"\\Morvantide.exe.~old"},
        {L"R:\\Apps\\x.~old", L""},
        {L"S:\\Morvantide.exe.~old", L""},
    };
    // A path inside the folder maps to its bare name, and one at the root of the folder's drive
    // maps to a backslash-prefixed name; any other folder or drive gives an empty entry. Each
    // non-empty entry must map back to the same path, compared in lower case.
    for (const auto& p : places) {
        SCOPED_TRACE(Narrow(p.path));
        EXPECT_EQ(UpdateJournalEntry(p.path, folder), p.entry);
        if (*p.entry) {
            EXPECT_EQ(LowerPath(UpdateJournalPath(p.entry, folder + L"\\")), LowerPath(p.path));
        }
    }
    // A folder on a share has no drive root to name.
    EXPECT_EQ(UpdateJournalPath(L"\\Morvantide.exe.~old", L"\\\\server\\share\\Suite"), L"");
}

// Builtin texts come first, then the resource languages are read from text files through the
// lambda; the call is expected to return 1.
TEST(UninstallTexts, ResourceLanguagesAsCarried) {
    C_LANGUAGE t(kUninstallLastTextId, UninstallProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        // Indexed by language id; the first two entries name no file.
        static const char* const kFiles[] = {"", "", "uninstall_hu.txt", "uninstall_tr.txt", "uninstall_fr.txt",
                                             "uninstall_ko.txt"};
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    for (int id = 1; id < kUninstallLastTextId; ++id) {
        for (int language : {0, 1, 4, 5}) EXPECT_FALSE(t.GetLanguageText(language, id).empty()) << language << " " << id;
        // Languages 2 and 3 carry only the first two texts, so their other ids stay empty until
        // FillMissingTexts runs.
        for (int language : {2, 3}) EXPECT_EQ(!t.GetLanguageText(language, id).empty(), id <= 2) << language << " " << id;
    }
    t.FillMissingTexts();
    // Each mismatch found between languages is reported as a failure of its own.
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    EXPECT_EQ(t.GetLanguageText(1, utxt::kQuitSetup), L"If you want to uninstall, quit setup program.");
}
