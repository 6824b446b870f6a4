/*
 * The program's pure decision rules are checked here, most of them as case tables traced with
 * SCOPED_TRACE: how the start command is split, how fatal messages are built from a path, a result
 * and the language texts, where the other suite's folder lies, which commands run in each channel
 * situation, which controls change state, and how parameter texts and help files are found.
 * Nothing here touches windows or files.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/MainRules.h"
#include "app/MainTexts.h"
#include "settings/FileInfo.h"
#include "settings/Language.h"
#include "util/MainTextsTable.h"

namespace {

using namespace mainrules;

using testutil::MainTexts;

// The first whole item, quoted or not and in any case, is the switch. Text that only contains
// "/usb", a longer word such as "/USBX", or a second "/USB" counts as a path.
TEST(StartCommand, UsbIsAWholeItemAndAnythingElseIsAPath) {
    constexpr struct {
        const wchar_t* command;
        bool usb, path;
    } kCases[] = {
        {L"", false, false},
        {L"  \"\"  ", false, false},
        {L"/USB", true, false},
        {L" \"/usb\" ", true, false},
        {L"/usb E:\\data", true, true},
        {L"\"E:\\my data\" /Usb", true, true},
        {L"/USB /USB", true, true},  // only the first is the switch
        {L"E:\\x/usb\\a.txt", false, true},
        {L"\"E:\\/USB\"", false, true},
        {L"/USBX", false, true},
        {L"C:\\a.txt", false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.command)));
        const StartCommand s = ParseStartCommand(c.command);
        EXPECT_EQ(s.usbMode, c.usb);
        EXPECT_EQ(s.pathGiven, c.path);
    }
}

TEST(FatalMessages, ComposedFromThePathTheResultAndTheTexts) {
    const C_LANGUAGE& en = MainTexts(C_LANGUAGE::EnglishIndex());
    const std::wstring p = L"E:\\MVT\\mvt.ini";
    // With no number the faulty-entries text is used. Number 53 has a text of its own, number 61
    // is shown as a named system error, and an unknown number falls back to "Error" followed by
    // the number.
    EXPECT_EQ(LoadFailureMessage(en, p, std::nullopt), p + L"\r\rThe file doesn't exist or includes faulty entries.");
    EXPECT_EQ(LoadFailureMessage(en, p, IoErrorNumber(53)), p + L"\r\rFile not found.");
    EXPECT_EQ(LoadFailureMessage(en, p, IoErrorNumber(61)), p + L"\r\rCan't load file.\r\r\r( System error: Disk full )");
    EXPECT_EQ(LoadFailureMessage(en, p, IoErrorNumber(1234)),
              p + L"\r\rCan't load file.\r\r\r( System error: Error 1234 )");
    // The settings reader's endings: its system errors are said by their own
    // numbers, as they always were.
    using Found = C_MVT_INIFILE::Found;
    using platform::Outcome, platform::SystemError;
    // A Done read whose Found is Missing reads as file not found. A failure with a system error
    // shows that error. A failure without one, or a refusal, reads as the faulty-file text.
    const std::wstring faultyIni = p + L"\r\rThe file doesn't exist or includes faulty entries.";
    const struct {
        platform::Result<Found> read;
        std::wstring want;
    } reads[] = {
        {{Outcome::Done(), Found::Missing}, p + L"\r\rFile not found."},
        {Outcome::Failed(0, SystemError(61), p), p + L"\r\rCan't load file.\r\r\r( System error: Disk full )"},
        {Outcome::Failed(0, SystemError(1234), p), p + L"\r\rCan't load file.\r\r\r( System error: Error 1234 )"},
        {Outcome::Failed(0, {}, p), faultyIni},
        {Outcome::Refused(0, p), faultyIni},
    };
    for (const auto& r : reads) EXPECT_EQ(SettingsLoadMessage(en, p, r.read), r.want);
    // The PAD: a wrong size or a missing file is a faulty file; one that
    // another program holds is said with the system's error, never so.
    const std::wstring pad = L"E:\\PAD";
    const std::wstring faulty = pad + L"\r\rThe file doesn't exist or includes faulty entries.";
    const std::wstring notLoaded = pad + L"\r\rThe file couldn't be loaded.";
    const std::wstring locked = pad + L"\r\rCan't load file.\r\r\r( System error: Permission denied )";
    // Each size is what PadSizeMessage gets for the PAD. Zero and the other positive size shown
    // are both faulty, and each negative size picks its message by the case it marks.
    const struct {
        std::int64_t size;
        const std::wstring& want;
    } sizes[] = {
        {3293183, faulty}, {0, faulty},
        {-2, faulty},   // not found
        {-3, faulty},   // its folder not found
        {-32, locked},  // another program writes it or holds it alone
    };
    for (const auto& c : sizes) EXPECT_EQ(PadSizeMessage(en, pad, c.size), c.want) << c.size;
    // An error that is not listed above shows its own system-error text.
    EXPECT_EQ(PadSizeMessage(en, pad, -5), pad + L"\r\rCan't load file.\r\r\r( System error: Path/file access error )");
    // A load that failed without a system error has a text of its own, unlike PadSizeMessage,
    // which calls a wrong size "faulty". With error 32 it gives the same locked text as size -32.
    EXPECT_EQ(PadLoadMessage(en, pad, platform::Outcome::Failed(0, {}, pad)), notLoaded);  // short
    EXPECT_EQ(PadLoadMessage(en, pad, platform::Outcome::Failed(0, platform::SystemError(32), pad)), locked);
    EXPECT_EQ(RoutineFailureMessage(en, L"Main.PhraseCheck"), L"Unexpected error in Main.PhraseCheck()");
    // A step's unexpected failure: the path it names (when it names one),
    // the routine and the system's code.
    using platform::Outcome, platform::SystemError;
    // The path comes first only when the outcome names one, and the system code goes in
    // parentheses after the routine name.
    EXPECT_EQ(UnexpectedFailureMessage(en, L"Main.StartInit", Outcome::Failed(0, SystemError(2), p)),
              p + L"\r\rUnexpected error in Main.StartInit() (2)");
    EXPECT_EQ(UnexpectedFailureMessage(en, L"Main.GetOpenFileName", Outcome::Failed(0, SystemError(12290))),
              L"Unexpected error in Main.GetOpenFileName() (12290)");
    // Unlike the other messages, this one takes no language, so its text is fixed.
    EXPECT_EQ(KeyMemoryFailureMessage(1455), L"Initialization error or program is corrupt. (1455)");

    const C_LANGUAGE& de = MainTexts(C_LANGUAGE::GermanIndex());
    EXPECT_EQ(LoadFailureMessage(de, p, IoErrorNumber(53)), p + L"\r\rDatei nicht gefunden.");
    EXPECT_EQ(RoutineFailureMessage(de, L"Main.PhraseCheck"), L"Unerwarteter Fehler in Main.PhraseCheck()");
}

TEST(ExcludedList, TheOtherSuitesFolderSitsBesideTheDataFolderButNeverAboveARoot) {
    EXPECT_EQ(PellomiraxFolderFor(L"E:\\APPS\\MVT\\"), std::optional<std::wstring>(L"E:\\APPS\\Pellomirax\\"));
    EXPECT_EQ(PellomiraxFolderFor(L"E:\\MVT\\"), std::optional<std::wstring>(L"E:\\Pellomirax\\"));
    EXPECT_EQ(PellomiraxFolderFor(L"E:\\"), std::nullopt);
    EXPECT_EQ(PellomiraxFolderFor(L"E:"), std::nullopt);
    // All three strings are compared ignoring case. The second case fails only on its program
    // name, and the third shows that the same strings do not match the other starter's entry.
    EXPECT_TRUE(MatchesStarter(kOwnStarter, L"MORVANTIDE-starter", L"MvtUsb", L"morvantide.EXE"));
    EXPECT_FALSE(MatchesStarter(kOwnStarter, L"Morvantide-Starter", L"mvtusb", L"Pellomirax.exe"));
    EXPECT_FALSE(MatchesStarter(kOtherStarter, L"Morvantide-Starter", L"mvtusb", L"Morvantide.exe"));
}

// Seconds wrap at a day, so 86400+3661 gives 3661, which is 01:01:01. Negative input is not
// wrapped but shown as 00:00:00.
TEST(MainWindow, TimeOfDayTextWrapsHoursAtADay) {
    EXPECT_EQ(TimeOfDayText(0), L"00:00:00");
    EXPECT_EQ(TimeOfDayText(3599), L"00:59:59");
    EXPECT_EQ(TimeOfDayText(86400 + 3661), L"01:01:01");
    EXPECT_EQ(TimeOfDayText(-5), L"00:00:00");
}

// Every command against the channel situations the window meets: no
// channel active (after the management dropped it), one channel, two with
// a master or a plain one active, and busy.
TEST(CommandGating, EachCommandRunsOnlyInItsSituation) {
    // The contexts differ only as listed. For example, busy is master with its first field set,
    // and in that situation only Help runs.
    const CommandContext none{false, 2, false, false, false, false};
    const CommandContext single{false, 1, true, true, false, false};
    const CommandContext master{false, 2, true, true, false, true};
    const CommandContext plain{false, 2, true, false, false, false};
    const CommandContext busy{true, 2, true, true, false, true};
    const CommandContext noButtons{false, 2, true, true, true, false};
    constexpr struct {
        int command;
        bool none, single, master, plain, busy, noButtons;
    } kCases[] = {
        {kCmdActivate, true, false, true, true, false, true},
        {kTrayActivate, true, false, true, true, false, true},
        {kCmdCryptFile, false, true, true, true, false, true},
        {kTrayCryptFolder, false, true, true, true, false, true},
        {kCmdFavorites, false, true, true, true, false, true},
        {kCmdSettings, false, true, true, true, false, true},
        {kCmdReferenceCheck, false, true, true, true, false, true},
        {kCmdCreatePad, false, true, true, true, false, true},
        {kCmdManage, false, true, true, false, false, true},
        {kCmdSavePrograms, false, true, true, false, false, true},
        {kCmdWipeFile, false, true, true, false, false, true},
        {kCmdWipeFolder, false, true, true, false, false, true},
        {kCmdHelp, true, true, true, true, true, true},
        {kCmdLicense, true, true, true, true, false, true},
        {kCmdAbout, true, true, true, true, false, true},
        {kCmdExit, true, true, true, true, false, true},
        {kTrayExit, true, true, true, true, false, true},
        {kCmdShowFromTray, true, true, true, true, false, true},
        {kCmdDefaultPadInfo, false, false, true, false, false, false},
        {kBtnCryptFile, true, true, true, true, false, false},  // posts its command, which checks again
        {kBtnActivate, true, true, true, true, false, false},
        {12345, false, false, false, false, false, false},
    };
    // Each command is checked against all six situations at once, and an unknown command id never
    // runs.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(CommandRuns(c.command, none), c.none);
        EXPECT_EQ(CommandRuns(c.command, single), c.single);
        EXPECT_EQ(CommandRuns(c.command, master), c.master);
        EXPECT_EQ(CommandRuns(c.command, plain), c.plain);
        EXPECT_EQ(CommandRuns(c.command, busy), c.busy);
        EXPECT_EQ(CommandRuns(c.command, noButtons), c.noButtons);
    }
}

// The map also flags any id that appears twice, so the size checks below count distinct controls.
std::map<int, bool> AsMap(const std::vector<ItemState>& states) {
    std::map<int, bool> m;
    for (const ItemState& s : states) {
        EXPECT_FALSE(m.count(s.id)) << "twice: " << s.id;
        m[s.id] = s.enabled;
    }
    return m;
}

TEST(ControlStates, ChannelsDecideActivationAndMasterItems) {
    // One used channel, master active, PAD program missing.
    auto m = AsMap(ChannelStates(1, true, true, true, false));
    EXPECT_FALSE(m.at(kBtnActivate));
    EXPECT_FALSE(m.at(kCmdActivate));
    EXPECT_FALSE(m.at(kTrayActivate));
    EXPECT_TRUE(m.at(kBtnManage));
    EXPECT_TRUE(m.at(kCmdWipeFolder));
    EXPECT_FALSE(m.at(kCmdCreatePad));
    EXPECT_FALSE(m.count(kCmdCryptFile));  // the window's texts leave the channel commands as they are

    // Two used channels, a plain one active after an activation.
    m = AsMap(ChannelStates(2, true, false, false, true));
    // After an activation with a plain channel, the master-only items are greyed and the channel
    // commands are enabled.
    EXPECT_TRUE(m.at(kCmdActivate));
    for (int id : {kBtnManage, kCmdManage, kCmdSavePrograms, kCmdWipeFile, kCmdWipeFolder, kCmdCreatePad})
        EXPECT_FALSE(m.at(id)) << id;
    for (int id : {kBtnCryptFile, kBtnCryptFolder, kBtnFavorites, kCmdCryptFile, kCmdCryptFolder, kCmdFavorites,
                   kCmdSettings, kCmdReferenceCheck, kTrayCryptFile, kTrayCryptFolder, kTrayFavorites})
        EXPECT_TRUE(m.at(id)) << id;

    // An activation that left no channel active touches nothing else.
    EXPECT_EQ(AsMap(ChannelStates(2, false, false, false, true)).size(), 3u);
}

TEST(ControlStates, ManagementThatDropsTheChannelGreysEveryChannelCommand) {
    // With three used channels, the management drops the active channel, so only activation stays
    // available.
    auto m = AsMap(ManagementStates(3, true));
    EXPECT_TRUE(ManagementDropsChannel(3, true));
    EXPECT_TRUE(m.at(kCmdActivate));
    const std::set<int> greyed{kBtnManage,       kBtnCryptFile,  kBtnCryptFolder,    kBtnFavorites,   kCmdManage,
                               kCmdCryptFile,    kCmdCryptFolder, kCmdFavorites,     kCmdSettings,    kCmdWipeFile,
                               kCmdWipeFolder,   kCmdReferenceCheck, kCmdSavePrograms, kCmdCreatePad, kTrayCryptFile,
                               kTrayCryptFolder, kTrayFavorites};
    for (int id : greyed) EXPECT_FALSE(m.at(id)) << id;

    // With one used channel left, or nothing changed, the channel stays.
    EXPECT_FALSE(ManagementDropsChannel(1, true));
    // When the channel stays, the list holds only three states, with activation among them and
    // turned off.
    m = AsMap(ManagementStates(1, true));
    EXPECT_EQ(m.size(), 3u);
    EXPECT_FALSE(m.at(kBtnActivate));
    EXPECT_EQ(AsMap(ManagementStates(2, false)).size(), 3u);
}

TEST(ParameterTexts, DropsAndSelectionsQuoteEveryName) {
    // Each name is quoted and followed by one space, trailing space included, and no names give an
    // empty text.
    EXPECT_EQ(DropParameterText({L"C:\\a b.txt", L"D:\\dir"}), L"\"C:\\a b.txt\" \"D:\\dir\" ");
    EXPECT_EQ(DropParameterText({}), L"");

    const cFileInfo files;
    constexpr struct {
        std::wstring_view chosen;
        const wchar_t* want;
    } kCases[] = {
        {std::wstring_view(L"C:\\docs\\a.txt\0\0", 15), L"\"C:\\docs\\a.txt\""},
        {std::wstring_view(L"C:\\docs\0a.txt\0b c.txt\0d.mvt\0\0", 29),
         L"\"C:\\docs\\a.txt\" \"C:\\docs\\b c.txt\" \"C:\\docs\\d.mvt\""},
        {std::wstring_view(L"C:\\\0x.doc\0\0", 11), L"\"C:\\x.doc\""},  // a root keeps one backslash
        {std::wstring_view(L"  E:\\  ", 7), L"\"E:\\\""},
        {std::wstring_view(L"\0\0", 2), L""},
        {std::wstring_view(L""), L""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)));
        // The conversion to wstring keeps the embedded nulls that SelectionParameterText splits
        // on.
        EXPECT_EQ(SelectionParameterText(files, std::wstring(c.chosen)), c.want);
    }
}

TEST(Help, TheLanguagesFileFirstThenEnglishThenNothing) {
    const std::wstring folder = L"E:\\APPS\\MVT\\";
    // The lambda fakes the file system with a set of lower-case paths, so FindHelpFile must check
    // the lower-cased names.
    const auto lookup = [&](std::set<std::wstring> files, const wchar_t* code, bool english) {
        return FindHelpFile(folder, code, L"en", english, [&](const std::wstring& p) { return files.count(p) > 0; });
    };
    // When the language has both files, the .htm is chosen over the .pdf.
    EXPECT_EQ(lookup({L"e:\\apps\\mvt\\mvt_de.htm", L"e:\\apps\\mvt\\mvt_de.pdf"}, L"de", false).file,
              L"e:\\apps\\mvt\\mvt_de.htm");
    // A language without a help file falls back to the English file.
    EXPECT_EQ(lookup({L"e:\\apps\\mvt\\mvt_en.chm"}, L"fr", false).file, L"e:\\apps\\mvt\\mvt_en.chm");
    EXPECT_EQ(lookup({L"e:\\apps\\mvt\\mvt_en.pdf"}, L"en", true).file, L"e:\\apps\\mvt\\mvt_en.pdf");
    // When nothing is found, the result names the .chm file it would have used for the requested
    // language, so a message can say what is missing.
    const HelpLookup missing = lookup({}, L"hu", false);
    EXPECT_EQ(missing.file, L"");
    EXPECT_EQ(missing.missingName, L"e:\\apps\\mvt\\mvt_hu.chm");
    // The extension check ignores case.
    EXPECT_TRUE(IsChmFile(L"x\\MVT_EN.CHM"));
    EXPECT_FALSE(IsChmFile(L"x\\mvt_en.htm"));
}

}  // namespace
