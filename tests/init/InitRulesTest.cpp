// init's portable rules: the data folder, the file error descriptions, the
// archive's names and log lines, the identity and agreement checks, the
// first-passphrase rules, its text table and the memory scrambler.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/CheckSum.h"
#include "init/EncMem.h"
#include "init/InitEngine.h"
#include "init/InitRules.h"
#include "init/InitState.h"
#include "init/InitTexts.h"
#include "platform/Path.h"
#include "settings/LanguageTestUtil.h"
#include "util/TestFiles.h"

namespace {

using namespace init;

// An install is a program under the given Program Files folder, matched without regard to case or
// a trailing separator and only at a folder boundary, so Program Files2 counts as portable; an
// installed program keeps its data under the roaming folder plus its own folder name, and a
// portable one keeps it beside itself.
TEST(InitPaths, InstalledUnderProgramFilesElsePortable) {
    const struct {
        const wchar_t* program;
        const wchar_t* programFiles;
        bool installed;
        const wchar_t* data;
    } cases[] = {
        {L"C:\\Program Files\\Morvantide\\init.exe", L"C:\\Program Files", true, L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\"},
        {L"c:\\program files (x86)\\Mvt\\init.exe", L"C:\\Program Files (x86)\\", true, L"C:\\Users\\u\\AppData\\Roaming\\Mvt\\"},
        {L"C:\\Program Files2\\Mvt\\init.exe", L"C:\\Program Files", false, L"C:\\Program Files2\\Mvt\\"},
        {L"R:\\Tools\\Mvt\\init.exe", L"C:\\Program Files", false, L"R:\\Tools\\Mvt\\"},
        {L"R:\\Mvt\\init.exe", L"", false, L"R:\\Mvt\\"},
    };
    for (const auto& c : cases) {
        const InitPaths p = BuildInitPaths(c.program, L"C:\\Users\\u\\AppData\\Roaming", c.programFiles,
                                           L"C:\\Users\\u\\AppData\\Local\\");
        EXPECT_EQ(p.isInstalled, c.installed) << c.program;
        EXPECT_EQ(p.dataFolder, c.data);
        // The PAD path and the archive folder both hang off the data folder, whichever kind it is.
        EXPECT_EQ(p.padPath, std::wstring(c.data) + L"PAD");
        EXPECT_EQ(p.archiveFolder, std::wstring(c.data) + L"archive\\");
        // The main program is looked for beside init itself, installed or not.
        EXPECT_EQ(p.mainProgramPath, FolderOf(c.program) + L"mvt.exe");
    }
    // Both Program Files folders given: the one that holds the program names
    // its virtual store.
    const InitPaths p = BuildInitPaths(L"C:\\Program Files (x86)\\Mvt\\init.exe", L"C:\\A", L"C:\\Program Files",
                                       L"C:\\L", L"C:\\Program Files (x86)");
    EXPECT_TRUE(p.isInstalled);
    // The virtual store is the local folder, then VirtualStore, then the Program Files folder name
    // without its drive.
    EXPECT_EQ(p.virtualStoreFolder, L"C:\\L\\VirtualStore\\Program Files (x86)\\");
    const InitPaths native = BuildInitPaths(L"C:\\Program Files\\Mvt\\init.exe", L"C:\\A", L"C:\\Program Files",
                                            L"C:\\L", L"C:\\Program Files (x86)");
    EXPECT_TRUE(native.isInstalled);
    EXPECT_EQ(native.virtualStoreFolder, L"C:\\L\\VirtualStore\\Program Files\\");
    // The folder name is the last folder of the program's path, the one that holds init.exe.
    EXPECT_EQ(p.programFolderName, L"Mvt");
    // The archive log sits in the data folder, one level above the archive folder: C:\A, then Mvt,
    // then archive.log.
    EXPECT_EQ(ArchiveLogPath(p.archiveFolder), L"C:\\A\\Mvt\\archive.log");
}

TEST(InitRules, FileErrorDescriptions) {
    EXPECT_EQ(FileErrorDescription(kErrExists), L"File already exists");
    EXPECT_EQ(FileErrorDescription(kErrIllegalCall), L"Illegal function call");
    // Plain numbers work as well as the named constants.
    EXPECT_EQ(FileErrorDescription(FileError(76)), L"Path not found");
    // Numbers below or above the table read as No Error rather than as empty.
    EXPECT_EQ(FileErrorDescription(FileError(-75)), L"No Error");
    EXPECT_EQ(FileErrorDescription(FileError(256)), L"No Error");
    // A number in the table's range that has no text of its own gives an empty string.
    EXPECT_EQ(FileErrorDescription(FileError(1)), L"");
    // FileErrorOf turns system error codes into these numbers; 183, the system's already-exists
    // code, lands on kErrExists.
    EXPECT_EQ(FileErrorOf(2), kErrFileNotFound);
    EXPECT_EQ(FileErrorOf(112), FileError(61));
    EXPECT_EQ(FileErrorOf(183), kErrExists);
}

TEST(InitRules, ArchiveNamesAndLogLines) {
    // A name qualifies only at exactly 64 characters, all of them lower-case hex digits.
    EXPECT_TRUE(IsSha256HexName(std::wstring(64, L'a')));
    EXPECT_TRUE(IsSha256HexName(L"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(IsSha256HexName(std::wstring(63, L'a')));
    EXPECT_FALSE(IsSha256HexName(std::wstring(63, L'a') + L"g"));
    EXPECT_FALSE(IsSha256HexName(std::wstring(64, L'A')));  // lower-cased by the caller first
    EXPECT_FALSE(IsSha256HexName(L"abc"));
    const platform::LocalDateTime t{2024, 7, 3, 4, 5, 9};
    // The log line runs month-day-year, then the time with two digits a field, then the fixed tag
    // MVTINIT and the text, with the parts split by a semicolon and a space.
    EXPECT_EQ(ArchiveLogLine(t, L"1 subfolder(s) found in \"x\""),
              L"07-03-2024, 04:05:09; MVTINIT; 1 subfolder(s) found in \"x\"");
    // The timestamp name packs year, month and day, an underscore, then hours, minutes and
    // seconds, each padded, so the names sort by time.
    EXPECT_EQ(TimestampName(t), L"20240703_040509");
}

// The PAD is missing and the default PAD will take its place: the user's
// own PAD is the one mvt.phr belongs to, or without mvt.phr any archived
// PAD that is not the default one; a mvt.phr of the default PAD loses
// nothing.
TEST(InitRules, OwnPadCopiesWhileThePadIsMissing) {
    const PadCheck def = DefaultPadCheck();
    // The default PAD's check prints as the fingerprint constant.
    EXPECT_EQ(PadFingerprintText(def.data()), kDefaultPadFingerprint);
    PadCheck mine{}, other{}, nowhere{};
    mine.fill(0x11), other.fill(0x22), nowhere.fill(0x33);
    // The archive holds the default PAD first, then two others, and the results keep that order.
    const std::vector<ArchivedPad> archive = {{L"d\\PAD", def}, {L"m\\PAD", mine}, {L"o\\PAD", other}};
    const struct {
        const char* name;
        std::optional<PadCheck> phrasePad;
        std::vector<std::wstring> want;
    } cases[] = {
        {"mvt.phr of the user's PAD", mine, {L"m\\PAD"}},
        {"mvt.phr of the default PAD", def, {}},
        {"mvt.phr of a PAD not archived", nowhere, {}},
        {"no mvt.phr", std::nullopt, {L"m\\PAD", L"o\\PAD"}},
    };
    // With a passphrase file, only the copy whose check equals its PAD check comes back, and
    // nothing when that check is the default's or no copy has it; without one, every copy but the
    // default does.
    for (const auto& c : cases) EXPECT_EQ(OwnPadCopies(archive, c.phrasePad), c.want) << c.name;
    // An empty archive gives nothing, even without a passphrase file.
    EXPECT_TRUE(OwnPadCopies({}, std::nullopt).empty());
}

TEST(InitRules, MainProgramIdentity) {
    const std::wstring mvt = L"C:\\M\\mvt.exe", own = L"C:\\M\\init.exe";
    const struct {
        const wchar_t* original;
        const wchar_t* ownPath;
        const wchar_t* product;
        const wchar_t* version;
        int result;
        const wchar_t* detail;
    } cases[] = {
        {L"MVT.EXE", L"C:\\M\\INIT.exe", L"morvantide", L"2.4.33", 0, L""},
        {L"other.exe", L"C:\\M\\init.exe", L"Morvantide", L"2.4.33", 12, L"C:\\M\\mvt.exe: other.exe"},
        {L"mvt.exe", L"C:\\M\\setup.exe", L"Morvantide", L"2.4.33", 12, L"C:\\M\\setup.exe: init.exe"},
        {L"mvt.exe", L"C:\\M\\init.exe", L"Other", L"2.4.33", 12, L"C:\\M\\mvt.exe: Other"},
        {L"mvt.exe", L"C:\\M\\init.exe", L"Morvantide", L"2.4.32", 12,
         L"C:\\M\\mvt.exe = v2.4.32\r\nC:\\M\\init.exe = v2.4.33"},
    };
    // The names and the product compare without regard to case, as the first case shows; the own
    // path must end in init.exe, and a version other than the expected one lists both versions,
    // split by CRLF.
    for (const auto& c : cases) {
        // Result 0 means every check passed and 12 means a failed identity; the detail names the
        // file and the value found.
        const Check r = CheckMainProgramIdentity(mvt, c.original, c.ownPath, c.product, c.version, L"2.4.33");
        EXPECT_EQ(r.result, c.result) << c.original << " " << c.product << " " << c.version;
        // Success always goes with an empty detail.
        EXPECT_EQ(r.detail, c.detail);
    }
    // The two lengths sit on either side of the minimum, so the test pins it exactly.
    const std::wstring enough(kAgreementMinLength, L'x'), shorter(kAgreementMinLength - 1, L'x');
    EXPECT_EQ(CheckAgreementTexts(mvt, enough, enough, enough).result, 0);
    // Each round makes one of the three texts too short, the third one empty, and each round gives
    // 13 with the main program's path as detail.
    for (int i = 0; i < 3; ++i) {
        const Check r = CheckAgreementTexts(mvt, i == 0 ? shorter : enough, i == 1 ? shorter : enough,
                                            i == 2 ? L"" : enough);
        EXPECT_EQ(r.result, 13) << i;
        EXPECT_EQ(r.detail, mvt);
    }
}

TEST(InitRules, FirstPassphraseRules) {
    const struct {
        const wchar_t* entry;
        const wchar_t* confirm;
        int problem;
    } cases[] = {
        {L"secret", L"secret", 0},
        {L"\u00E4\u00F6\u00FC\u00DF\u00FF!", L"\u00E4\u00F6\u00FC\u00DF\u00FF!", 0},  // Latin-1 is fine
        {L"", L"", 30},
        {L"secret\u0100", L"secret\u0100", 30},  // beyond Latin-1: mvt would refuse it
        {L"secret", L"secreT", 39},
        {L"short", L"short", 40},
        {L"0123456789", L"0123456789", 41},
    };
    // With a minimum of 6 and a maximum of 9: an empty entry or one beyond Latin-1 gives 30, a
    // confirmation that differs only in case gives 39, the 5-character short gives 40 and the
    // 10-digit entry gives 41, while 6 characters pass.
    for (const auto& c : cases) EXPECT_EQ(FirstPassphraseProblem(c.entry, c.confirm, 6, 9), c.problem) << c.entry;
}

TEST(InitRules, ProgressOfThePad) {
    // 170000 of 500000 is 34 percent, and a count beyond the total is held at 100.
    EXPECT_EQ(ProgressPercent(170000, 500000), 34);
    EXPECT_EQ(ProgressPercent(7000000, 500000), 100);
    // The expected 164659 is 3293184 / 20 with the fraction dropped.
    EXPECT_EQ(PadChunkSize(3293184), 164659u);
}

TEST(InitTexts, BuiltInAndResourceLanguagesAreComplete) {
    C_LANGUAGE t(kInitLastTextId, InitProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    // Languages 0 and 1 come built in; every text id from 1 up to but not including
    // kInitLastTextId must have a text, except id 42, which must stay empty.
    const auto empty = [](int id) { return id == 42; };
    for (int id = 1; id < kInitLastTextId; ++id) {
        EXPECT_EQ(t.GetLanguageText(0, id).empty(), empty(id)) << id;
        EXPECT_EQ(t.GetLanguageText(1, id).empty(), empty(id)) << id;
    }
    EXPECT_EQ(t.GetLanguageText(1, itxt::kTooShort), L"The passphrase must be at least ## characters long!");
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        // Indices 0 and 1 are the built-in languages and are never read; 2 to 5 map to their text
        // files under MVT_LANG_DIR.
        static const char* const kFiles[] = {"", "", "init_hu.txt", "init_tr.txt", "init_fr.txt", "init_ko.txt"};
        // A missing file gives no bytes, and its language then fails the completeness checks
        // below.
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The resource files are decoded as code page 1252.
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    // Each loaded language must have the same text ids filled as the built-in ones.
    for (int language = 2; language <= 5; ++language) {
        for (int id = 1; id < kInitLastTextId; ++id)
            EXPECT_EQ(t.GetLanguageText(language, id).empty(), empty(id)) << language << " " << id;
    }
    // FillMissingTexts runs before the mismatch check, and each mismatch still found fails the
    // test on a line of its own.
    t.FillMissingTexts();
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    const wchar_t* const kCodes[] = {L"de", L"en", L"hu", L"tr", L"fr", L"kr"};
    // Text id 1 of each language holds its short code, in load order.
    for (int language = 0; language <= 5; ++language) EXPECT_EQ(t.GetLanguageText(language, 1), kCodes[language]);
}

// What the user is told of a step that did not end well, in English: a
// check that turned Accept away says its text first; a step that failed
// names what failed, its text, and the file error as the system's reason,
// or bare for a step that did not complete; nothing of an error it lacks.
TEST(InitState, WhatAFailureTellsComesFromItsOutcome) {
    InitState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    // Language 1 is the English one that the expected texts are written in.
    s.texts.SetCurrentLanguage(1);
    const std::wstring pad = L"C:\\Mvt\\PAD";
    const struct {
        const char* name;
        platform::Outcome ended;
        FileError error;
        std::wstring told;
    } kCases[] = {
        {"a refusal", platform::Outcome::Refused(itxt::kNoChecksum, pad), {}, L"Can't generate checksum.\r\n\r\n" + pad},
        {"a check's worker", platform::Outcome::WorkerFailed(platform::SystemError(8), itxt::kNoBackup), {},
         L"Can't backup file.\r\n\r\n"},
        {"a file not saved", platform::Outcome::Failed(itxt::kCantSave, platform::SystemError(5), pad), FileError(70),
         pad + L"\r\rCan't save file.\r\r\rSystem error: Permission denied"},
        {"a save that could not complete", platform::Outcome::Failed(itxt::kCantSave, {}, pad), kErrIllegalCall,
         pad + L"\r\rCan't save file.\r\r\rSystem error: Illegal function call"},
        {"a faulty file", platform::Outcome::Failed(itxt::kCantLoad, {}, pad), {}, pad + L"\r\rCan't load file."},
        {"a command", platform::Outcome::Failed(0, platform::SystemError(32), L"del \"x\""), FileError(70),
         L"del \"x\"\r\r\rSystem error: Permission denied"},
        {"a step that did not complete", platform::Outcome::Failed(0, {}, L"Check new passphrase"), kErrIllegalCall,
         L"Check new passphrase\r\rIllegal function call"},
        {"what was under way", platform::Outcome::Failed(0, platform::SystemError(8), L"Create PAD, 4 Bytes"), {},
         L"Create PAD, 4 Bytes"},
    };
    // A refusal splits its text and path with two CRLFs, while a failure joins path, text and
    // reason with lone carriage returns: two after the path and three before the reason.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The reason's words come from the FileError argument, not the system code: codes 5 and 32
        // both read as Permission denied through FileError 70, a system code without a FileError
        // adds nothing, and a failure with no text id and no system code shows its file error
        // bare, without System error.
        EXPECT_EQ(s.Told(c.ended, c.error), c.told);
    }
}

// The passphrase file's codes become what init's checks read: missing,
// whole for another PAD, or faulty (a file that could not be read is the
// Windows tests' own, held by another program); a whole one of the PAD loads.
TEST(InitEngine, APhraseFileLoadSaysWhyItDidNotLoad) {
    testutil::TempDir dir(L"mvt_init_engine_");
    const std::wstring phr = dir / L"mvt.phr";
    C_MVT_PHRFILE phrase;
    phrase.SetPhraseFileName(phr);
    phrfile::Check pad{}, otherPad{};
    pad.fill(0x11);
    otherPad.fill(0x22);

    // With no file yet, the load fails on the passphrase file's own path with the fault Missing.
    init::LoadResult r = LoadPhraseFile(phrase, pad.data());
    EXPECT_EQ(r.Ended().Is(), platform::Ending::Failed);
    EXPECT_EQ(r.Ended().Path(), phr);
    EXPECT_EQ(r.Value().fault, LoadFault::Missing);

    std::uint8_t* check = phrase.GetPhraseCheckBuffer();
    // The first 8 bytes of the check buffer get a fixed value before the file is written.
    std::fill(check, check + 8, std::uint8_t{0x33});
    ASSERT_TRUE(CreatePhraseFile(phrase, otherPad.data()).Ok());
    // A whole file made for otherPad reads as OtherPad against pad and loads against otherPad.
    EXPECT_EQ(LoadPhraseFile(phrase, pad.data()).Value().fault, LoadFault::OtherPad);
    EXPECT_TRUE(LoadPhraseFile(phrase, otherPad.data()).Ok());

    // 84 bytes of 0x41 are read without error but are no valid record, so the fault is Faulty with
    // an empty FileError.
    ASSERT_TRUE(testutil::WriteBytes(phr, testutil::Bytes(84, 0x41)));
    r = LoadPhraseFile(phrase, otherPad.data());
    EXPECT_EQ(r.Value().fault, LoadFault::Faulty);
    EXPECT_EQ(r.Value().error, FileError());
}

// The first passphrase taken from its entry: no character of it stays in
// the entry's buffer, also not in a short one's small buffer inside the
// string, and the scrambled copy comes back whole.
TEST(InitState, TakingTheFirstPassphraseLeavesNothingInTheEntry) {
    // The substring is as long as an empty string's capacity, so the short phrase fits in the
    // string's own inline buffer and never allocates.
    const std::wstring shortOne = std::wstring(L"Kx9#qZwYv").substr(0, std::wstring().capacity());
    for (const std::wstring& phrase : {shortOne, std::wstring(L"a much longer first passphrase")}) {
        SCOPED_TRACE(phrase.size());
        InitState s;
        std::wstring entry = phrase;
        // The buffer and its capacity are kept so that the same memory can be inspected after the
        // entry is taken.
        const wchar_t* buffer = entry.data();
        const std::size_t capacity = entry.capacity();
        s.TakePassphrase(entry);
        // TakePassphrase must wipe the entry in place; a new buffer would leave the old one
        // unchecked.
        ASSERT_EQ(entry.data(), buffer);
        const std::wstring left(buffer, capacity);
        // Every two-character run of the phrase is searched for across the old buffer's full
        // capacity, so no trace may remain even past the string's end.
        for (std::size_t i = 0; i + 2 <= phrase.size(); ++i)
            EXPECT_EQ(left.find(phrase.substr(i, 2)), std::wstring::npos) << i;
        EXPECT_TRUE(s.passphraseEntered);
        // The stored copy stays scrambled until UNSCRAMBLE runs.
        EXPECT_NE(s.passphrase, phrase);
        s.encMem.UNSCRAMBLE();
        EXPECT_EQ(s.passphrase, phrase);
    }
}

TEST(EncMem, ScrambleRestoresTheBlockExactly) {
    // Sizes from 1 to 1000 bytes, filled with a pattern that is not constant.
    for (std::size_t n : {1u, 7u, 64u, 1000u}) {
        std::vector<std::uint8_t> block(n);
        for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<std::uint8_t>(i * 13 + 1);
        const auto plain = block;
        C_ENC_MEM m;
        // SCRAMBLE returns the byte count, the element count times the element size.
        EXPECT_EQ(m.SCRAMBLE(block.data(), n, 1), n);
        // A visible change is only required from 7 bytes on.
        if (n >= 7) {
            EXPECT_NE(block, plain);
        }
        EXPECT_TRUE(m.IsScrambled());
        // UNSCRAMBLE returns the number of bytes restored, the same count.
        EXPECT_EQ(m.UNSCRAMBLE(), n);
        EXPECT_EQ(block, plain);
    }
    std::wstring text = L"passphrase";
    const std::wstring plain = text;
    C_ENC_MEM m;
    // With wchar_t elements the count is given in characters and the result comes back in bytes.
    EXPECT_EQ(m.SCRAMBLE(text.data(), text.size(), sizeof(wchar_t)), text.size() * sizeof(wchar_t));
    EXPECT_NE(text, plain);
    m.UNSCRAMBLE();
    EXPECT_EQ(text, plain);
}

TEST(EncMem, NothingToDoChangesNothing) {
    C_ENC_MEM m;
    // With nothing scrambled yet, UNSCRAMBLE restores 0 bytes.
    EXPECT_EQ(m.UNSCRAMBLE(), 0u);
    std::uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(m.SCRAMBLE(b, 0, 1), 0u);
    // A zero count or a zero element size scrambles nothing and returns 0.
    EXPECT_EQ(m.SCRAMBLE(b, 4, 0), 0u);
    // Their sum, still 1+2+3+4 = 10, shows that neither call touched the bytes.
    EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 10);
    m.SCRAMBLE(b, 4, 1);
    // Clear forgets the scrambled block, so IsScrambled turns false and UNSCRAMBLE has nothing
    // left to restore.
    m.Clear();
    EXPECT_FALSE(m.IsScrambled());
    EXPECT_EQ(m.UNSCRAMBLE(), 0u);  // forgotten: nothing restored twice
}

}  // namespace
