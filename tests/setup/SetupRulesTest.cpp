// The setup's portable decisions: the target folder's rules, the version
// decision, the digest list, the progress figures and the text table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "settings/LanguageTestUtil.h"
#include "setup/SetupRules.h"
#include "setup/SetupTexts.h"
#include "util/TestStrings.h"

using namespace setup;

namespace {
// Program Files as the path rules receive it, with its closing backslash; a bare name is joined to
// it, so "Morvantide" becomes "C:\Program Files\Morvantide" without reading any system folder.
const std::wstring kPf = L"C:\\Program Files\\";
using testutil::Narrow;
}  // namespace

// Each case shows several rules at once: quotes and outer blanks are dropped, the drive letter is
// upper-cased, doubled backslashes collapse to one, and a closing backslash goes except on a drive
// root, so "c:" becomes "C:\".
TEST(SetupTarget, NormaliseTargetPath) {
    const struct {
        const wchar_t* in;
        const wchar_t* want;
    } cases[] = {
        {L"c:", L"C:\\"},
        {L"c:tools", L"C:\\tools"},
        {L"  \"d:\\\\Tools\\\\\\Mvt\\\"  ", L"D:\\Tools\\Mvt"},
        {L"Morvantide", L"C:\\Program Files\\Morvantide"},
        {L"\\\\server\\\\share\\", L"\\\\server\\share"},
        {L"\"\\\\server\\share\\dir\"", L"\\\\server\\share\\dir"},
        {L"..\\up", L"..\\up"},  // relative: left for the absolute test to refuse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.in));
        EXPECT_EQ(NormaliseTargetPath(c.in, kPf), c.want);
    }
    EXPECT_EQ(TrimTargetText(L"  C:\\Tools\\ \\  "), L"C:\\Tools");
}

// The product folder is added only to a drive root, to Program Files itself (kept in the case
// typed) or to a share's root; any deeper folder is kept as it is.
TEST(SetupTarget, ProductFolderBelowRootsAndProgramFiles) {
    const struct {
        const wchar_t* in;
        const wchar_t* want;
    } cases[] = {
        {L"C:\\", L"C:\\Morvantide"},  // never "C:\\\\Morvantide"
        {L"C:", L"C:\\Morvantide"},
        {L"c:\\program files", L"c:\\program files\\Morvantide"},
        {L"\\\\server\\share", L"\\\\server\\share\\Morvantide"},
        {L"\\\\server\\share\\dir", L"\\\\server\\share\\dir"},
        {L"D:\\Tools", L"D:\\Tools"},
        {L"C:\\Program Files\\Vendor", L"C:\\Program Files\\Vendor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.in));
        EXPECT_EQ(WithProductFolder(c.in, kPf), c.want);
    }
}

// The product's folder is decided on the whole path: "D:\." is the drive
// root, "C:\Program Files\." is Program Files, ".." never climbs above a
// root, and a relative target is refused rather than used raw.
TEST(SetupTarget, FolderDecidedOnTheWholePath) {
    const struct {
        const wchar_t* typed;
        const wchar_t* want;  // null: refused
    } cases[] = {
        {L"D:\\.", L"D:\\Morvantide"},
        {L"d:.", L"D:\\Morvantide"},
        {L"C:\\Program Files\\.", L"C:\\Program Files\\Morvantide"},
        {L"C:\\Program Files\\Vendor\\..", L"C:\\Program Files\\Morvantide"},
        {L"C:\\Program Files\\..\\Windows", L"C:\\Windows"},
        {L"D:\\Tools\\.\\Mvt\\..\\Suite", L"D:\\Tools\\Suite"},
        {L"D:\\..\\..", L"D:\\Morvantide"},
        {L"D:/Tools/Suite", L"D:\\Tools\\Suite"},
        {L"..", L"C:\\Morvantide"},  // a bare name lands in Program Files first
        {L"\\\\server\\share\\.", L"\\\\server\\share\\Morvantide"},
        {L"\\\\server\\share\\dir\\..", L"\\\\server\\share\\Morvantide"},
        {L"Tools\\Suite", nullptr},
        {L".\\Suite", nullptr},
        {L"..\\up", nullptr},
    };
    // The identity stands for the system's full-path step, so these cases show how
    // DecideTargetFolder itself treats "." and "..".
    const auto identity = [](const std::wstring& p) { return std::optional<std::wstring>(p); };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        // Traces: "C:\Program Files\Vendor\.." collapses to Program Files, which then takes the
        // product folder; bare ".." is first joined to kPf and climbs to "C:\", which gets
        // "Morvantide".
        const std::optional<std::wstring> folder = DecideTargetFolder(c.typed, kPf, identity);
        // value_or makes a wrongly refused case print "<refused>" rather than throw.
        if (c.want) EXPECT_EQ(folder.value_or(L"<refused>"), c.want);
        else EXPECT_FALSE(folder.has_value()) << Narrow(*folder);
    }
    // A path the system cannot make whole is refused, never used raw.
    EXPECT_FALSE(DecideTargetFolder(L"D:\\Tools", kPf, [](const std::wstring&) { return std::optional<std::wstring>(); }));
}

