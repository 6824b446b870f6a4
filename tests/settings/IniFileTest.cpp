/*
 * Tests C_MVT_INIFILE, which writes a settings object and an optional favourites list into a
 * UTF-16 little-endian file with a byte-order mark and reads them back. Reads and writes return
 * outcomes that carry an ending, a system error and the path, and reads also tell whether a file
 * was found. The tests pin the written layout byte for byte, along with the reader's rules for
 * setting lines, numbers, favourites, encodings and the unwiped-drives line. They also check that
 * failures before reading, or while writing, leave the objects and the old file as they were.
 * Random bytes and a USB drive that changes letters are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "IniTestUtil.h"
#include "settings/IniFile.h"

using namespace initest;

namespace {

// Looks up a key text, equals sign included, in the key table. An unknown key fails the test and
// returns Count.
IniSetting SettingOf(const std::wstring& key) {
    for (const auto& k : ini::kIniKeys) {
        if (key == k.key) return k.setting;
    }
    ADD_FAILURE() << "no key " << testing::PrintToString(key);
    return IniSetting::Count;
}

// A settings object, a favourites list and the file, bound as every program binds them.
struct IniFixture {
    // dir is declared before file, so it is destroyed after file, whose path lies inside it.
    TempDir dir;
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    C_MVT_INIFILE file;
    explicit IniFixture(bool bindFavorites = true) {
        file.SetSettingsObject(&data);
        if (bindFavorites) file.SetFavoritesObject(&fav);
        // The path sits in the temporary folder and encoding detection is on. The constants are
        // fixed afterwards, because reads and writes are refused until they are.
        file.InitIniFile(dir / L"mvt.ini", 1);
        SetUpAsMainProgram(data);
    }
    bool ReadText(const std::wstring& text) {
        EXPECT_TRUE(WriteBytes(file.IniPath(), Utf16(text)));
        // Writes the text as UTF-16 with its mark over the bound path, then reports through
        // WasRead whether the file was actually read rather than found missing.
        return C_MVT_INIFILE::WasRead(file.ReadIniFile());
    }
    std::vector<std::uint8_t> FileBytes() {
        std::vector<std::uint8_t> bytes;
        std::uint32_t err = 0;
        EXPECT_TRUE(platform::ReadWholeFile(file.IniPath(), bytes, err));
        return bytes;
    }
};

// U+1F600 as this platform's wide strings hold it.
std::wstring Emoji() {
    // Windows wide strings hold U+1F600 as a surrogate pair, and where wchar_t is 32 bits it is
    // one unit.
    if constexpr (sizeof(wchar_t) == 2) return L"\xD83D\xDE00";
    return std::wstring(1, static_cast<wchar_t>(0x1F600));
}

// Every numeric setting must equal its own Default, the label its default of the product name, and
// the unwiped-drives line must be empty.
void ExpectDefaults(const C_MVT_INI_DATA& d) {
    for (int i = 0; i < kIniSettingCount; ++i) {
        const auto s = static_cast<IniSetting>(i);
        EXPECT_EQ(d.Get(s), d.Default(s)) << "setting " << i;
    }
    EXPECT_EQ(d.I_LINKLABEL(), d.P_PRODUCTNAME());
    EXPECT_EQ(d.I_UNWIPEDDRIVES(), L"");
}

}  // namespace

// Every setting at its bounds and just outside them: the setter, a file line
// and a write followed by a read all give the same stored value.
TEST(IniFile, EverySettingAtItsBoundsAndJustOutside) {
    // Worked rules: SaveDelAfterEncryptRound keeps 0, 3 and 7 and turns 2, 8 and -1 into 1; the HD
    // and menu rounds turn 0 into 1. ProgramTimer sends negatives to 0, raises 1 to 9 up to 10 and
    // caps at 86400. Language keeps -1 and up but sends anything lower to -1. PADinfo turns any
    // non-zero value into 1.
    const struct {
        const wchar_t* key;
        std::int32_t value, stored;
    } cases[] = {
        {L"EncryptKeyLen=", 8, 8}, {L"EncryptKeyLen=", 7, 8}, {L"EncryptKeyLen=", 16, 8},
        {L"SaveDelAfterEncrypt=", 0, 0}, {L"SaveDelAfterEncrypt=", -1, 1}, {L"SaveDelAfterEncrypt=", 2, 1},
        {L"SaveDelAfterEncryptRound=", 0, 0}, {L"SaveDelAfterEncryptRound=", 3, 3},
        {L"SaveDelAfterEncryptRound=", 7, 7}, {L"SaveDelAfterEncryptRound=", 2, 1},
        {L"SaveDelAfterEncryptRound=", 8, 1}, {L"SaveDelAfterEncryptRound=", -1, 1},
        {L"SaveDelAfterDecrypt=", 0, 0}, {L"SaveDelAfterDecrypt=", 2, 1},
        {L"SaveDelAfterDecryptRound=", 0, 0}, {L"SaveDelAfterDecryptRound=", 7, 7},
        {L"SaveDelAfterDecryptRound=", 6, 1}, {L"SaveDelAfterDecryptRound=", 8, 1},
        {L"SaveDelAfterEncryptHD=", 0, 0}, {L"SaveDelAfterEncryptHD=", 2, 1},
        {L"SaveDelAfterEncryptHDRound=", 0, 1}, {L"SaveDelAfterEncryptHDRound=", 3, 3},
        {L"SaveDelAfterEncryptHDRound=", 7, 7}, {L"SaveDelAfterEncryptHDRound=", 8, 1},
        {L"SaveDelMenuRound=", 0, 1}, {L"SaveDelMenuRound=", 7, 7}, {L"SaveDelMenuRound=", 4, 1},
        {L"ViewSplash=", 0, 0}, {L"ViewSplash=", 2, 1}, {L"ViewSplash=", -1, 1},
        {L"StartWinMode=", 0, 0}, {L"StartWinMode=", 2, 1},
        {L"MainWithoutButtons=", 1, 1}, {L"MainWithoutButtons=", 2, 0},
        {L"SendToLink=", 1, 1}, {L"SendToLink=", 2, 0},
        {L"SendToLinkDelete=", 1, 1}, {L"SendToLinkDelete=", -1, 0},
        {L"DesktopLink=", 1, 1}, {L"DesktopLink=", 2, 0},
        {L"DesktopLinkDelete=", 1, 1}, {L"DesktopLinkDelete=", 2, 0},
        {L"ViewMsgReady=", 1, 1}, {L"ViewMsgReady=", 2, 0},
        {L"ViewStatusMB=", 0, 0}, {L"ViewStatusMB=", 20, 20}, {L"ViewStatusMB=", 21, 0}, {L"ViewStatusMB=", -1, 0},
        {L"WinTopMost=", 1, 1}, {L"WinTopMost=", 2, 0},
        {L"PhraseMinLen=", 6, 6}, {L"PhraseMinLen=", 64, 64}, {L"PhraseMinLen=", 5, 6}, {L"PhraseMinLen=", 65, 6},
        {L"FavWinWidth=", 284, 284}, {L"FavWinWidth=", 1024, 1024},
        {L"FavWinWidth=", 283, 284}, {L"FavWinWidth=", 1025, 284},
        {L"FavWinHeight=", 120, 120}, {L"FavWinHeight=", 768, 768},
        {L"FavWinHeight=", 119, 120}, {L"FavWinHeight=", 769, 120},
        {L"ProgramTimer=", -5, 0}, {L"ProgramTimer=", 0, 0}, {L"ProgramTimer=", 1, 10}, {L"ProgramTimer=", 9, 10},
        {L"ProgramTimer=", 10, 10}, {L"ProgramTimer=", 3600, 3600}, {L"ProgramTimer=", 86400, 86400},
        {L"ProgramTimer=", 86401, 86400}, {L"ProgramTimer=", INT_MAX, 86400},
        {L"ProcessCancel=", 0, 0}, {L"ProcessCancel=", 2, 1},
        {L"EnableProcessCancel=", 0, 0}, {L"EnableProcessCancel=", 2, 1},
        {L"ChecksumPad=", 1, 1}, {L"ChecksumPad=", 2, 0},
        {L"PADinfo=", 0, 0}, {L"PADinfo=", 1, 1}, {L"PADinfo=", 2, 1}, {L"PADinfo=", -1, 1},
        {L"FileTimeStamp=", 1, 1}, {L"FileTimeStamp=", 2, 0},
        {L"StarterMode=", 0, 0}, {L"StarterMode=", 2, 2}, {L"StarterMode=", 3, 0}, {L"StarterMode=", -1, 0},
        {L"ADFS=", 1, 1}, {L"ADFS=", 2, 0},
        {L"MSG_EXCLUDED_SYSTEM_FILES=", 0, 0}, {L"MSG_EXCLUDED_SYSTEM_FILES=", 2, 1},
        {L"Language=", -1, -1}, {L"Language=", 0, 0}, {L"Language=", 9, 9}, {L"Language=", INT_MAX, INT_MAX},
        {L"Language=", -7, -1}, {L"Language=", INT_MIN, -1},
    };
    IniFixture f;
    for (const auto& c : cases) {
        const std::wstring line = c.key + std::to_wstring(c.value);
        SCOPED_TRACE(testing::PrintToString(line));
        const IniSetting s = SettingOf(c.key);

        // A fresh object tests the setter alone, with no file involved.
        C_MVT_INI_DATA direct;
        SetUpAsMainProgram(direct);
        direct.Set(s, c.value);
        EXPECT_EQ(direct.Get(s), c.stored);

        // The file names only this key, so only this setting has to be checked after the read.
        ASSERT_TRUE(f.ReadText(L"[Morvantide]\r\n" + line + L"\r\n"));
        EXPECT_EQ(f.data.Get(s), c.stored);
        ASSERT_TRUE(f.file.WriteIniFile().Ok());
        // Resetting to the defaults before reading back shows that the value comes from the
        // written file and was not left in memory.
        f.data.SetDefaults();
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
        EXPECT_EQ(f.data.Get(s), c.stored);
    }
}

// The file as written, frozen: every program of the suite reads this layout.
TEST(IniFile, WritesTheFixedLayout) {
    IniFixture f;
    f.file.SetIniDefaults();
    f.fav.ADDFAVORIT(L"**\\Documents\\letters");
    // The empty favourite must not reach the file.
    f.fav.ADDFAVORIT(L"");
    f.fav.ADDFAVORIT(L"C:\\Data");
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    // Keys follow a fixed order, each ending in CRLF, and UnwipedDrives is absent because it is
    // empty. A blank line comes before [Favorites], whose entries are written bare.
    const std::wstring want =
        L"[Morvantide]\r\nEncryptKeyLen=8\r\nSaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=1\r\n"
        L"SaveDelAfterDecrypt=1\r\nSaveDelAfterDecryptRound=0\r\nSaveDelAfterEncryptHD=1\r\n"
        L"SaveDelAfterEncryptHDRound=1\r\nSaveDelMenuRound=1\r\nViewSplash=1\r\nStartWinMode=1\r\n"
        L"MainWithoutButtons=0\r\nSendToLink=0\r\nSendToLinkDelete=0\r\nDesktopLink=0\r\nDesktopLinkDelete=0\r\n"
        L"LinkLabel=Morvantide\r\nViewMsgReady=0\r\nViewStatusMB=0\r\nWinTopMost=0\r\nPhraseMinLen=6\r\n"
        L"FavWinWidth=284\r\nFavWinHeight=120\r\nProgramTimer=0\r\nProcessCancel=1\r\nEnableProcessCancel=1\r\n"
        L"ChecksumPad=0\r\nPADinfo=0\r\nFileTimeStamp=0\r\nStarterMode=0\r\nADFS=0\r\n"
        L"MSG_EXCLUDED_SYSTEM_FILES=0\r\nLanguage=-1\r\n\r\n[Favorites]\r\n**\\Documents\\letters\r\nC:\\Data\r\n";
    EXPECT_EQ(f.FileBytes(), Utf16(want));

    // Without favourites bound the file ends after the keys; with an empty
    // list it still carries the section.
    IniFixture noFav(false);
    noFav.file.SetIniDefaults();
    ASSERT_TRUE(noFav.file.WriteIniFile().Ok());
    // The cut keeps the CRLF of the last key, so the blank line belongs to the favourites section
    // and goes with it.
    EXPECT_EQ(noFav.FileBytes(), Utf16(want.substr(0, want.find(L"\r\n\r\n") + 2)));
    f.fav.FAVINIT();
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    // An empty list still writes the header, so the file ends just before where the first
    // favourite would stand.
    EXPECT_EQ(f.FileBytes(), Utf16(want.substr(0, want.find(L"**"))));
}

TEST(IniFile, DefaultsAndTextRoundTrip) {
    IniFixture f;
    f.file.SetIniDefaults();
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    // Language changes after the write, so the read must bring back -1 from the file.
    f.data.I_LANGUAGE(3);
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    // IsLoaded turns to 1 once a read has succeeded.
    EXPECT_EQ(f.file.IsLoaded(), 1);
    ExpectDefaults(f.data);

    // Characters outside the basic plane and outside Latin-1 survive.
    const std::wstring label = L"Mvt \x00E9\x4E2D " + Emoji();
    // The path mixes CJK characters with a surrogate pair.
    const std::wstring path = L"C:\\\x65E5\x672C\\" + Emoji() + L" file";
    f.data.I_LINKLABEL(label);
    f.fav.ADDFAVORIT(path);
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    f.data.SetDefaults();
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(f.data.I_LINKLABEL(), label);
    EXPECT_EQ(FavList(f.fav), std::vector<std::wstring>{path});
}

TEST(IniFile, ReadsNumbersAsTheirLeadingDecimalRoundedHalfToEven) {
    const struct {
        const wchar_t* text;
        std::int32_t want;
    } cases[] = {
        {L"12", 12}, {L"00012", 12}, {L"12abc", 12}, {L"1 2", 1}, {L"1,5", 1}, {L"abc", 0}, {L"0x10", 0},
        {L"-3", -3}, {L"+7", 7}, {L"-", 0}, {L".", 0}, {L"-0", 0}, {L"0.000", 0},
        {L"2.5", 2}, {L"3.5", 4}, {L"2.6", 3}, {L"2.4999", 2}, {L"0.5", 0}, {L"1.5", 2}, {L"-2.5", -2},
        {L"-3.5", -4}, {L"-0.4", 0}, {L".5", 0}, {L".6", 1}, {L"5.", 5}, {L"2.50000000000000000001", 3},
        {L"1e3", 1000}, {L"1E+2", 100}, {L"25e-1", 2}, {L"35e-1", 4}, {L"1e", 1}, {L"1e+", 1}, {L"1ex", 1},
        {L"2147483647", INT_MAX}, {L"2147483647.4", INT_MAX}, {L"2147483648", INT_MAX},
        {L"99999999999999999999", INT_MAX}, {L"-2147483648", INT_MIN}, {L"-2147483649", INT_MIN},
        {L"-2147483648.5", INT_MIN}, {L"1e99999999999999", INT_MAX}, {L"-1e400", INT_MIN},
        {L"1e-99999999999999", 0}, {L"0.0000000000000000000000000000000000000000000000001e49", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ini::ReadIniNumber(c.text), c.want);
    }
}

// Lines of a file and the value of one setting that they leave.
TEST(IniFile, ReaderRulesForSettingLines) {
    const std::wstring longValue(300, L'x');
    // The line is trimmed, but the key must match exactly, with no blank before the equals sign
    // and the same letter case. An empty or blank value keeps the default, and a non-number reads
    // 0 before the setter's range check. Any header starting with [Favorites], in any letter case,
    // ends the settings. The value is cut to 255 characters, so 254 zeros followed by "12" reads
    // as 254 zeros and "1", which is 1.
    const struct {
        const char* what;
        std::wstring text;
        const wchar_t* key;
        std::int32_t want;
    } cases[] = {
        {"plain", L"[Morvantide]\r\nViewSplash=0\r\n", L"ViewSplash=", 0},
        {"blanks around the line", L"   ViewSplash=0   \r\n", L"ViewSplash=", 0},
        {"blanks around the value", L"ViewSplash=   0\r\n", L"ViewSplash=", 0},
        {"blank before the equals sign", L"ViewSplash =0\r\n", L"ViewSplash=", 1},
        {"other letter case", L"viewsplash=0\r\n", L"ViewSplash=", 1},
        {"empty value keeps the default", L"ViewSplash=\r\n", L"ViewSplash=", 1},
        {"blank value keeps the default", L"ViewSplash=   \r\n", L"ViewSplash=", 1},
        {"not a number reads 0", L"ViewSplash=abc\r\n", L"ViewSplash=", 0},
        {"rounded to a valid value", L"SaveDelAfterEncryptRound=2.6\r\n", L"SaveDelAfterEncryptRound=", 3},
        {"rounded to an invalid value", L"SaveDelAfterEncryptRound=2.5\r\n", L"SaveDelAfterEncryptRound=", 1},
        {"saturated", L"ProgramTimer=1e20\r\n", L"ProgramTimer=", 86400},
        {"saturated below", L"Language=-99999999999\r\n", L"Language=", -1},
        {"comment", L";ViewSplash=0\r\n", L"ViewSplash=", 1},
        {"comment after blanks", L"   ;ViewSplash=0\r\n", L"ViewSplash=", 1},
        {"later line wins", L"Language=3\r\nLanguage=5\r\n", L"Language=", 5},
        {"later empty line is skipped", L"Language=3\r\nLanguage=\r\n", L"Language=", 3},
        {"unknown keys and other sections", L"[Other]\r\nFoo=1\r\nLanguage=4\r\n[More]\r\n", L"Language=", 4},
        {"no section line", L"Language=4", L"Language=", 4},
        {"value holding an equals sign", L"Language==3\r\n", L"Language=", 0},
        {"missing PADinfo", L"[Morvantide]\r\n", L"PADinfo=", 0},
        {"broken PADinfo", L"PADinfo=x5\r\n", L"PADinfo=", 0},
        {"invalid PADinfo", L"PADinfo=5\r\n", L"PADinfo=", 1},
        {"key after the favourites", L"[Favorites]\r\nLanguage=2\r\n", L"Language=", -1},
        {"header with more text", L"[Favorites] mine\r\nLanguage=2\r\n", L"Language=", -1},
        {"header in capitals", L"Language=1\r\n[FAVORITES]\r\nLanguage=2\r\n", L"Language=", 1},
        {"CR only", L"[Morvantide]\rViewSplash=0\rLanguage=4\r", L"Language=", 4},
        {"LF only", L"[Morvantide]\nViewSplash=0\nLanguage=4\n", L"Language=", 4},
        {"mixed line ends", L"ViewSplash=0\n\r\rLanguage=4\r\n", L"Language=", 4},
        {"byte-order mark inside", L"[Morvantide]\r\n  \xFEFF  Language=4\r\n", L"Language=", 4},
        {"long value cut to 255", L"Language=" + std::wstring(254, L'0') + L"12", L"Language=", 1},
        {"passphrase minimum out of range", L"PhraseMinLen=100\r\n", L"PhraseMinLen=", 6},
    };
    IniFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Language is set to 77 before each read, so a result of -1 shows that the read first
        // resets every setting to its default.
        f.data.I_LANGUAGE(77);
        ASSERT_TRUE(f.ReadText(c.text));
        EXPECT_EQ(f.data.Get(SettingOf(c.key)), c.want);
    }
    // A label read from the file goes through the setter, so it is trimmed and its colon and
    // question mark are replaced.
    ASSERT_TRUE(f.ReadText(L"LinkLabel=   A: long label?   \r\n"));
    EXPECT_EQ(f.data.I_LINKLABEL(), L"A_ long label_");
    // The 300-character value is cut to 255 by the reader and then to 64 by the label limit.
    ASSERT_TRUE(f.ReadText(L"LinkLabel=" + longValue));
    EXPECT_EQ(f.data.I_LINKLABEL(), longValue.substr(0, 64));
}

TEST(IniFile, ReaderRulesForFavorites) {
    IniFixture f;
    f.fav.ADDFAVORIT(L"C:\\From before");
    // Worked rules: text up to an equals sign is dropped ("C:\a=b" gives "b"), and surrounding
    // quotes and blanks are stripped. A bare drive gains its backslash while other trailing
    // backslashes go, and lines with a quote inside are refused. Duplicates are dropped only on an
    // exact match, so C:\DUP stays. Comments and entries left empty are skipped, and a second
    // header becomes a favourite.
    ASSERT_TRUE(f.ReadText(L"[Morvantide]\r\nLanguage=1\r\n[Favorites]\r\n"
                         L"Fav1=\"C:\\My Files\\\"\r\n"
                         L"D:\r\n"
                         L"  \"E:\\\" \r\n"
                         L"C:\\a=b\r\n"
                         L"Language=2\r\n"
                         L"\"C:\\x\" /S \"C:\\y\"\r\n"    // refused: a quote inside
                         L"C:\\with\"quote\r\n"           // refused
                         L"**\\Documents\\letters\\\\\r\n"
                         L"Fav2=\"C:\\Trail  \\\r\n"
                         L"C:\\dup\r\n  C:\\dup  \r\nC:\\DUP\r\n"
                         L";C:\\commented\r\n"
                         L"\\\\\r\n\"\"\r\n=\r\n"
                         L"[Favorites]\r\n"));
    // The second Language line comes after the header, so it is read as the favourite "2".
    EXPECT_EQ(f.data.I_LANGUAGE(), 1);
    const std::vector<std::wstring> want = {L"C:\\My Files", L"D:\\", L"E:\\", L"b", L"2",
                                            L"**\\Documents\\letters", L"C:\\Trail", L"C:\\dup", L"C:\\DUP", L"[Favorites]"};
    // The read replaces the favourite added before it.
    EXPECT_EQ(FavList(f.fav), want);

    // Paths that the reader would cut come back whole from a written file.
    const std::vector<std::wstring> awkward = {L"C:\\my=folder", L";odd", L"\xFEFF" L"mark", L"=", L"b"};
    f.fav.FAVINIT();
    for (const auto& p : awkward) f.fav.ADDFAVORIT(p);
    // These would be cut or skipped by the rules above if written bare, and the round trip checks
    // that each comes back exactly as added.
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(FavList(f.fav), awkward);

    // A file without a favourites section empties the list, and the upper bound goes back to -1.
    ASSERT_TRUE(f.ReadText(L"[Morvantide]\r\nLanguage=1\r\n"));
    EXPECT_EQ(f.fav.P_FAVCOUNT(), 0);
    EXPECT_EQ(f.fav.P_FAVUBOUND(), -1);
}

// The file's encoding as the first bytes tell it.
TEST(IniFile, DecidesTheEncodingFromTheBytes) {
    const std::string ansi = "[Morvantide]\r\nViewSplash=0\r\nLinkLabel=Caf\xE9\r\n";
    // With detection on, UTF-16 without a mark and ANSI bytes are both recognised. With it off,
    // the bytes are always taken as UTF-16, so the ANSI text finds no key and the defaults stay. A
    // file holding only the mark, one byte, no bytes or an odd number of bytes yields no settings.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int32_t detect;
        std::int32_t viewSplash;
        std::wstring label;
    } cases[] = {
        {"UTF-16 with its mark", Utf16(L"ViewSplash=0\r\nLinkLabel=Caf\xE9\r\n"), 1, 0, L"Caf\xE9"},
        {"UTF-16 without a mark", Utf16(L"ViewSplash=0\r\nLinkLabel=Caf\xE9\r\n", false), 1, 0, L"Caf\xE9"},
        {"ANSI", AsBytes(ansi), 1, 0, L"Caf\xE9"},
        {"ANSI read as UTF-16 without detection", AsBytes(ansi), 0, 1, L"Morvantide"},
        {"UTF-16 without detection", Utf16(L"ViewSplash=0\r\n"), 0, 0, L"Morvantide"},
        {"two bytes that are no mark", AsBytes("A="), 1, 1, L"Morvantide"},
        {"the mark alone", {0xFF, 0xFE}, 1, 1, L"Morvantide"},
        {"one byte", {0x41}, 1, 1, L"Morvantide"},
        {"empty", {}, 1, 1, L"Morvantide"},
        {"empty without detection", {}, 0, 1, L"Morvantide"},
        {"odd length", {0xFF, 0xFE, 'V', 0, 'i', 0, 0x3D}, 1, 1, L"Morvantide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        C_MVT_INI_DATA data;
        C_MVT_INIFILE file;
        file.SetSettingsObject(&data);
        // The second argument of InitIniFile is the detection flag.
        file.InitIniFile(dir / L"mvt.ini", c.detect);
        SetUpAsMainProgram(data);
        ASSERT_TRUE(WriteBytes(file.IniPath(), c.bytes));
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(file.ReadIniFile()));
        EXPECT_EQ(data.I_VIEWSPLASH(), c.viewSplash);
        EXPECT_EQ(data.I_LINKLABEL(), c.label);
    }
}

// Failures before the text is read leave both objects as they were.
TEST(IniFile, FailuresBeforeReadingKeepThePreviousContents) {
    IniFixture f;
    auto dirty = [&] {
        f.data.I_LANGUAGE(5);
        f.fav.FAVINIT();
        f.fav.ADDFAVORIT(L"C:\\Keep");
    };
    auto expectUntouched = [&] {
        EXPECT_EQ(f.data.I_LANGUAGE(), 5);
        EXPECT_EQ(FavList(f.fav), std::vector<std::wstring>{L"C:\\Keep"});
    };

    using platform::Ending;
    using Found = C_MVT_INIFILE::Found;
    // A missing file is not a failure: the outcome is Ok with Found::Missing, and neither object
    // is touched.
    auto expectMissing = [&] {
        const auto read = f.file.ReadIniFile();
        EXPECT_TRUE(read.Ok());
        EXPECT_EQ(read.Value(), Found::Missing);
        expectUntouched();
    };
    dirty();
    expectMissing();

    std::uint32_t err = 0;
    // A folder standing at the file's path counts as missing, not as a failure.
    ASSERT_TRUE(platform::CreateDirectories(f.dir / L"folder.ini", err));
    f.file.SetIniPath(f.dir / L"folder.ini");
    expectMissing();

    f.file.SetIniPath(f.dir / L"big.ini");
    std::vector<std::uint8_t> big = Utf16(L"Language=1\r\n");
    // One byte over kMaxFileSize fails the read, while exactly kMaxFileSize, further below, is
    // read.
    big.resize(C_MVT_INIFILE::kMaxFileSize + 1, 0x20);
    ASSERT_TRUE(WriteBytes(f.file.IniPath(), big));
    {
        // Too large to be ours: a failure with no system error to tell.
        const auto read = f.file.ReadIniFile();
        EXPECT_EQ(read.Ended().Is(), Ending::Failed);
        EXPECT_EQ(read.Ended().System(), platform::SystemError{});
        EXPECT_EQ(read.Ended().Path(), f.file.IniPath());
    }
    expectUntouched();
    // No read has succeeded in this fixture yet, so IsLoaded is still 0.
    EXPECT_EQ(f.file.IsLoaded(), 0);
    big.resize(C_MVT_INIFILE::kMaxFileSize);
    ASSERT_TRUE(WriteBytes(f.file.IniPath(), big));
    EXPECT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(f.data.I_LANGUAGE(), 1);
    dirty();

    // An empty path refuses both the read and the write without touching anything.
    f.file.SetIniPath(L"");
    EXPECT_EQ(f.file.ReadIniFile().Ended().Is(), Ending::Refused);
    EXPECT_EQ(f.file.WriteIniFile().Is(), Ending::Refused);
    f.file.SetIniPath(f.dir / L"big.ini");
    expectUntouched();

    // Constants not fixed yet, or no settings object at all.
    C_MVT_INI_DATA fresh;
    C_MVT_INIFILE early;
    early.InitIniFile(f.dir / L"big.ini", 1);
    // Without a settings object, and then with one whose constants are not fixed, both calls are
    // refused. fresh keeps its zero Language, so not even the defaults were applied.
    EXPECT_EQ(early.ReadIniFile().Ended().Is(), Ending::Refused);
    EXPECT_EQ(early.WriteIniFile().Is(), Ending::Refused);
    early.SetSettingsObject(&fresh);
    EXPECT_EQ(early.ReadIniFile().Ended().Is(), Ending::Refused);
    EXPECT_EQ(early.WriteIniFile().Is(), Ending::Refused);
    EXPECT_EQ(fresh.I_LANGUAGE(), 0);
}

TEST(IniFile, PathAndDetectFlagAreFixedByTheFirstInit) {
    C_MVT_INIFILE file;
    EXPECT_EQ(file.IniPath(), L"");
    EXPECT_EQ(file.DetectEncoding(), 0);
    EXPECT_EQ(file.IsLoaded(), 0);
    // Any non-zero flag is stored as 1.
    file.InitIniFile(L"C:\\a\\mvt.ini", 7);
    EXPECT_EQ(file.DetectEncoding(), 1);
    // A second InitIniFile is ignored, and only SetIniPath changes the path afterwards.
    file.InitIniFile(L"C:\\b\\mvt.ini", 0);
    EXPECT_EQ(file.IniPath(), L"C:\\a\\mvt.ini");
    EXPECT_EQ(file.DetectEncoding(), 1);
    file.SetIniPath(L"C:\\c\\mvt.ini");
    EXPECT_EQ(file.IniPath(), L"C:\\c\\mvt.ini");
}

TEST(IniFile, WriteFailuresLeaveTheOldFileWhole) {
    IniFixture f;
    f.file.SetIniDefaults();
    f.data.I_VIEWSPLASH(0);
    f.fav.ADDFAVORIT(L"C:\\Old");
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    const std::vector<std::uint8_t> old = f.FileBytes();

    // The new file reached its temporary name, then the stick was pulled
    // before the rename.
    f.file.SetWriter([](const std::wstring& path, std::span<const std::uint8_t> data, std::uint32_t& err) {
        platform::File t;
        std::size_t written = 0;
        EXPECT_TRUE(t.Open(path + L".new.tmp", platform::Access::Write, platform::Disposition::CreateAlways,
                           platform::kShareNone, platform::kFlagNone, err));
        EXPECT_TRUE(t.Write(data.data(), data.size(), written, err));
        EXPECT_TRUE(t.Flush(err));
        err = platform::winerr::kDiskFull;
        return false;
    });
    f.data.I_VIEWSPLASH(1);
    f.fav.ADDFAVORIT(L"C:\\New");
    {
        const platform::Outcome written = f.file.WriteIniFile();
        EXPECT_EQ(written.Is(), platform::Ending::Failed);
        EXPECT_EQ(written.System(), platform::SystemError(platform::winerr::kDiskFull));
        EXPECT_EQ(written.Path(), f.file.IniPath());
    }
    EXPECT_EQ(f.FileBytes(), old);
    // Reading back overwrites the changes made in memory before the failed write with the old
    // values.
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(f.data.I_VIEWSPLASH(), 0);
    EXPECT_EQ(FavList(f.fav), std::vector<std::wstring>{L"C:\\Old"});

    // A failure that gives no number still reads as a failure.
    f.file.SetWriter([](const std::wstring&, std::span<const std::uint8_t>, std::uint32_t& err) {
        // A writer that fails with error 0 still gives an outcome whose system error is not the
        // empty one, so the failure cannot pass for success.
        err = 0;
        return false;
    });
    EXPECT_NE(f.file.WriteIniFile().System(), platform::SystemError{});
    EXPECT_EQ(f.FileBytes(), old);

    // The real writer into a folder that does not exist.
    f.file.SetWriter(nullptr);
    f.file.SetIniPath(f.dir / L"missing\\mvt.ini");
    const std::uint32_t r = f.file.WriteIniFile().System().code;
    // Either code is accepted, as the platform may report a missing folder with either.
    EXPECT_TRUE(r == platform::winerr::kPathNotFound || r == platform::winerr::kFileNotFound) << r;
    EXPECT_FALSE(platform::FileExists(f.file.IniPath()));
}

// Garbage never crashes the reader and leaves every setting at its default.
TEST(IniFile, RandomBytesReadAsDefaults) {
    // A fixed seed makes every run see the same 300 inputs.
    std::mt19937 rng(20240611);
    IniFixture f;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes(rng() % 3000);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        // Every third round begins with the UTF-16 mark, so decoding with the mark is exercised
        // too.
        if (round % 3 == 0 && bytes.size() >= 2) bytes[0] = 0xFF, bytes[1] = 0xFE;
        SCOPED_TRACE(round);
        // Language is set to a non-default value, so each round must show the reset done before
        // the text is applied.
        f.data.I_LANGUAGE(42);
        // Every fiftieth round goes through the real file, and the others call the decoder and the
        // applier directly.
        if (round % 50 == 0) {
            ASSERT_TRUE(WriteBytes(f.file.IniPath(), bytes));
            ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
        } else {
            ini::ApplyIniText(ini::DecodeIniBytes(bytes, true), f.data, &f.fav);
        }
        ExpectDefaults(f.data);
    }
}

// A favourite on the USB drive keeps its marker while the stick changes
// letters and the file changes form.
TEST(IniFile, UsbMarkerSurvivesLoadGroupAndSaveAcrossDriveLetters) {
    IniFixture f;
    f.file.SetIniDefaults();
    f.fav.ADDFAVORIT(L"**\\Docs\\report.doc");
    f.fav.ADDFAVORIT(L"**\\Letters");
    f.fav.ADDFAVORIT(L"**\\Gone.txt");
    f.fav.ADDFAVORIT(L"**");
    ASSERT_TRUE(f.file.WriteIniFile().Ok());

    // On E: only the encrypted form exists, so the favourite switches to it. On F: only the plain
    // form exists, so it switches back. On G: both exist and the stored plain form stays. Gone.txt
    // has no file and keeps its text, and the marker stays in every entry.
    const struct {
        const wchar_t* drive;
        std::vector<std::wstring> files;
        std::vector<std::wstring> want;
    } steps[] = {
        // Encrypted on E:, then the stick comes back as F: and is decrypted there.
        {L"E:", {L"E:\\Docs\\report.doc.mvt"},
         {L"**", L"**\\Letters", L"**\\Docs\\report.doc.mvt", L"**\\Gone.txt"}},
        {L"F:", {L"F:\\Docs\\report.doc"}, {L"**", L"**\\Letters", L"**\\Docs\\report.doc", L"**\\Gone.txt"}},
        {L"G:", {L"G:\\Docs\\report.doc", L"G:\\Docs\\report.doc.mvt"},
         {L"**", L"**\\Letters", L"**\\Docs\\report.doc", L"**\\Gone.txt"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(s.drive)));
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
        FakeFs fs;
        fs.roots = {L"C:\\", std::wstring(s.drive) + L"\\"};
        fs.folders = {std::wstring(s.drive) + L"\\Letters"};
        fs.files = s.files;
        // The drive passed here is where the marker points during this step.
        f.fav.FAVSORT_GROUPTYPE(s.drive, L".mvt", fs);
        ASSERT_TRUE(f.file.WriteIniFile().Ok());
        // Clearing the list before the read makes the checked list come only from the written
        // file.
        f.fav.FAVINIT();
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
        std::vector<std::wstring> got = FavList(f.fav);
        std::sort(got.begin(), got.end());
        std::vector<std::wstring> want = s.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// The drives whose deleted sources a broken-off run left readable: a drive
// letter with the serial number of its volume, or, as older versions wrote
// it, the letter alone; each entry once. The line follows the fixed keys
// only while it names a drive, and a file without it reads as none.
TEST(IniFile, UnwipedDrivesAreKeptAsDriveLettersWithTheirVolumesAfterTheFixedKeys) {
    // Worked rules: entries are trimmed, empty ones dropped, letters upper-cased and a trailing
    // backslash removed, so " T: ; ;u: " gives T:;U:. A serial must be two groups of four hex
    // digits joined by a hyphen directly after the colon. Anything else is dropped, such as a
    // path, a share, a missing hyphen, a non-hex digit or a blank.
    const struct {
        const wchar_t* value;
        const wchar_t* stored;
    } cases[] = {
        {L"T:", L"T:"},
        {L"t:;U:\\", L"T:;U:"},
        {L" T: ; ;u: ", L"T:;U:"},
        {L"T:;t:\\;T:", L"T:"},
        {L"T;TU:;1:;T:\\x;\\\\server\\share;:", L""},
        {L"C:\\Data;D:", L"D:"},
        {L"t:1a2b-3c4d", L"T:1A2B-3C4D"},
        // The same letter with another volume, and the letter alone, are other entries.
        {L"T:1A2B-3C4D;T:0000-0001;T:;t:1a2b-3c4d", L"T:1A2B-3C4D;T:0000-0001;T:"},
        {L"T:1A2B3C4D;T:1A2B-3C4;T:1A2B-3C4DE;T:\\1A2B-3C4D;T:1A2G-3C4D;T: 1A2B-3C4D", L""},
    };
    IniFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
        f.data.I_UNWIPEDDRIVES(c.value);
        EXPECT_EQ(f.data.I_UNWIPEDDRIVES(), c.stored);
        // Z: is set before the read, so a matching result shows that the read replaced it.
        f.data.I_UNWIPEDDRIVES(L"Z:");
        ASSERT_TRUE(f.ReadText(L"[Morvantide]\r\nLanguage=1\r\nUnwipedDrives=" + std::wstring(c.value) +
                             L"\r\n[Favorites]\r\nC:\\Data\r\n"));
        EXPECT_EQ(f.data.I_UNWIPEDDRIVES(), c.stored);
        EXPECT_EQ(f.data.I_LANGUAGE(), 1);
    }
    // After the favourites header it is a favourite, not a setting.
    ASSERT_TRUE(f.ReadText(L"[Favorites]\r\nUnwipedDrives=T:\r\n"));
    EXPECT_EQ(f.data.I_UNWIPEDDRIVES(), L"");

    f.file.SetIniDefaults();
    f.fav.FAVINIT();
    EXPECT_TRUE(f.data.AddUnwipedDrive(L"u:\\", std::nullopt));
    EXPECT_TRUE(f.data.AddUnwipedDrive(L"T:", 0x1A2B3C4D));
    EXPECT_FALSE(f.data.AddUnwipedDrive(L"T:\\", 0x1A2B3C4D));
    EXPECT_TRUE(f.data.AddUnwipedDrive(L"T:", 0xFFFFFFFF));
    EXPECT_FALSE(f.data.AddUnwipedDrive(L"\\\\server\\share\\", 1));
    EXPECT_EQ(f.data.UnwipedDrives(), (std::vector<UnwipedDrive>{
                                          {L"U:", std::nullopt}, {L"T:", 0x1A2B3C4D}, {L"T:", 0xFFFFFFFF}}));
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    std::wstring text = platform::Utf16LeToWide(f.FileBytes());
    // The serial is written as two upper-case groups of four hex digits, and the line follows
    // Language, before the blank line.
    EXPECT_NE(text.find(L"Language=-1\r\nUnwipedDrives=U:;T:1A2B-3C4D;T:FFFF-FFFF\r\n\r\n[Favorites]\r\n"),
              std::wstring::npos)
        << testing::PrintToString(text);
    f.data.SetDefaults();
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(f.data.I_UNWIPEDDRIVES(), L"U:;T:1A2B-3C4D;T:FFFF-FFFF");

    // A volume is asked about, and its wipe forgets it, by its own entries
    // and the letter's without a serial; another volume's under the letter
    // stays.
    EXPECT_TRUE(f.data.KeepsUnwipedVolume(L"U:\\", 0x1234));
    EXPECT_TRUE(f.data.KeepsUnwipedVolume(L"t:", 0xFFFFFFFF));
    EXPECT_FALSE(f.data.KeepsUnwipedVolume(L"T:", 0x5555));
    EXPECT_FALSE(f.data.KeepsUnwipedVolume(L"T:", std::nullopt));
    EXPECT_FALSE(f.data.KeepsUnwipedVolume(L"V:", 0x1A2B3C4D));
    // U: was stored without a serial, so it matches any volume on U:, and once removed a second
    // removal fails.
    EXPECT_TRUE(f.data.RemoveUnwipedDrive(L"U:\\", 0x1234));
    EXPECT_FALSE(f.data.RemoveUnwipedDrive(L"U:", 0x1234));
    // Neither another serial nor no serial matches T:'s serial entries.
    EXPECT_FALSE(f.data.RemoveUnwipedDrive(L"t:", 0x5555));
    EXPECT_FALSE(f.data.RemoveUnwipedDrive(L"t:", std::nullopt));
    EXPECT_TRUE(f.data.RemoveUnwipedDrive(L"t:", 0x1A2B3C4D));
    EXPECT_EQ(f.data.I_UNWIPEDDRIVES(), L"T:FFFF-FFFF");
    EXPECT_TRUE(f.data.RemoveUnwipedDrive(L"T:", 0xFFFFFFFF));
    EXPECT_TRUE(f.data.UnwipedDrives().empty());
    // With no entries left, the line is not written at all.
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    text = platform::Utf16LeToWide(f.FileBytes());
    EXPECT_EQ(text.find(L"UnwipedDrives"), std::wstring::npos);
}
