/*
 * Checks the pure helpers behind the settings dialogs: text filling and formatting, window
 * placement arithmetic, drive and option rules, the folder-browser refusal test and a file-size
 * probe. Most tests walk a case table under SCOPED_TRACE so that a failure names its case. Where
 * the input is a text, the trace shows its length rather than the text. Only the last test touches
 * the disk, inside a temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/File.h"
#include "settings/DialogHelpers.h"
#include "util/TestFiles.h"

// The first value fills the message's first "##" and the second value fills the message's next
// one. An empty second value leaves that place as "##", as in "3 of ## done". "####" holds two
// places side by side.
TEST(FillPlaceholders, FillsPlacesOfTheMessageOnly) {
    const struct {
        const wchar_t *msg, *first, *second, *want;
    } cases[] = {
        {L"No placeholder here.", L"x", L"y", L"No placeholder here."},
        {L"File ## not found.", L"a.txt", L"", L"File a.txt not found."},
        {L"## of ## done", L"3", L"", L"3 of ## done"},
        {L"## of ## done", L"3", L"7", L"3 of 7 done"},
        // A value that brings its own "##" keeps it; the second value goes
        // where the message had its second place.
        {L"Copy ## to ##.", L"C:\\a##b", L"D:\\", L"Copy C:\\a##b to D:\\."},
        {L"Only ## once", L"one", L"two", L"Only one once"},
        {L"####", L"a", L"b", L"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(std::wstring(c.msg).size()));
        EXPECT_EQ(FillPlaceholders(c.msg, c.first, c.second), c.want);
    }
}

// The cases switch units at decimal limits (10000 bytes, 1000000 and 1000000000) while dividing by
// powers of 1024. So 10000 / 1024 = 9.77 shows as 9.8 KB, and 1000000000 / 1073741824 = 0.93 shows
// as 0.9 GB. GB is the last unit, so the largest 64-bit value is 2^64 / 2^30 = 17179869184.0 GB.
TEST(FormatByteSize, SwitchesUnitsAtTheDecimalLimits) {
    const struct {
        std::uint64_t n;
        const wchar_t* want;
    } cases[] = {
        {0, L"0 Bytes"},
        {1023, L"1023 Bytes"},
        {9999, L"9999 Bytes"},
        {10000, L"9.8 KB"},
        {10496, L"10.3 KB"},  // 10.25 rounds up
        {999999, L"976.6 KB"},
        {1000000, L"1.0 MB"},
        {999999999, L"953.7 MB"},
        {1000000000, L"0.9 GB"},
        {1073741824ull * 1536, L"1536.0 GB"},
        {~0ull, L"17179869184.0 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FormatByteSize(c.n), c.want);
    }
}

// Every field is zero-padded into yyyymmdd_hhmmss, so 2017, 1, 9, 2, 4, 9 becomes 20170109_020409.
TEST(FormatTimestamp, PadsEveryField) {
    EXPECT_EQ(FormatTimestamp(2017, 1, 9, 2, 4, 9), L"20170109_020409");
    EXPECT_EQ(FormatTimestamp(2024, 12, 31, 23, 59, 58), L"20241231_235958");
}

TEST(Placement, CentresAndKeepsAwayFromTheEdges) {
    // Over a parent at the top-left corner the window would start off screen.
    ScreenPoint p = CenterOverParentPos({0, 0, 100, 80}, 400, 300);
    // Centred over the parent, x would be 50 - 200 = -150; the expected result pulls it in to 10.
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    // Rectangles are left, top, right, bottom, so x is 100 + (800 - 400) / 2 = 300.
    p = CenterOverParentPos({100, 100, 900, 700}, 400, 300);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 262);

    // The expected y is (1024 - 20 - 300) / 2 = 352, so the third argument comes off the screen
    // height before centring. x is (1280 - 400) / 2 = 440.
    p = CenterOnScreenPos(400, 300, 20, 1280, 1024);
    EXPECT_EQ(p.x, 440);
    EXPECT_EQ(p.y, 352);

    // A message box centred over its owner...
    p = CenterBoxOnOwnerPos({200, 100, 800, 500}, 300, 120, 1280, 1024);
    // x is 200 + (600 - 300) / 2 = 350 and y is 100 + (400 - 120) / 2 = 240.
    EXPECT_EQ(p.x, 350);
    EXPECT_EQ(p.y, 240);
    // ...but never nearer than 20 pixels to an edge.
    p = CenterBoxOnOwnerPos({0, 0, 100, 60}, 300, 120, 1280, 1024);
    // The expected values keep the box 60 pixels from the left and top edges here, and 60 from the
    // right and bottom edges in the next case.
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 60);
    p = CenterBoxOnOwnerPos({1180, 960, 1280, 1024}, 300, 120, 1280, 1024);
    EXPECT_EQ(p.x, 1280 - 300 - 60);
    EXPECT_EQ(p.y, 1024 - 120 - 60);

    // The folder dialog goes to the owner's left edge.
    p = BrowseDialogPos({300, 100, 900, 700}, 320, 400, 1280, 1024);
    // x takes the owner's left edge, 300, while y is centred: 100 + (600 - 400) / 2 = 200.
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
}

TEST(UnitMaskHasDrive, TestsTheBitOfTheOwnDrive) {
    // Bit 0 stands for A, so E is bit 4 and Z is bit 25. The letter at the path's start picks the
    // bit regardless of case. A UNC path or an empty text never matches, even with every bit set.
    constexpr std::uint32_t E = 1u << 4, F = 1u << 5, Z = 1u << 25;
    const struct {
        std::uint32_t mask;
        const wchar_t* drive;
        bool want;
    } cases[] = {
        {E, L"E:", true},
        {E | F, L"E:", true},  // two volumes leave together: ours is the lower one
        {E | F, L"F:\\Apps", true},
        {F, L"E:", false},
        {Z, L"z:", true},
        {0, L"E:", false},
        {E, L"\\\\server\\share", false},
        {~0u, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask);
        EXPECT_EQ(UnitMaskHasDrive(c.mask, c.drive), c.want);
    }
}

TEST(FormatDrive, OptionAndDriveTypeRules) {
    // With the flag false, 0, 1 and 2 pass through unchanged. With it true, 0 and 2 both give 1
    // and 5 gives 0.
    EXPECT_EQ(FormatDialogOption(0, false), 0u);
    EXPECT_EQ(FormatDialogOption(0, true), 1u);
    EXPECT_EQ(FormatDialogOption(2, false), 2u);
    EXPECT_EQ(FormatDialogOption(2, true), 1u);
    EXPECT_EQ(FormatDialogOption(1, false), 1u);
    EXPECT_EQ(FormatDialogOption(5, true), 0u);
    for (unsigned type : {1u, 2u, 3u}) EXPECT_TRUE(FormatDriveTypeAccepted(type)) << type;
    for (unsigned type : {0u, 4u, 5u, 6u}) EXPECT_FALSE(FormatDriveTypeAccepted(type)) << type;
}

TEST(BrowseForFolder, RefusesTheProgramsOwnAndTheSystemFolders) {
    // Matching ignores case and trailing backslashes and covers subfolders. A name that only
    // starts like a refused folder, such as MorvantideX, is allowed. Roots are allowed except the
    // Windows drive's, even with the system attribute; elsewhere that attribute refuses. Files,
    // UNC paths and the empty text are refused.
    const RefusedFolders refused{L"D:\\Tools\\Morvantide\\", L"C:\\Users\\u\\AppData\\Roaming\\Morvantide",
                                 L"C:\\Program Files\\", L"C:\\Windows\\"};
    const struct {
        const wchar_t* path;
        bool isFolder, system, want;
    } cases[] = {
        {L"D:\\", true, false, false},
        {L"D:\\", true, true, false},  // roots carry the system attribute on some systems
        {L"E:\\Data", true, false, false},
        {L"C:\\", true, false, true},  // the Windows drive's root
        {L"c:\\users\\u\\appdata\\roaming\\morvantide", true, false, true},
        {L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\Sub", true, false, true},
        {L"C:\\Users\\u\\AppData\\Roaming\\MorvantideX", true, false, false},
        {L"C:\\Program Files\\Other", true, false, true},
        {L"C:\\WINDOWS", true, false, true},
        {L"D:\\Tools\\Morvantide", true, false, true},
        {L"D:\\Tools", true, false, false},
        {L"E:\\System Volume Information", true, true, true},
        {L"E:\\file.txt", false, false, true},
        {L"\\\\server\\share\\x", true, false, true},
        {L"", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(std::wstring(c.path).size()));
        EXPECT_EQ(IsBrowseSelectionRefused(c.path, c.isFolder, c.system, refused), c.want);
    }
}

TEST(GetFileSize64, SizeOrMinusTheErrorAndNeverCreates) {
    const testutil::TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    const std::wstring& dir = temp.path;
    const std::wstring missing = dir + L"\\missing.bin";
    // A missing file gives minus its Windows error, -2 (ERROR_FILE_NOT_FOUND), and the probe
    // leaves no file behind.
    EXPECT_EQ(GetFileSize64(missing), -2);
    EXPECT_FALSE(platform::FileExists(missing));
    std::uint32_t err = 0;
    const std::uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(platform::WriteFileAtomic(dir + L"\\seven.bin", bytes, err));
    EXPECT_EQ(GetFileSize64(dir + L"\\seven.bin"), 7);
}