TEST(SetupTarget, ProgramFilesTestsAndAbsolutePaths) {
    // The test ignores case, and Program Files itself counts; "Program Files (x86)" shares the
    // text prefix but is not below it.
    EXPECT_TRUE(IsUnderProgramFiles(L"c:\\PROGRAM FILES\\Morvantide", kPf));
    EXPECT_TRUE(IsUnderProgramFiles(L"C:\\Program Files", kPf));
    EXPECT_FALSE(IsUnderProgramFiles(L"C:\\Program Files (x86)\\Morvantide", kPf));
    EXPECT_FALSE(IsUnderProgramFiles(L"D:\\Morvantide", kPf));
    EXPECT_TRUE(IsProgramFilesFolder(L"c:\\program files\\", kPf));
    EXPECT_FALSE(IsProgramFilesFolder(L"C:\\Program Files\\Morvantide", kPf));
    // With no Program Files known, no path is below it.
    EXPECT_FALSE(IsUnderProgramFiles(L"C:\\x", L""));

    // An absolute target is a drive letter with its backslash, or a share path naming both server
    // and share.
    for (const wchar_t* p : {L"C:\\", L"c:\\x", L"\\\\server\\share", L"\\\\server\\share\\x"})
        EXPECT_TRUE(IsAbsoluteTarget(p)) << Narrow(p);
    for (const wchar_t* p : {L"..\\up", L"x\\y", L"C:", L"\\\\server", L"\\x"})
        EXPECT_FALSE(IsAbsoluteTarget(p)) << Narrow(p);
}

TEST(SetupTarget, InstallCommandLineNamesTheLastFolderOnly) {
    // The quoted last folder, then the flag as 1 or 0, then the number; a closing backslash does
    // not change the last folder.
    EXPECT_EQ(InstallCommandLine(L"C:\\Program Files\\Morvantide", true, 0), L"\"Morvantide\" 1 0");
    EXPECT_EQ(InstallCommandLine(L"C:\\Program Files\\Vendor\\My Tools\\", false, 4), L"\"My Tools\" 0 4");
}

// The setup's own version is 2.4.33: on major 2, up to 2.4.33 inclusive is an update and anything
// above is newer. Any other major is OtherMajor. Another description, or no version block read, is
// Foreign. The description is compared without regard to case.
TEST(SetupExisting, VersionDecision) {
    const struct {
        bool loaded;
        const wchar_t* description;
        int major, minor, release;
        Existing want;
    } cases[] = {
        {true, L"Morvantide-Encryption", 2, 4, 33, Existing::Update},
        {true, L"morvantide-encryption", 2, 4, 20, Existing::Update},
        {true, L"Morvantide-Encryption", 2, 3, 99, Existing::Update},
        {true, L"Morvantide-Encryption", 2, 4, 34, Existing::Newer},
        {true, L"Morvantide-Encryption", 2, 5, 0, Existing::Newer},
        {true, L"Morvantide-Encryption", 3, 0, 0, Existing::OtherMajor},
        {true, L"Morvantide-Encryption", 1, 9, 9, Existing::OtherMajor},
        {true, L"Other tool", 2, 4, 33, Existing::Foreign},
        {false, L"", 0, 0, 0, Existing::Foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.release);
        EXPECT_EQ(DecideExisting({c.loaded, c.description, c.major, c.minor, c.release}), c.want);
    }
    // Each part is written in plain decimal with a leading "v".
    EXPECT_EQ(VersionText(2, 4, 20), L"v2.4.20");
}

