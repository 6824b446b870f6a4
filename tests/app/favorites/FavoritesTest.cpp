// The favourites window's rules: the rows a refill shows with their
// indicators, the "**" drive marker, which added paths are refused, and
// the texts that dialogs give and Continue leaves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Favorites.h"
#include "settings/IniFav.h"

namespace {

// A file system made of tables: each path is looked up by its exact string, and FullPath returns
// its input unchanged, so every test path must already be written in the form the code compares.
// Exists is not part of the interface; Refill passes it to BuildRows as the existence check.
class TableFs final : public FavFileSystem {
  public:
    std::vector<std::wstring> roots;
    std::set<std::wstring> folders, files;
    std::vector<std::wstring> DriveRoots() const override { return roots; }
    bool IsFolder(const std::wstring& p) const override { return folders.count(p) > 0; }
    bool IsFile(const std::wstring& p) const override { return files.count(p) > 0; }
    std::wstring FullPath(const std::wstring& p) const override { return p; }
    // A root is listed as "D:\\", and appending a backslash lets "D:" match it too. For example,
    // "D:" becomes "D:\\", which is found in roots, so the answer is true; "Q:\\gone" is in no
    // table and gives false.
    bool Exists(const std::wstring& p) const {
        for (const auto& r : roots)  // a root also as "D:"
            if (r == p || r == p + L"\\") return true;
        return IsFolder(p) || IsFile(p);
    }
};

// One expected row: the name column, the folder column and the indicator.
struct WantRow {
    const wchar_t* name;
    const wchar_t* folder;
    fav::RowIcon icon;
};

// The count is asserted first, so a mismatch returns before rows are indexed out of range. Each
// row must also join its two columns back into its own path, so splitting a path into name and
// folder loses nothing.
void ExpectRows(const fav::Refill& got, const std::vector<WantRow>& want) {
    ASSERT_EQ(got.rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.rows[i].text.name, want[i].name);
        EXPECT_EQ(got.rows[i].text.folder, want[i].folder);
        EXPECT_EQ(got.rows[i].icon, want[i].icon);
        EXPECT_EQ(fav::JoinRowPath(got.rows[i].text), got.rows[i].path);
    }
}

// Builds the list the way the settings file would hold it, then sorts it into groups for the given
// drive and the ".mvt" extension over the table file system. Only after that sort are the rows
// built, with TableFs::Exists deciding which rows get an indicator.
fav::Refill Refill(const std::vector<std::wstring>& paths, const TableFs& fs, const std::wstring& drive) {
    C_MVT_INI_FAV f;
    for (const auto& p : paths) f.ADDFAVORIT(p);
    f.FAVSORT_GROUPTYPE(drive, L".mvt", fs);
    return fav::BuildRows(f, drive, [&](const std::wstring& p) { return fs.Exists(p); });
}

TEST(FavoritesRows, OrderedByTypeWithTheirIndicators) {
    TableFs fs;
    fs.roots = {L"C:\\", L"D:\\", L"R:\\"};
    fs.folders = {L"C:\\Work", L"R:\\Docs"};
    fs.files = {L"C:\\both.doc", L"C:\\both.doc.mvt", L"C:\\report.doc.mvt", L"R:\\notes.txt"};
    // The input mixes a file that exists only encrypted, a drive that does not exist, both forms
    // of a drive root, "**" paths, a file beside its encrypted twin, a folder and a missing file.
    const fav::Refill r = Refill({L"C:\\report.doc", L"Q:\\gone", L"D:", L"**\\Docs", L"C:\\both.doc", L"C:\\Work",
                                  L"**\\notes.txt", L"D:\\", L"C:\\missing.txt"},
                                 fs, L"R:");
    using fav::RowIcon;
    // The expected order starts with the conflict row (both.doc and both.doc.mvt both exist, shown
    // once). Then come the two drive forms, the folders, the existing files and finally the paths
    // found nowhere, which get RowIcon::None. Q: has no root in the table, so "Q:\\gone" is
    // missing as well.
    ExpectRows(r, {
                      {L"both.doc", L"C:", RowIcon::Conflict},
                      {L"D:", L"", RowIcon::Shell},  // a drive without "\" stays itself
                      {L"", L"D:", RowIcon::Shell},
                      {L"Docs", L"**", RowIcon::Shell},
                      {L"Work", L"C:", RowIcon::Shell},
                      {L"notes.txt", L"**", RowIcon::Shell},       // keeps the marker
                      {L"report.doc.mvt", L"C:", RowIcon::Shell},  // follows its encrypted form
                      {L"missing.txt", L"C:", RowIcon::None},
                      {L"gone", L"Q:", RowIcon::None},
                  });
    // The "**" row takes its picture from the path under the program's drive R:, where the folder
    // really is.
    EXPECT_EQ(r.rows[3].iconPath, L"R:\\Docs");
    EXPECT_TRUE(r.conflict);
    // While a conflict is shown, normal mode hides Select All and Continue.
    const fav::NormalButtons b = fav::NormalModeButtons(r);
    EXPECT_TRUE(b.conflictShown);
    EXPECT_FALSE(b.selectAll);
    EXPECT_FALSE(b.continueButton);
}

