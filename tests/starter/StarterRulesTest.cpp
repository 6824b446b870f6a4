/*
 * Tests the USB starter's rules against a fake drive and fixed inputs, with no real disk or system
 * folder involved. FakeDisk turns a list of marked paths into per-folder listings plus a set of
 * existing files. It hands the search two callbacks: one lists a folder, one asks whether a file
 * exists. Each listing request is recorded, so a test can check how deep the search went and where
 * it went, not only what it found. The other tests run the pure rule functions on tables: start
 * plans, allowed actions, parameters, command-line arguments, the common language, and the
 * completeness of the starter's texts in every language.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/Path.h"
#include "settings/LanguageTestUtil.h"
#include "starter/StarterRules.h"
#include "starter/StarterTexts.h"

using namespace starter;

namespace {

// A drive as a listing per folder: a trailing "\" marks a folder, "@" a
// link (reparse point), "$" a system folder; anything else is a file.
struct FakeDisk {
    // Listing per folder, keyed without a trailing backslash (the root is "E:"); each listing
    // built by the constructor starts with "." and "..".
    std::map<std::wstring, std::vector<DirEntry>> folders;
    // Paths the exists callback answers true for; tests may add paths here that appear in no
    // listing, so they can be found only by a direct probe.
    std::set<std::wstring> files;
    // Every folder the search asked to list, in call order.
    std::vector<std::wstring> listed;

    explicit FakeDisk(std::initializer_list<std::wstring> paths) {
        for (std::wstring p : paths) {
            std::uint32_t attributes = 0;
            // For example, "E:\\Link@" becomes a directory entry "Link" in "E:" with the
            // reparse-point attribute, and it is not added to files.
            if (!p.empty() && (p.back() == L'@' || p.back() == L'$')) {
                attributes = kAttrDirectory | (p.back() == L'@' ? kAttrReparsePoint : kAttrSystem);
                p.pop_back();
            } else if (!p.empty() && p.back() == L'\\') {
                attributes = kAttrDirectory;
                p.pop_back();
            } else {
                files.insert(p);
            }
            // "E:\\Docs\\a.txt" splits into folder "E:\\Docs" and entry "a.txt".
            const std::size_t slash = p.find_last_of(L'\\');
            folders[p.substr(0, slash)].push_back({p.substr(slash + 1), attributes});
            // Gives every directory a listing, even an empty one, so listing it succeeds instead
            // of failing as a missing folder.
            if (attributes & kAttrDirectory) folders[p];
        }
        for (auto& [folder, entries] : folders) {
            // Done after all paths are in, so a folder's dot entries come first. Entries that a
            // test appends later go after them, and a listing a test assigns outright has none.
            entries.insert(entries.begin(), {{L".", kAttrDirectory}, {L"..", kAttrDirectory}});
        }
    }
    // The callbacks capture this, so the FakeDisk must outlive every call made through the
    // returned StarterDisk.
    StarterDisk Disk() {
        return {[this](const std::wstring& folder, std::vector<DirEntry>& out) {
                    listed.push_back(folder);
                    auto it = folders.find(folder);
                    // An unknown folder fails to list; Subfolders then yields nothing, as the
                    // "E:\\Missing" check expects.
                    if (it == folders.end()) return false;
                    out = it->second;
                    return true;
                },
                [this](const std::wstring& path) { return files.count(path) != 0; }};
    }
};

// Shaped as ExcludedFolders returns them: upper case with one trailing backslash, and "\\" where a
// system folder is empty.
const std::vector<std::wstring> kExcluded = {L"E:\\WINDOWS\\", L"E:\\PROGRAM FILES\\", L"E:\\PROGRAMDATA\\", L"\\",
                                             L"E:\\USERS\\"};

}  // namespace

TEST(StarterSearch, FindsInstallationsTwoLevelsDeepOutsideSystemFolders) {
    struct Case {
        const char* name;
        FakeDisk disk;
        std::vector<std::wstring> want;
    } cases[] = {
        {"an empty stick and folders without the program",
         FakeDisk{L"E:\\Morvantide.exe", L"E:\\Docs\\", L"E:\\Docs\\a.txt", L"E:\\Docs\\Old\\"},
         {}},
        {"one installation on the second level, none on the third",
         FakeDisk{L"E:\\Apps\\", L"E:\\Apps\\Morvantide\\", L"E:\\Apps\\Morvantide\\mvt.exe", L"E:\\Deep\\",
                  L"E:\\Deep\\er\\", L"E:\\Deep\\er\\still\\", L"E:\\Deep\\er\\still\\mvt.exe"},
         {L"E:\\Apps\\Morvantide"}},
        {"three installations; a folder may hold one and have one inside",
         FakeDisk{L"E:\\Mvt\\", L"E:\\Mvt\\mvt.exe", L"E:\\Mvt\\Copy\\", L"E:\\Mvt\\Copy\\mvt.exe", L"E:\\Tools\\",
                  L"E:\\Tools\\Crypt\\", L"E:\\Tools\\Crypt\\mvt.exe",
                  // below skipped folders: excluded (any case), system, a link
                  L"E:\\Windows\\", L"E:\\Windows\\mvt.exe", L"E:\\Windows\\Sub\\", L"E:\\Windows\\Sub\\mvt.exe",
                  L"E:\\Users\\", L"E:\\Users\\mvt.exe", L"E:\\Sys$", L"E:\\Link@", L"E:\\Tools\\Inner@"},
         {L"E:\\Mvt", L"E:\\Mvt\\Copy", L"E:\\Tools\\Crypt"}},
        {"a second-level folder equal to an excluded one is skipped",
         FakeDisk{L"E:\\Program Files\\", L"E:\\Program Files\\mvt.exe", L"E:\\Apps\\", L"E:\\Apps\\mvt.exe"},
         {L"E:\\Apps"}},
    };
    // Links and system folders that would hold the program if they were entered.
    cases[2].disk.files.insert(L"E:\\Sys\\mvt.exe");
    // These exist only for the exists probe, so a result naming E:\\Sys, E:\\Link or
    // E:\\Tools\\Inner would show that the search looked inside a system folder or a link.
    cases[2].disk.files.insert(L"E:\\Link\\mvt.exe");
    cases[2].disk.files.insert(L"E:\\Tools\\Inner\\mvt.exe");
    // E:\Apps\Program Files on the second level is not the excluded folder.
    cases[3].disk.folders[L"E:"].push_back({L"Pf", kAttrDirectory});
    // E:\\Pf gets a listing with no dot entries, and E:\\Pf\\Program Files gets no listing at all;
    // its mvt.exe can only be found by probing.
    cases[3].disk.folders[L"E:\\Pf"] = {{L"Program Files", kAttrDirectory}};
    cases[3].disk.files.insert(L"E:\\Pf\\Program Files\\mvt.exe");
    std::vector<std::wstring> excludedHere = kExcluded;
    excludedHere.push_back(L"E:\\PF\\PROGRAM FILES\\");

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindInstallations(c.disk.Disk(), L"E:", excludedHere), c.want);
        for (const std::wstring& f : c.disk.listed) {
            EXPECT_NE(UpperPath(f).rfind(L"E:\\WINDOWS", 0), 0u) << "entered an excluded folder";
            // At most one backslash means only "E:" and first-level folders get listed.
            // Second-level installations such as E:\\Mvt\\Copy are found by the exists probe
            // alone.
            EXPECT_LE(std::count(f.begin(), f.end(), L'\\'), 1) << "went deeper than two levels";
        }
    }
}

TEST(StarterSearch, SubfoldersLeaveOutFilesLinksAndSystemFolders) {
    FakeDisk disk{L"E:\\a.txt", L"E:\\Plain\\", L"E:\\Link@", L"E:\\Sys$"};
    // Only the plain directory survives: the file, the link and the system folder are dropped, and
    // so are the dot entries.
    EXPECT_EQ(Subfolders(disk.Disk(), L"E:"), std::vector<std::wstring>{L"E:\\Plain"});
    EXPECT_TRUE(Subfolders(disk.Disk(), L"E:\\Missing").empty());
}

TEST(StarterSearch, ExcludedFoldersAreUpperCaseWithOneBackslash) {
    // Seven positional fields. An empty fourth field yields "\\", the empty last two yield
    // nothing, and the fifth, a user folder, yields its parent C:\\USERS\\.
    const SystemFolders set{L"C:\\windows", L"C:\\Program Files\\", L"C:\\ProgramData", L"", L"C:\\users\\anna\\",
                            L"", L""};
    EXPECT_EQ(ExcludedFolders(set), (std::vector<std::wstring>{L"C:\\WINDOWS\\", L"C:\\PROGRAM FILES\\",
                                                               L"C:\\PROGRAMDATA\\", L"\\", L"C:\\USERS\\"}));
    const SystemFolders w6432{L"C:\\Windows\\", L"", L"", L"C:\\Program Files", L"", L"", L""};
    EXPECT_EQ(ExcludedFolders(w6432)[3], L"C:\\PROGRAM FILES\\");

    // The 32-bit Program Files folder is the system's too: an installation
    // below it is never found.
    SystemFolders both = set;
    // Setting only this field is enough for FindInstallations to skip the folder, so C:\\Program
    // Files (x86)\\Mvt is never reported.
    both.programFilesX86 = L"C:\\Program Files (x86)";
    FakeDisk disk{L"C:\\Program Files (x86)\\", L"C:\\Program Files (x86)\\Mvt\\",
                  L"C:\\Program Files (x86)\\Mvt\\mvt.exe", L"C:\\Apps\\", L"C:\\Apps\\mvt.exe"};
    EXPECT_EQ(FindInstallations(disk.Disk(), L"C:", ExcludedFolders(both)), std::vector<std::wstring>{L"C:\\Apps"});
}

// An installation's data files lie where mvt and init take them: in the
// application data for one below either Program Files folder, beside the
// programs anywhere else.
TEST(StarterRules, DataFolderOfAnInstallationFollowsTheSuitesRule) {
    SystemFolders f;
    f.programFiles = L"C:\\Program Files\\";
    f.programFilesX86 = L"C:\\Program Files (x86)\\";
    f.appData = L"C:\\Users\\anna\\AppData\\Roaming\\";
    const struct {
        const wchar_t* installation;
        const wchar_t* want;
    } cases[] = {
        {L"R:\\Apps\\Morvantide", L"R:\\Apps\\Morvantide\\"},
        {L"C:\\Program Files (x86)\\Morvantide", L"C:\\Users\\anna\\AppData\\Roaming\\Morvantide\\"},
        {L"c:\\PROGRAM FILES (X86)\\Mvt", L"C:\\Users\\anna\\AppData\\Roaming\\Mvt\\"},
        {L"C:\\Program Files\\Mvt", L"C:\\Users\\anna\\AppData\\Roaming\\Mvt\\"},
        {L"C:\\Program Files (x86)x\\Mvt", L"C:\\Program Files (x86)x\\Mvt\\"},
    };
    // The prefix match ignores case but needs a folder boundary. "c:\\PROGRAM FILES (X86)\\Mvt"
    // maps to appData plus "Mvt\\", while "Program Files (x86)x" is not below it and keeps its own
    // folder.
    for (const auto& c : cases) EXPECT_EQ(DataFolderOfInstallation(f, c.installation), c.want);
}


// What the preparation plans for one installation, and what the dialog
// allows for a chosen one, by start mode, own arguments and data files.
TEST(StarterRules, ModeAndAllowedActionTables) {
    const struct {
        int mode;
        const wchar_t* arguments;
        bool missing;
        int refusal;
        bool startNow, showChoice;
        const wchar_t* parameters;
        AllowedActions allowed;
    } rows[] = {
        {0, L"", false, 0, false, true, L"", {true, true}},
        {0, L"x.doc", false, 0, false, true, L"x.doc", {true, false}},
        {1, L"", false, 0, true, false, L"", {true, false}},
        {1, L"x.doc", false, 0, true, false, L"x.doc", {true, false}},
        {2, L"", false, 0, true, false, L"R:", {false, true}},
        {2, L"x.doc", false, 15, false, false, L"x.doc", {false, false}},
        {9, L"", false, 0, false, true, L"", {true, true}},     // out of range counts as 0
        {-1, L"x.doc", false, 0, false, true, L"x.doc", {true, false}},
        {2, L"", true, 0, true, false, L"", {true, false}},     // data missing: start as it is
        {0, L"x.doc", true, 0, true, false, L"x.doc", {true, false}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " args '" << Printable(r.arguments) << "' missing "
                                        << r.missing);
        // One installation found, with drive "R:". In mode 2 with no arguments the drive becomes
        // the parameters, unless the data files are missing; then the parameters stay empty.
        const StartPlan p = PlanStart(1, r.missing, r.mode, r.arguments, L"R:");
        EXPECT_EQ(p.refusal, r.refusal);
        EXPECT_EQ(p.startNow, r.startNow);
        EXPECT_EQ(p.showChoice, r.showChoice);
        EXPECT_EQ(p.parameters, r.parameters);
        const std::wstring args = r.arguments;
        // ActionsFor takes only whether the arguments are empty, not the arguments themselves.
        const AllowedActions a = ActionsFor(r.mode, args.empty(), r.missing);
        if (r.refusal == 0) {
            EXPECT_EQ(a.start, r.allowed.start);
            EXPECT_EQ(a.encrypt, r.allowed.encrypt);
        } else {
            EXPECT_FALSE(a.start);  // mode 2 with arguments offers nothing
            EXPECT_FALSE(a.encrypt);
        }
    }
    // None found refuses; several always ask, whatever the modes.
    EXPECT_EQ(PlanStart(0, false, 1, L"", L"R:").refusal, 14);
    const StartPlan several = PlanStart(3, false, 1, L"x.doc", L"R:");
    EXPECT_TRUE(several.showChoice);
    EXPECT_FALSE(several.startNow);
    EXPECT_EQ(several.refusal, 0);

    // Only exactly one allowed action makes a double click act; zero or two do nothing.
    EXPECT_EQ(DoubleClickAction({true, false}), DoubleClick::Start);
    EXPECT_EQ(DoubleClickAction({false, true}), DoubleClick::Encrypt);
    EXPECT_EQ(DoubleClickAction({true, true}), DoubleClick::Nothing);
    EXPECT_EQ(DoubleClickAction({false, false}), DoubleClick::Nothing);
}

TEST(StarterRules, MainProgramParametersForEachMode) {
    const struct {
        const wchar_t* startParameters;
        const wchar_t* want;
    } cases[] = {
        {L"", L"/USB"},
        {L"x.doc", L"x.doc /USB"},
        {L"\"C:\\my docs\\x.doc\" /V", L"\"C:\\my docs\\x.doc\" /V /USB"},
    };
    for (const auto& c : cases) EXPECT_EQ(MainProgramParameters(c.startParameters), c.want);
    EXPECT_EQ(MainProgramParameters(PlanStart(1, false, 2, L"", L"R:").parameters), L"R: /USB");
    // A drive parameter containing a blank comes back quoted; DriveParameter on a share without
    // blanks stays bare.
    EXPECT_EQ(MainProgramParameters(PlanStart(1, false, 2, L"", L"\\\\SERVER\\MY SHARE").parameters),
              L"\"\\\\SERVER\\MY SHARE\" /USB");
    EXPECT_EQ(MainProgramParameters(DriveParameter(L"\\\\SERVER\\SHARE")), L"\\\\SERVER\\SHARE /USB");

    // Arguments come whole, however long, only trimmed of blanks.
    const std::wstring longArg(600, L'a');
    const struct {
        std::wstring line, want;
    } lines[] = {
        {L"\"R:\\Morvantide.exe\"  x.doc  /V ", L"x.doc  /V"},
        {L"R:\\Morvantide.exe", L""},
        {L"Morvantide.exe \"a b\" " + longArg, L"\"a b\" " + longArg},
        {L"\"R:\\odd name\\Morvantide.exe\"", L""},
    };
    // The program name is dropped, quoted or not, and outer blanks are trimmed. Inner runs of
    // blanks and a 600-character argument are kept as they are.
    for (const auto& l : lines) EXPECT_EQ(CommandArguments(l.line), l.want) << Printable(l.line);
}

TEST(StarterRules, LanguageOfTheInstallationsWhenTheyAgree) {
    EXPECT_EQ(CommonLanguage({4, 4, 4}, 1), 4);
    // Any disagreement gives the fallback.
    EXPECT_EQ(CommonLanguage({4, 0}, 1), 1);
    EXPECT_EQ(CommonLanguage({std::nullopt, std::nullopt}, 0), 0);  // none readable
    EXPECT_EQ(CommonLanguage({2, std::nullopt}, 0), 0);
    EXPECT_EQ(CommonLanguage({-1, -1}, 0), 0);  // none stored
    // A lone 7 also yields the fallback 1.
    EXPECT_EQ(CommonLanguage({7}, 1), 1);
    EXPECT_EQ(CommonLanguage({}, 5), 5);
}

TEST(StarterTexts, BuiltInAndResourceLanguagesAreComplete) {
    C_LANGUAGE t(kStarterLastTextId, StarterProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    // Built-in texts must cover ids 1 to kStarterLastTextId - 1 for languages 0 and 1.
    for (int id = 1; id < kStarterLastTextId; ++id) {
        EXPECT_FALSE(t.GetLanguageText(0, id).empty()) << id;
        EXPECT_FALSE(t.GetLanguageText(1, id).empty()) << id;
    }
    EXPECT_EQ(t.GetLanguageText(1, stxt::kEncryptDrive), L"Drive ## encoding");
    // The loader maps each id to its file in MVT_LANG_DIR. Indexes 0 and 1 hold empty names, and
    // the call must return 1.
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        static const char* const kFiles[] = {"", "", "starter_hu.txt", "starter_tr.txt", "starter_fr.txt",
                                             "starter_ko.txt"};
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    // Every id translated, not filled from English.
    for (int language = 2; language <= 5; ++language) {
        for (int id = 1; id < kStarterLastTextId; ++id)
            EXPECT_FALSE(t.GetLanguageText(language, id).empty()) << language << " " << id;
    }
    t.FillMissingTexts();
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    const wchar_t* const kCodes[] = {L"de", L"en", L"hu", L"tr", L"fr", L"kr"};
    // Text id 1 of each language holds its short code; language 5 answers "kr".
    for (int language = 0; language <= 5; ++language) EXPECT_EQ(t.GetLanguageText(language, 1), kCodes[language]);
}