TEST(SetupRules, DigestListAndProgress) {
    const std::string hex(64, 'a');
    // A heading with the version, a blank line, one "digest, two blanks, name" line per file in
    // the given order, then a closing blank line, all with CRLF.
    EXPECT_EQ(DigestListText({{hex, "mvt.exe"}, {hex, "mvt.bmp"}}),
              "Morvantide 2.4.33\r\n\r\n" + hex + "  mvt.exe\r\n" + hex + "  mvt.bmp\r\n\r\n");
    EXPECT_EQ(ProgressPercent(0, 100, 95), 0);
    // The percentage is of the whole and the cap only clips it: 2 of 3 is 66.7, rounded to 67,
    // below the cap of 95.
    EXPECT_EQ(ProgressPercent(2, 3, 95), 67);
    EXPECT_EQ(ProgressPercent(100, 100, 95), 95);
    EXPECT_EQ(ProgressPercent(100, 100, 100), 100);
    // With a total of zero, the figure is 100 here, under a cap of 100.
    EXPECT_EQ(ProgressPercent(5, 0, 100), 100);
}

// Bit 0 is A; the highest set bit wins, so bits 4 and 17 give 'A' + 17 = 'R'. Bit 26 lies past Z
// and gives 0, as does an empty mask.
TEST(SetupRules, DriveLetterOfUnitMaskTakesTheHighestDrive) {
    EXPECT_EQ(DriveLetterOfUnitMask(0), 0);
    EXPECT_EQ(DriveLetterOfUnitMask(1), L'A');
    EXPECT_EQ(DriveLetterOfUnitMask((1u << 17) | (1u << 4)), L'R');
    EXPECT_EQ(DriveLetterOfUnitMask(1u << 26), 0);  // beyond Z
}

// "_N" goes before the extension, counting up from 1 until the callback reports the name free; a
// name that is already free comes back unchanged.
TEST(SetupRules, NumberedFreeNameSkipsWhatExists) {
    std::set<std::wstring> taken = {L"R:\\~test.tmp", L"R:\\~test_1.tmp"};
    const auto exists = [&](const std::wstring& p) { return taken.count(p) != 0; };
    EXPECT_EQ(NumberedFreeName(L"R:\\~test.tmp", exists), L"R:\\~test_2.tmp");
    EXPECT_EQ(NumberedFreeName(L"R:\\free.tmp", exists), L"R:\\free.tmp");
    taken = {L"R:\\noext"};
    // Without an extension, the number goes at the end.
    EXPECT_EQ(NumberedFreeName(L"R:\\noext", exists), L"R:\\noext_1");
}

TEST(SetupRules, StarterRecognitionAndPageText) {
    // The two first calls differ only in case in their first texts and in the file name, and only
    // the one naming morvantide.exe is recognised.
    EXPECT_TRUE(IsSuiteStarter(L"morvantide-starter", L"MVTUSB", L"morvantide.exe"));
    EXPECT_FALSE(IsSuiteStarter(L"Morvantide-Starter", L"mvtusb", L"other.exe"));
    EXPECT_FALSE(IsSuiteStarter(L"", L"", L""));

    // Page 1 opens with the version heading, a blank line and the title, and carries the purpose
    // text; page 4 leaves the purpose out.
    const std::wstring page1 = PageText(1, L"Cipher", L"Purpose", L"Destination", L"C:\\X");
    EXPECT_EQ(page1.rfind(L"Morvantide 2.4.33\r\n\r\nCipher\r\n", 0), 0u);
    EXPECT_NE(page1.find(L"Purpose"), std::wstring::npos);
    const std::wstring page4 = PageText(4, L"Cipher", L"Purpose", L"Destination", L"C:\\X");
    EXPECT_EQ(page4.find(L"Purpose"), std::wstring::npos);
    // 18 is the length of "Destination:" (12), CRLF (2) and "C:\X" (4).
    EXPECT_EQ(page4.substr(page4.size() - 18), L"Destination:\r\nC:\\X");
}

