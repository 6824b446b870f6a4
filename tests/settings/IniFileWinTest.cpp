/*
 * Tests the settings file against the real Windows file system. One case shows that a write over a
 * read-only file fails and keeps the old contents. Another shows the same when another program
 * holds the file open, with no temporary file left behind. The last sorts favourites into groups
 * using real files, folders and drive letters. The first two tests share a fixture that gives each
 * test its own temporary folder and a fresh file with defaults.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "IniTestUtil.h"
#include "settings/IniFile.h"

using namespace initest;

namespace {

// The constructor attaches the settings and favourites objects before it names the file. It sets
// the main program's constants before applying defaults, so every test starts from defaults
// written for the main program.
struct WinIniFixture {
    TempDir dir;
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    C_MVT_INIFILE file;
    WinIniFixture() {
        file.SetSettingsObject(&data);
        file.SetFavoritesObject(&fav);
        file.InitIniFile(dir / L"mvt.ini", 1);
        SetUpAsMainProgram(data);
        file.SetIniDefaults();
    }
    std::vector<std::uint8_t> FileBytes() {
        std::vector<std::uint8_t> bytes;
        std::uint32_t err = 0;
        EXPECT_TRUE(platform::ReadWholeFile(file.IniPath(), bytes, err));
        return bytes;
    }
};

}  // namespace

TEST(IniFileWin, WritingOverAReadOnlyFileFailsAndKeepsIt) {
    WinIniFixture f;
    f.data.I_LANGUAGE(2);
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    const auto old = f.FileBytes();
    // From here on the file cannot be opened for writing, so the second write must fail before it
    // replaces anything.
    ASSERT_TRUE(SetFileAttributesW(f.file.IniPath().c_str(), FILE_ATTRIBUTE_READONLY));

    f.data.I_LANGUAGE(3);
    // The error must be exactly access denied, and the bytes on disk must still be those of the
    // first write, with language 2.
    EXPECT_EQ(f.file.WriteIniFile().System(), platform::SystemError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(f.FileBytes(), old);
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(f.data.I_LANGUAGE(), 2);
    // DeleteFileW refuses read-only files, so the attribute is cleared before the temporary folder
    // is removed.
    SetFileAttributesW(f.file.IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the file open: the new file cannot take its place,
// and the old one stays whole and readable once that program lets go.
TEST(IniFileWin, AFailedRenameLeavesTheOldFileReadable) {
    WinIniFixture f;
    f.fav.ADDFAVORIT(L"C:\\Old");
    ASSERT_TRUE(f.file.WriteIniFile().Ok());
    const auto old = f.FileBytes();
    {
        // This handle allows only shared reading, not writing or deleting, so the new file cannot
        // replace this one while the handle is open.
        HANDLE h = CreateFileW(f.file.IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        f.fav.ADDFAVORIT(L"C:\\New");
        // The test checks only that some system error is reported, not which one.
        EXPECT_NE(f.file.WriteIniFile().System(), platform::SystemError{});
        CloseHandle(h);
    }
    EXPECT_EQ(f.FileBytes(), old);
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(f.file.ReadIniFile()));
    EXPECT_EQ(FavList(f.fav), std::vector<std::wstring>{L"C:\\Old"});
    // No temporary file is left beside it.
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((f.dir / L"*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// Grouping against the real file system and the real drive list.
TEST(IniFileWin, GroupsRealFilesFoldersAndDrives) {
    TempDir dir;
    auto touch = [](const std::wstring& p) { ASSERT_TRUE(WriteBytes(p, AsBytes("x"))); };
    touch(dir / L"both.txt");
    touch(dir / L"both.txt.mvt");
    touch(dir / L"report.doc.mvt");
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(dir / L"Folder", err));

    // A letter that names no drive here.
    const DWORD drives = GetLogicalDrives();
    wchar_t unused = L'Z';
    while (unused > L'D' && (drives & (1u << (unused - L'A')))) --unused;
    const std::wstring noDrive = std::wstring(1, unused) + L":\\";

    const std::wstring drive = dir.path.substr(0, 2);  // the temp folder's, such as C:
    // The entry keeps the rest of the path but swaps the drive for the ** mark, and grouping is
    // given the temp folder's drive.
    const std::wstring marked = L"**" + dir.path.substr(2);
    C_MVT_INI_FAV f;
    for (const std::wstring& p : {dir / L"both.txt.mvt", std::wstring(L"C:"), noDrive, dir / L"Folder",
                                  marked + L"\\report.doc", dir / L"missing.txt", dir / L"*.txt"})
        f.ADDFAVORIT(p);
    f.FAVSORT_GROUPTYPE(drive, L".mvt");

    // Expected groups: 4 is a .mvt file that exists, 3 is a drive, 2 is a folder, 1 is the marked
    // path once its .mvt file is found and the suffix added, and 0 is the rest. Group 0 lists the
    // entries in a different order from the one they were added in.
    const std::vector<std::pair<std::wstring, std::int32_t>> want = {
        {dir / L"both.txt.mvt", 4}, {L"C:", 3}, {dir / L"Folder", 2}, {marked + L"\\report.doc.mvt", 1},
        {dir / L"*.txt", 0},        {dir / L"missing.txt", 0},       {noDrive, 0}};
    std::vector<std::pair<std::wstring, std::int32_t>> got;
    for (std::int32_t i = 0; i < f.P_FAVCOUNT(); ++i) got.emplace_back(f.GETFAVORIT(i), f.GETFAVTYPE(i));
    EXPECT_EQ(got, want);
}
