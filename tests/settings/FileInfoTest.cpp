/*
 * Tests cFileInfo helpers that work on path texts or on plain files in a temporary folder. Root
 * extraction, list quoting and shortcut-field conversion are checked as pure text rules. The
 * free-name search and the probes run against files the tests create. Scratch adds Touch to the
 * temporary folder, so each test builds exactly the names it needs.
 */
#include <gtest/gtest.h>

#include "platform/File.h"
#include "settings/FileInfo.h"
#include "settings/VolumeInfo.h"
#include "util/TestFiles.h"

namespace {

struct Scratch : testutil::TempDir {
    void Touch(const std::wstring& name) const {
        // Each touched file holds "abc", so size probes on it expect 3.
        ASSERT_TRUE(testutil::WriteBytes(*this / name, testutil::AsBytes("abc")));
    }
};

}  // namespace

TEST(FileInfo, PathRoot) {
    const struct {
        const wchar_t *path, *want;
    } cases[] = {
        {L"E:\\Data\\x", L"E:"},       {L"E:\\", L"E:"},
        {L"C", L""},                   {L"C:", L"C:"},
        {L"\\\\server\\share\\dir", L"\\\\server\\share"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"\\\\server", L""},          {L"\\\\server\\", L""},
        {L"\\\\\\share", L""},         {L"", L""},
        {L"data\\x", L""},             {L"1:\\x", L""},  // no drive, no share: no root
    };
    cFileInfo fi;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(std::wstring(c.path).size()));
        // A root is either a drive letter with its colon or \\server\share. A bare server, a
        // missing server name, a relative path or a digit before the colon gives an empty root.
        EXPECT_EQ(fi.PathRoot(c.path), c.want);
    }
    // RootOf upper-cases the root and ends it with a backslash.
    EXPECT_EQ(cVolumeInfo::RootOf(L"e:\\data"), L"E:\\");
    EXPECT_EQ(cVolumeInfo::RootOf(L"\\\\srv\\Share\\x"), L"\\\\SRV\\SHARE\\");
    EXPECT_EQ(cVolumeInfo::RootOf(L"\\\\srv"), L"");
}

TEST(FileInfo, QuotedPathList) {
    cFileInfo fi;
    // The explicit length 11 keeps the embedded NUL inside the wstring. Each NUL-separated name is
    // joined to the folder, quoted and separated by a space. A closing double NUL adds nothing.
    EXPECT_EQ(fi.QuotedPathList(L"C:\\Docs\\", std::wstring(L"a.txt\0b.txt", 11)),
              L"\"C:\\Docs\\a.txt\" \"C:\\Docs\\b.txt\"");
    EXPECT_EQ(fi.QuotedPathList(L"C:\\Docs\\", std::wstring(L"a b.txt\0c.txt\0\0", 15)),
              L"\"C:\\Docs\\a b.txt\" \"C:\\Docs\\c.txt\"");
    // With an empty name list, the path comes back unquoted, as given.
    EXPECT_EQ(fi.QuotedPathList(L"C:\\Docs\\one.txt", L""), L"C:\\Docs\\one.txt");
}

TEST(FileInfo, NumberedFreePathSkipsFilesAndFolders) {
    Scratch dir;
    ASSERT_FALSE(dir.path.empty());
    cFileInfo fi;
    // A free path comes back unchanged. Otherwise the lowest free " (n)" goes before the
    // extension.
    EXPECT_EQ(fi.NumberedFreePath(dir / L"report.txt"), dir / L"report.txt");
    dir.Touch(L"report.txt");
    EXPECT_EQ(fi.NumberedFreePath(dir / L"report.txt"), dir / L"report (1).txt");
    dir.Touch(L"report (1).txt");
    EXPECT_EQ(fi.NumberedFreePath(dir / L"report.txt"), dir / L"report (2).txt");

    dir.Touch(L"notes");
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(dir / L"notes (1)", err));
    // A folder named "notes (1)" counts as taken just as a file does, so the result is "notes
    // (2)".
    EXPECT_EQ(fi.NumberedFreePath(dir / L"notes"), dir / L"notes (2)");

    // A leading dot starts the name, not an extension; a dot in a folder is no extension.
    dir.Touch(L".profile");
    EXPECT_EQ(fi.NumberedFreePath(dir / L".profile"), dir / L".profile (1)");
    ASSERT_TRUE(platform::CreateDirectories(dir / L"v1.2", err));
    dir.Touch(L"v1.2\\readme");
    EXPECT_EQ(fi.NumberedFreePath(dir / L"v1.2\\readme"), dir / L"v1.2\\readme (1)");
}

TEST(FileInfo, ProbesNeverCreateFiles) {
    Scratch dir;
    cFileInfo fi;
    const std::wstring missing = dir / L"missing.dat";
    EXPECT_EQ(fi.FileSize(missing), -2);
    EXPECT_FALSE(fi.CanOpenFile(missing));
    EXPECT_FALSE(platform::FileExists(missing));

    dir.Touch(L"abc.dat");
    EXPECT_EQ(fi.FileSize(dir / L"abc.dat"), 3);
    EXPECT_TRUE(fi.CanOpenFile(dir / L"abc.dat"));
}

TEST(FileInfo, ShortcutFieldRules) {
    // Trailing backslashes go, except that a drive keeps exactly one, so "D:" and "D:\\\\" both
    // give "D:\\".
    EXPECT_EQ(cFileInfo::ShortcutFolder(L"D:"), L"D:\\");
    EXPECT_EQ(cFileInfo::ShortcutFolder(L"D:\\\\"), L"D:\\");
    EXPECT_EQ(cFileInfo::ShortcutFolder(L"D:\\Apps\\"), L"D:\\Apps");
    // Code 2 maps to SW_SHOWMINNOACTIVE (7), code 3 to SW_SHOWMAXIMIZED (3), and 0 to
    // SW_SHOWNORMAL (1).
    EXPECT_EQ(cFileInfo::ShortcutShowCommand(2), 7);
    EXPECT_EQ(cFileInfo::ShortcutShowCommand(3), 3);
    EXPECT_EQ(cFileInfo::ShortcutShowCommand(0), 1);
    // Quotes are stripped and the text is upper-cased; a bare drive gains a backslash.
    EXPECT_EQ(cFileInfo::DriveRootText(L"\"e:\""), L"E:\\");
    EXPECT_EQ(cFileInfo::DriveRootText(L"e:\\data"), L"E:\\DATA");
}
