#include <gtest/gtest.h>

#include "engine/WipeCore.h"

using namespace wipe;

TEST(WipeCore, PatternsOfEveryPassCount) {
    // One pass differs between the engines; longer wipes alternate and end a
    // seventh pass with 0xAA. Counts outside 1..7 go to the nearest end.
    EXPECT_EQ(FilePatternByte(1, 1), 0x55);
    EXPECT_EQ(FreeSpacePatternByte(1, 1), 0xAA);
    const std::uint8_t seven[] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xAA};
    for (int pass = 1; pass <= 7; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(FilePatternByte(7, pass), seven[pass - 1]);
        EXPECT_EQ(FreeSpacePatternByte(7, pass), seven[pass - 1]);
        EXPECT_EQ(FilePatternByte(8, pass), seven[pass - 1]);
    }
    EXPECT_EQ(FilePatternByte(3, 3), 0x00);
    EXPECT_EQ(FilePatternByte(0, 1), 0x55);
    EXPECT_EQ(FilePatternByte(-4, 1), 0x55);
    EXPECT_EQ(FilePatternByte(3, 9), 0xAA);  // a pass past the table stays inside it
    constexpr struct { int in, want; } kCounts[] = {{-1, 1}, {0, 1}, {1, 1}, {3, 3}, {7, 7}, {8, 7}, {1000, 7}};
    for (const auto& c : kCounts) EXPECT_EQ(ClampPassCount(c.in), c.want) << c.in;
}

TEST(WipeCore, PercentRoundsAndNeverDividesByZero) {
    constexpr struct { std::uint64_t written; int passes; std::uint64_t size; int want; } kCases[] = {
        {0, 1, 0, 100},        // nothing to write is done
        {0, 0, 0, 100},
        {0, 3, 1000, 0},
        {1500, 3, 1000, 50},
        {14, 1, 1000, 1},      // 1.4 rounds down
        {15, 1, 1000, 2},      // 1.5 rounds up
        {3000, 3, 1000, 100},
        {5000, 3, 1000, 100},  // never above 100
        {4, 0, 4, 100},        // a pass count of 0 counts as 1
        {1ull << 50, 7, 1ull << 50, 14},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.written << "/" << c.passes << "x" << c.size);
        EXPECT_EQ(Percent(c.written, c.passes, c.size), c.want);
    }
    EXPECT_EQ(PercentStep(0), 0u);
    EXPECT_EQ(PercentStep(149), 1u);
    EXPECT_EQ(PercentStep(150), 2u);
}

TEST(WipeCore, UnitRounding) {
    EXPECT_EQ(ClampUnit(0), 65536u);
    EXPECT_EQ(ClampUnit(-5), 65536u);
    EXPECT_EQ(ClampUnit(65537), 65536u);
    EXPECT_EQ(ClampUnit(4096), 4096u);
    EXPECT_EQ(RoundUpExtra(1, 4096), 4095u);
    EXPECT_EQ(RoundUpExtra(8192, 4096), 0u);
    EXPECT_EQ(RoundUpExtra(0, 4096), 0u);
    EXPECT_EQ((5ull << 32) + 1 + RoundUpExtra((5ull << 32) + 1, 65536), (5ull << 32) + 65536);
}

TEST(WipeCore, FillFileSizes) {
    constexpr std::uint64_t MiB = 1048576;
    int halvings = 0;
    EXPECT_EQ(NextFillSize(0, halvings, 4096), 0u);
    // 10 MiB free: one file takes all of it.
    EXPECT_EQ(NextFillSize(10 * MiB, halvings, 4096), 10 * MiB);
    EXPECT_EQ(halvings, 0);
    // More than 1,000 MiB: pieces of 1,000 MiB, no halving.
    EXPECT_EQ(NextFillSize(5000 * MiB, halvings, 4096), 1048576000u);
    EXPECT_EQ(halvings, 0);

    // 500 MiB: at most six halvings while more than 32,768,000 bytes are
    // free, then the rest in one file.
    std::uint64_t free = 500 * MiB, total = 0;
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t s; (s = NextFillSize(free, halvings, 4096)) != 0;) {
        sizes.push_back(s);
        total += s;
        free -= std::min(free, s);
        ASSERT_LT(sizes.size(), 10u);
    }
    ASSERT_EQ(sizes.size(), 5u);  // 250, 125, 62.5, 31.25 MiB, then the rest
    EXPECT_EQ(sizes[0], 250 * MiB);
    EXPECT_EQ(sizes[1], 125 * MiB);
    EXPECT_EQ(halvings, 4);
    EXPECT_EQ(total, 500 * MiB);
    EXPECT_EQ(free, 0u);

    // Halving stops after six; an odd half rounds and grows by its remainder.
    halvings = 6;
    EXPECT_EQ(NextFillSize(100 * MiB, halvings, 4096), 100 * MiB);
    halvings = 0;
    EXPECT_EQ(NextFillSize(40000001, halvings, 4096), 20000001u + 20000001u % 4096);
    EXPECT_EQ(NextFillSize(40000001, halvings, 0), 20000001u);  // no cluster size, no division by it
}

TEST(WipeCore, RootsAndDriveNames) {
    constexpr struct { const wchar_t* path; const wchar_t* root; } kRoots[] = {
        {L"c:\\Users\\x", L"C:\\"},
        {L"D:", L"D:\\"},
        {L"e:\\", L"E:\\"},
        {L"\\\\server\\share\\dir\\sub", L"\\\\server\\share\\"},
        {L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"//server/share/dir", L"\\\\server\\share\\"},
        {L"/mnt/scratch/", L"/mnt/scratch\\"},
        {L"/mnt/scratch", L"/mnt/scratch\\"},
    };
    for (const auto& r : kRoots) EXPECT_EQ(FreeSpaceRoot(r.path), r.root) << std::string(r.path, r.path + wcslen(r.path));

    constexpr struct { const wchar_t* name; wchar_t letter; } kDrives[] = {
        {L"x:", L'X'}, {L"X:\\", L'X'}, {L"X:/", L'X'}, {L"X", 0}, {L"XY:", 0}, {L"1:", 0},
        {L"X:\\dir", 0}, {L"\\\\.\\X:", 0}, {L"", 0},
    };
    for (const auto& d : kDrives) EXPECT_EQ(DriveLetter(d.name), d.letter) << std::string(d.name, d.name + wcslen(d.name));
    EXPECT_EQ(PathDriveLetter(L"c:\\Program Files\\Morvantide"), L'C');
    EXPECT_EQ(PathDriveLetter(L"\\\\server\\share"), 0);
}