TEST(FavoritesRows, NormalModeOffersAStartOnlyWithRowsAndNoConflict) {
    TableFs fs;
    fs.files = {L"C:\\a.txt"};
    // Three lists: an empty one offers nothing; a list with an existing file and a list with only
    // a missing file both offer Select All and Continue. The buttons depend on having rows and no
    // conflict, not on whether the rows exist.
    for (const auto& [paths, offered] :
         {std::pair{std::vector<std::wstring>{}, false}, std::pair{std::vector<std::wstring>{L"C:\\a.txt"}, true},
          std::pair{std::vector<std::wstring>{L"C:\\gone.txt"}, true}}) {
        const fav::Refill r = Refill(paths, fs, L"R:");
        const fav::NormalButtons b = fav::NormalModeButtons(r);
        EXPECT_FALSE(r.conflict);
        EXPECT_FALSE(b.conflictShown);
        EXPECT_EQ(b.selectAll, offered) << paths.size();
        EXPECT_EQ(b.continueButton, offered);
    }
}

TEST(FavoritesAdd, RefusesWhatIsListedOrInsideAListedFolderOrDrive) {
    // The listed rows hold a folder, a "**" folder, a drive root written with a backslash and one
    // written without.
    const std::vector<std::wstring> rows = {L"D:\\Data", L"**\\Docs", L"E:\\", L"F:"};
    const struct {
        const wchar_t* path;
        bool refused;
    } cases[] = {
        {L"D:\\Data", true},         {L"d:\\data\\a.txt", true}, {L"D:\\Data\\", true},
        {L"D:\\Database", false},    {L"D:\\", false},           {L"D:\\Dat", false},
        {L"R:\\Docs\\x.txt", true},  {L"R:\\Doc", false},        {L"T:\\Docs", false},
        {L"E:\\", true},             {L"E:\\Any\\thing", true},  {L"F:\\", true},
        {L"F:\\sub", true},          {L"G:\\", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fav::IsListedOrInside(c.path, rows, L"R:"), c.refused) << c.path;
    // An empty list refuses nothing.
    EXPECT_FALSE(fav::IsListedOrInside(L"C:\\x", {}, L"R:"));
}

TEST(FavoritesAdd, KeepsPathsOnTheProgramsDriveWithTheMarkerInUsbMode) {
    const struct {
        const wchar_t* path;
        bool usb;
        const wchar_t* stored;
    } cases[] = {
        {L"R:\\Docs", true, L"**\\Docs"},
        {L"r:\\docs\\a b.txt", true, L"**\\docs\\a b.txt"},
        {L"R:\\", true, L"**\\"},
        {L"T:\\R:\\x", true, L"T:\\R:\\x"},
        {L"R:\\Docs", false, L"R:\\Docs"},
    };
    for (const auto& c : cases) EXPECT_EQ(fav::StoredRowPath(c.path, c.usb, L"R:"), c.stored) << c.path;
    // The marker comes back as the drive of the day; nothing else changes.
    EXPECT_EQ(fav::ExpandDriveMarker(L"**\\Docs", L"F:"), L"F:\\Docs");
    // Only a marker at the start is replaced; one further inside stays literal.
    EXPECT_EQ(fav::ExpandDriveMarker(L"T:\\**\\x", L"F:"), L"T:\\**\\x");
}

TEST(FavoritesAdd, PathsFromOutsideAreFullAndCanonical) {
    // The system's rule stands in as: a relative path lies in C:\cwd.
    const auto full = [](const std::wstring& p) -> std::wstring {
        if (p == L"T:\\unresolvable") return L"";
        return p.size() > 1 && (p[1] == L':' || p[0] == L'\\') ? p : L"C:\\cwd\\" + p;
    };
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"T:/a/b/", L"T:\\a\\b"},  {L"\\\\?\\T:\\a", L"T:\\a"}, {L"T:", L"T:\\"},
        {L"T:\\", L"T:\\"},         {L"T:\\a\\\\", L"T:\\a"},    {L"**\\x", L"C:\\cwd\\**\\x"},
        {L"T:\\unresolvable", L""}, {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(fav::FavoriteFromOutside(c.in, full), c.out) << c.in;
}

// What the settings file cannot keep or no file name holds is refused at
// the door; the drive's colon and a share's backslashes are a path's own.
TEST(FavoritesAdd, RefusesCharactersTheSettingsFileCannotKeep) {
    const struct {
        const wchar_t* path;
        bool refused;
    } cases[] = {
        {L"T:\\a b\\c.txt", false}, {L"\\\\server\\share\\x", false}, {L"T:\\", false},
        {L"T:\\caf\u00E9\\\u20AC", false},
        {L"T:\\a\tb", true},         {L"T:\\a\rb", true},            {L"T:\\a\nb", true},
        {L"T:\\a\x1F", true},        {L"T:\\a\x7F", true},           {L"T:\\a|b", true},
        {L"T:\\a\"b", true},         {L"T:\\a<b", true},              {L"T:\\a>b", true},
        {L"T:\\a?b", true},           {L"T:\\a*b", true},              {L"T:\\a:stream", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fav::HasUnkeepableCharacter(c.path), c.refused) << c.path;
}

TEST(FavoritesTexts, FileDialogChoicesAndTheContinueText) {
    using V = std::vector<std::wstring>;
    const std::wstring nul(1, L'\0');
    // The open-file dialog's buffer is either one path, or a folder followed by NUL-separated
    // names and a closing double NUL. Blanks around the text are trimmed. A folder that is a root
    // such as "C:\\" gets no second backslash, and a buffer holding only blanks gives no paths.
    EXPECT_EQ(fav::FileChoicePaths(L"C:\\x\\a.txt"), V{L"C:\\x\\a.txt"});
    EXPECT_EQ(fav::FileChoicePaths(L" C:\\x\\a.txt " + nul + nul), V{L"C:\\x\\a.txt"});
    EXPECT_EQ(fav::FileChoicePaths(L"C:\\x" + nul + L"a.txt" + nul + L"b c.doc" + nul + nul),
              (V{L"C:\\x\\a.txt", L"C:\\x\\b c.doc"}));
    EXPECT_EQ(fav::FileChoicePaths(L"C:\\" + nul + L"a.txt"), V{L"C:\\a.txt"});
    EXPECT_EQ(fav::FileChoicePaths(nul + L"  " + nul), V{});

    // Each path is quoted and the quoted paths are separated by one blank, with "**" expanded to
    // the given drive. A root keeps its trailing backslash inside the quotes.
    EXPECT_EQ(fav::ContinueText({L"**\\Docs", L"C:\\a b\\c.txt"}, L"F:"), L"\"F:\\Docs\" \"C:\\a b\\c.txt\"");
    EXPECT_EQ(fav::ContinueText({L"D:\\"}, L"F:"), L"\"D:\\\"");
}

}  // namespace
