// The install helper's portable rules: its command line, the folder names
// it refuses, the registered size and the bitmap check.
#include <gtest/gtest.h>

#include "install/InstallRules.h"

using namespace install;

// The table expects a missing start-menu or language number to read as 0 with hasStartMenu false,
// an empty quoted name to still count as given, "5" and "-1" as start-menu 0 and 1, and "-3" as
// language 3.
TEST(InstallArguments, ParsesQuotedNamesAndNumbers) {
    const struct {
        const wchar_t* line;
        const wchar_t* folder;
        bool has;
        int startMenu, language;
    } cases[] = {
        {L"install.exe \"Morvantide\" 1 0", L"Morvantide", true, 1, 0},
        {L"\"C:\\t m\\install.exe\" \"My Tools\" 0 4", L"My Tools", true, 0, 4},
        {L"install.exe Morvantide 5 -3", L"Morvantide", true, 0, 3},
        {L"install.exe Morvantide -1 2", L"Morvantide", true, 1, 2},
        {L"install.exe \"Tools\\\" 1", L"Tools", true, 1, 0},
        {L"install.exe Morvantide", L"Morvantide", false, 0, 0},
        {L"install.exe", L"", false, 0, 0},
        {L"install.exe \"\" 1 1", L"", true, 1, 1},
    };
    for (const auto& c : cases) {
        // Each wide unit is cut to one char, which is enough for these ASCII lines, so a failing
        // case is named in the output.
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        const Arguments a = ParseArguments(c.line);
        EXPECT_EQ(a.folderName, c.folder);
        EXPECT_EQ(a.hasStartMenu, c.has);
        EXPECT_EQ(a.startMenu, c.startMenu);
        EXPECT_EQ(a.language, c.language);
    }
}

// "NUL " is expected as kNameDots rather than kNameDevice, while "COM10" and "CONSOLE" pass
// because only the exact device names, with or without an extension, are refused.
TEST(InstallArguments, RefusesFolderNamesOutsideOneNewFolder) {
    const struct {
        const wchar_t* name;
        ExitCode want;
    } cases[] = {
        {L"Morvantide", kDone},
        {L"My Tools", kDone},
        {L"Morvantide 2.4", kDone},
        {L"", kNameEmpty},
        {L".", kNameDots},
        {L"..", kNameDots},
        {L"x.", kNameDots},
        {L" x", kNameDots},
        {L"a\\b", kNameSeparator},
        {L"..\\Windows", kNameSeparator},
        {L"a/b", kNameSeparator},
        {L"C:x", kNameSeparator},
        {L"a*", kNameWildcard},
        {L"a?b", kNameWildcard},
        {L"a|b", kNameWildcard},
        {L"a\tb", kNameControl},
        {L"CON", kNameDevice},
        {L"con.txt", kNameDevice},
        {L"Lpt1", kNameDevice},
        {L"NUL ", kNameDots},
        {L"COM10", kDone},
        {L"CONSOLE", kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(CheckFolderName(c.name), c.want);
    }
}

TEST(InstallRules, EstimatedSizeAndInstalledNames) {
    // The expected values fit 3,293,184 bytes added to the count, then divided by 1024 and rounded
    // half to even: 13,293,184 / 1024 is about 12981.6, which gives 12982.
    EXPECT_EQ(EstimatedSizeKiB(10000000), 12982u);
    EXPECT_EQ(EstimatedSizeKiB(0), 3216u);           // 3,293,184 / 1024 exactly
    EXPECT_EQ(EstimatedSizeKiB(512), 3216u);         // 3216.5: half to even
    EXPECT_EQ(EstimatedSizeKiB(1536), 3218u);        // 3217.5: half to even
    // Only a ".ex_" ending becomes ".exe", matched without regard to case; the stem keeps its case
    // and other names stay as they are.
    EXPECT_EQ(InstalledName(L"init.ex_"), L"init.exe");
    EXPECT_EQ(InstalledName(L"MVT.EX_"), L"MVT.exe");
    EXPECT_EQ(InstalledName(L"mvt.bmp"), L"mvt.bmp");
}

TEST(InstallRules, BitmapCheck) {
    // A 1 x 1 24-bit bitmap: 14 + 40 header bytes, one padded row of 4 bytes.
    std::vector<std::uint8_t> bmp(58, 0);
    // Stores v little-endian, the byte order of the bitmap header fields.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The file-size field equals the vector's 58 bytes, and the pixel offset of 54 is the 14 + 40
    // header bytes.
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    EXPECT_TRUE(IsWellFormedBitmap(bmp));

    auto broken = bmp;
    broken[0] = 'M';
    EXPECT_FALSE(IsWellFormedBitmap(broken));
    broken = bmp;
    broken.push_back(0);  // size field no longer the file's
    EXPECT_FALSE(IsWellFormedBitmap(broken));
    broken = bmp;
    broken[14] = 99;  // unknown header
    EXPECT_FALSE(IsWellFormedBitmap(broken));
    broken = bmp;
    // An offset of 200 points past the 58-byte file.
    broken[10] = 200;  // pixels beyond the end
    EXPECT_FALSE(IsWellFormedBitmap(broken));
    broken = bmp;
    broken[18] = 0;  // no width
    EXPECT_FALSE(IsWellFormedBitmap(broken));
    std::vector<std::uint8_t> huge(kMaxBitmapBytes + 1, 0);
    huge[0] = 'B';
    huge[1] = 'M';
    EXPECT_FALSE(IsWellFormedBitmap(huge));
}