TEST(SetupTexts, BuiltInAndResourceLanguagesAreComplete) {
    // Languages 0 and 1 come from the built-in texts; 2 to 5 come from the files below.
    C_LANGUAGE t(kSetupLastTextId, SetupProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        static const char* const kFiles[] = {"", "", "setup_hu.txt", "setup_tr.txt", "setup_fr.txt", "setup_ko.txt"};
        // Each file is read raw in binary mode and handed to DecodeTextResource with the CP-1252
        // decoder.
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    // Hungarian and Turkish carry their name and note only; French and
    // Korean every text that German and English have.
    for (int id = 1; id < kSetupLastTextId; ++id) {
        // English decides which ids have a text at all; every other language is measured against
        // it.
        const bool built = !t.GetLanguageText(1, id).empty();
        EXPECT_EQ(!t.GetLanguageText(0, id).empty(), built) << id;
        for (int language : {4, 5}) EXPECT_EQ(!t.GetLanguageText(language, id).empty(), built) << language << " " << id;
        // Text ids 1 to 3 are the ones that Hungarian and Turkish carry.
        for (int language : {2, 3}) EXPECT_EQ(!t.GetLanguageText(language, id).empty(), id <= 3) << language << " " << id;
    }
    // Gaps are filled only after the counts above, so the counts see what each language brought
    // itself.
    t.FillMissingTexts();
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    // Turkish has no Cancel of its own, so filling takes the English one.
    EXPECT_EQ(t.GetLanguageText(3, sutxt::kCancel), L"Cancel");
    // The placeholder "##" stays in the stored text.
    EXPECT_EQ(t.GetLanguageText(1, sutxt::kNotEnoughSpace), L"Not enough free storage available.\r\n## MB free space is needed.");
}

// The side picture is drawn at the slot's size, never stretched: each row
// of the gradient is one colour from the top's to the bottom's, and an
// opaque motif of one colour stays exactly that colour at every scale,
// with no specks where a stretch would drop or double pixels.
TEST(SetupSidePicture, DrawnAtItsSlotsSize) {
    // Colours are 0xRRGGBB; each output pixel is 0xAARRGGBB with full alpha.
    constexpr std::uint32_t kTop = 0x2a5ea8, kBottom = 0x0c2447;
    const int n = 16;
    // 16 × 16 pixels of four bytes each, in B, G, R, A order; together they give 0xFFFFD23F as a
    // pixel.
    std::vector<std::uint8_t> motif(static_cast<std::size_t>(n * n * 4));
    for (std::size_t i = 0; i < motif.size(); i += 4) {
        motif[i] = 0x3f;      // B
        motif[i + 1] = 0xd2;  // G
        motif[i + 2] = 0xff;  // R
        motif[i + 3] = 0xff;  // opaque
    }
    const struct {
        int w, h;
    } slots[] = {{90, 300}, {90, 278}, {135, 417}, {112, 346}};
    for (const auto& slot : slots) {
        SCOPED_TRACE(std::to_string(slot.w) + "x" + std::to_string(slot.h));
        const std::vector<std::uint32_t> px = SidePicture(slot.w, slot.h, kTop, kBottom, motif, n);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(slot.w * slot.h));
        auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * slot.w + x)]; };
        EXPECT_EQ(at(0, 0), 0xFF000000u | kTop);
        EXPECT_EQ(at(slot.w - 1, slot.h - 1), 0xFF000000u | kBottom);
        // The motif's square scales with the width: at 135 wide, k = 1.5 gives a side of 96 at
        // (20, 54); at 112 wide, a side of 80 at (16, 45).
        const double k = slot.w / 90.0;
        const int m = static_cast<int>(64 * k + 0.5), x0 = static_cast<int>(13 * k + 0.5),
                  y0 = static_cast<int>(36 * k + 0.5);
        int motifPixels = 0, other = 0;
        for (int y = 0; y < slot.h; ++y) {
            for (int x = 0; x < slot.w; ++x) {
                const bool inside = x >= x0 && x < x0 + m && y >= y0 && y < y0 + m;
                if (inside) {
                    motifPixels += at(x, y) == 0xFFFFD23Fu;
                } else {
                    // Outside the motif, a pixel that differs from its row's first pixel would be
                    // a speck or a row that is not one colour.
                    other += at(x, y) != at(0, y);
                }
            }
        }
        // Every pixel of the square holds the motif's colour, so scaling dropped or blended none.
        EXPECT_EQ(motifPixels, m * m);
        EXPECT_EQ(other, 0);
        // Darker downwards, row after row.
        for (int y = 1; y < slot.h; ++y) EXPECT_LE(at(0, y) & 0xFF, at(0, y - 1) & 0xFF) << y;
    }
    // A transparent motif leaves the gradient as it is.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(n * n * 4), 0);
    // An all-transparent motif must give the same picture as no motif at all.
    EXPECT_EQ(SidePicture(90, 278, kTop, kBottom, clear, n), SidePicture(90, 278, kTop, kBottom, {}, 0));
}
