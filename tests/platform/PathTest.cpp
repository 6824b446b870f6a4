/*
 * Tests the path helpers against tables of cases: splitting a path into folder, name, extension,
 * drive letter and volume root; naming a program's drive; trimming trailing backslashes; folding
 * the case of letters in several scripts; and comparing without case. Each row of a table goes
 * through every check of its test, and a scoped trace with a printable copy of the input shows
 * which row failed.
 */
#include <gtest/gtest.h>

#include "platform/Path.h"

namespace {

std::string Printable(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) {
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

}  // namespace

TEST(Path, SplitsIntoFolderNameExtensionDriveAndRoot) {
    const struct {
        const wchar_t *path, *folder, *name, *ext;
        wchar_t drive;
        const wchar_t* root;
    } cases[] = {
        {L"", L"", L"", L"", 0, L""},
        {L"C:", L"", L"C:", L"", L'C', L"C:\\"},
        {L"C:\\", L"C:\\", L"", L"", L'C', L"C:\\"},
        {L"c:\\a\\b.txt", L"c:\\a\\", L"b.txt", L".txt", L'C', L"c:\\"},
        {L"C:/a/b.tar.gz", L"C:/a/", L"b.tar.gz", L".gz", L'C', L"C:\\"},
        {L"\\\\server\\share\\x", L"\\\\server\\share\\", L"x", L"", 0, L"\\\\server\\share\\"},
        {L"\\\\server\\share", L"\\\\server\\", L"share", L"", 0, L"\\\\server\\share\\"},
        {L"\\\\server\\", L"\\\\server\\", L"", L"", 0, L""},
        {L"\\\\\\share\\x", L"\\\\\\share\\", L"x", L"", 0, L""},
        {L"name.txt", L"", L"name.txt", L".txt", 0, L""},
        {L"D:\\v1.2\\readme", L"D:\\v1.2\\", L"readme", L"", L'D', L"D:\\"},
        {L"D:\\v1.2\\", L"D:\\v1.2\\", L"", L"", L'D', L"D:\\"},
        {L"D:\\a\\b.", L"D:\\a\\", L"b.", L".", L'D', L"D:\\"},
        {L"D:\\a\\.profile", L"D:\\a\\", L".profile", L".profile", L'D', L"D:\\"},
        {L"1:\\x", L"1:\\", L"x", L"", 0, L""},
        {L"\u00e4:\\x", L"\u00e4:\\", L"x", L"", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.path));
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(NameOf(c.path), c.name);
        // Folder and name together must rebuild the input exactly, so the split may neither drop
        // nor add a character, not even a slash or a lone drive.
        EXPECT_EQ(FolderOf(c.path) + NameOf(c.path), c.path);
        EXPECT_EQ(ExtensionOf(c.path), c.ext);
        EXPECT_EQ(DriveLetterOf(c.path), c.drive);
        EXPECT_EQ(VolumeRootOf(c.path), c.root);
    }
}

// The one rule by which every program names its own drive.
TEST(Path, ProgramDriveOf) {
    // A drive-letter path gives the letter upper-cased with its colon; a share path gives server
    // and share upper-cased with inner blanks kept; a server with no share, or a bare name, gives
    // an empty string.
    const struct {
        const wchar_t* path;
        const wchar_t* want;
    } cases[] = {
        {L"r:\\Morvantide.exe", L"R:"},
        {L"E:\\apps\\x\\", L"E:"},
        {L"\\\\server\\my share\\Morvantide.exe", L"\\\\SERVER\\MY SHARE"},
        {L"\\\\server", L""},
        {L"mvt.exe", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramDriveOf(c.path), c.want) << Printable(c.path);
}

// Stripping removes every trailing backslash, even a root's ("C:\" gives "C:"); WithOneBackslash
// then adds exactly one, except when nothing is left ("\\" and "" both give ""), so no path is
// ever turned into a lone backslash.
TEST(Path, OneTrailingBackslash) {
    const struct {
        const wchar_t *in, *stripped, *one;
    } cases[] = {
        {L"C:\\a", L"C:\\a", L"C:\\a\\"},
        {L"C:\\a\\\\", L"C:\\a", L"C:\\a\\"},
        {L"C:\\", L"C:", L"C:\\"},
        {L"\\\\", L"", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.in));
        EXPECT_EQ(StripTrailingBackslashes(c.in), c.stripped);
        EXPECT_EQ(WithOneBackslash(c.in), c.one);
    }
}

// Names fold as the file system folds them, in every script a folder name
// may use, one character for one; the signs and the letters without a
// capital stay.
TEST(Path, CaseOfLettersInEveryScript) {
    const struct {
        const wchar_t *in, *upper, *lower;
    } cases[] = {
        {L"C:\\Dir\\file.TXT", L"C:\\DIR\\FILE.TXT", L"c:\\dir\\file.txt"},
        {L"@AZ[`az{", L"@AZ[`AZ{", L"@az[`az{"},
        {L"\u00e4\u00c4", L"\u00c4\u00c4", L"\u00e4\u00e4"},
        {L"\u00e0\u00fe\u00c0\u00de", L"\u00c0\u00de\u00c0\u00de", L"\u00e0\u00fe\u00e0\u00fe"},
        {L"\u00df\u00d7\u00f7\u00bf", L"\u00df\u00d7\u00f7\u00bf", L"\u00df\u00d7\u00f7\u00bf"},
        {L"\u00ff\u0178", L"\u0178\u0178", L"\u00ff\u00ff"},
        // Greek and Cyrillic, with the Cyrillic letters beyond the basic block.
        {L"\u03b1\u0391\u03bb\u039b\u03c9", L"\u0391\u0391\u039b\u039b\u03a9", L"\u03b1\u03b1\u03bb\u03bb\u03c9"},
        {L"\u0436\u0416\u044f\u0451\u0401\u045f", L"\u0416\u0416\u042f\u0401\u0401\u040f",
         L"\u0436\u0436\u044f\u0451\u0451\u045f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.in));
        EXPECT_EQ(UpperPath(c.in), c.upper);
        EXPECT_EQ(LowerPath(c.in), c.lower);
    }
}

// Prefix and suffix checks return false when the text is shorter than the pattern ("R" against
// "R:", "mvt" against ".mvt") rather than reading past its end.
TEST(Path, ComparedWithoutCaseUnderTheSameRules) {
    EXPECT_TRUE(EqualsNoCase(L"C:\\\u00c4pfel\\X.doc", L"c:\\\u00e4PFEL\\x.DOC"));
    EXPECT_TRUE(EqualsNoCase(L"C:\\Suite \u0416\u03bb\\PAD", L"c:\\SUITE \u0436\u039b\\pad"));
    EXPECT_TRUE(PathIsUnder(L"C:\\SUITE \u0436\u039b\\mvt.ini", L"c:\\Suite \u0416\u03bb"));
    EXPECT_FALSE(EqualsNoCase(L"\u0436", L"\u0437"));
    EXPECT_FALSE(EqualsNoCase(L"a", L"ab"));
    EXPECT_TRUE(StartsWithNoCase(L"r:\\Docs", L"R:"));
    EXPECT_FALSE(StartsWithNoCase(L"R", L"R:"));
    EXPECT_TRUE(EndsWithNoCase(L"Report.DOC.Mvt", L".mvt"));
    EXPECT_FALSE(EndsWithNoCase(L"mvt", L".mvt"));
}
