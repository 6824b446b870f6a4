#include <gtest/gtest.h>

#include "IniTestUtil.h"
#include "settings/IniFav.h"

using namespace initest;

TEST(IniFav, AddsExactTextsOnceAndGuardsItsBounds) {
    C_MVT_INI_FAV f;
    EXPECT_EQ(f.C_FAV_USBDUMMYDRIVECHAR(), L"**");
    EXPECT_EQ(f.P_FAVLBOUND(), 0);
    EXPECT_EQ(f.P_FAVUBOUND(), -1);
    f.ADDFAVORIT(L"C:\\Data");
    f.ADDFAVORIT(L"C:\\Data");
    f.ADDFAVORIT(L"c:\\data");
    f.ADDFAVORIT(L" C:\\Data ");
    EXPECT_EQ(FavList(f), (std::vector<std::wstring>{L"C:\\Data", L"c:\\data", L" C:\\Data "}));
    EXPECT_EQ(f.P_FAVCOUNT(), 3);
    EXPECT_EQ(f.P_FAVUBOUND(), 2);
    EXPECT_EQ(f.GETFAVTYPE(0), 0);
    // Outside the bounds: nothing, never a read past the list.
    EXPECT_EQ(f.GETFAVORIT(3), L"");
    EXPECT_EQ(f.GETFAVORIT(-1), L"");
    EXPECT_EQ(f.GETFAVTYPE(99), 0);
    f.FAVINIT();
    EXPECT_EQ(f.P_FAVCOUNT(), 0);
    EXPECT_EQ(f.P_FAVUBOUND(), -1);
    f.FAVSORT_GROUPTYPE(L"E:", L".mvt", FakeFs());
    EXPECT_EQ(f.P_FAVCOUNT(), 0);
}

TEST(IniFav, GroupsByTypeInSortedOrder) {
    FakeFs fs;
    fs.roots = {L"C:\\", L"d:\\", L"F:\\"};
    fs.folders = {L"C:\\Windows", L"F:\\Data", L"C:\\Users"};
    fs.files = {L"C:\\report.doc.mvt", L"C:\\both.txt", L"C:\\both.txt.mvt", L"C:\\plain.txt",
                L"C:\\*.doc", L"C:\\*.doc.mvt"};

    C_MVT_INI_FAV f;
    for (const wchar_t* p : {L"C:\\report.doc", L"C:\\Windows", L"Q:\\", L"D:", L"C:\\both.txt.mvt",
                             L"C:\\plain.txt", L"**\\Data", L"\"d:\\\"", L"C:\\missing", L"C:\\*.doc",
                             L"c:\\users", L"C:\\AAA", L"D:\\", L"**"})
        f.ADDFAVORIT(p);
    f.FAVSORT_GROUPTYPE(L"F:", L".mvt", fs);

    const struct {
        const wchar_t* path;
        std::int32_t type;
    } want[] = {
        {L"C:\\both.txt.mvt", 4},
        {L"\"d:\\\"", 3}, {L"**", 3}, {L"D:", 3}, {L"D:\\", 3},
        {L"**\\Data", 2}, {L"c:\\users", 2}, {L"C:\\Windows", 2},
        {L"C:\\plain.txt", 1}, {L"C:\\report.doc.mvt", 1},
        {L"C:\\*.doc", 0}, {L"C:\\AAA", 0}, {L"C:\\missing", 0}, {L"Q:\\", 0},
    };
    ASSERT_EQ(f.P_FAVCOUNT(), static_cast<std::int32_t>(std::size(want)));
    for (std::int32_t i = 0; i < f.P_FAVCOUNT(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.GETFAVORIT(i), want[i].path);
        EXPECT_EQ(f.GETFAVTYPE(i), want[i].type);
    }
    // The grouped texts are the ones listed now: the stored form of a
    // favourite is known, the replaced form is new again.
    f.ADDFAVORIT(L"C:\\report.doc.mvt");
    f.ADDFAVORIT(L"C:\\Windows");
    EXPECT_EQ(f.P_FAVCOUNT(), static_cast<std::int32_t>(std::size(want)));
    f.ADDFAVORIT(L"C:\\report.doc");
    EXPECT_EQ(f.P_FAVCOUNT(), static_cast<std::int32_t>(std::size(want)) + 1);
}

TEST(IniFav, OneFormFollowsTheFileBothWays) {
    FakeFs fs;
    C_MVT_INI_FAV f;
    f.ADDFAVORIT(L"C:\\report.doc");
    fs.files = {L"C:\\report.doc.mvt"};
    f.FAVSORT_GROUPTYPE(L"C:", L".mvt", fs);
    EXPECT_EQ(f.GETFAVORIT(0), L"C:\\report.doc.mvt");
    EXPECT_EQ(f.GETFAVTYPE(0), 1);

    fs.files = {L"C:\\report.doc"};
    f.FAVSORT_GROUPTYPE(L"C:", L".mvt", fs);
    EXPECT_EQ(f.GETFAVORIT(0), L"C:\\report.doc");
    EXPECT_EQ(f.GETFAVTYPE(0), 1);

    // The extension compares with case: ".MVT" is part of the plain name.
    f.FAVINIT();
    f.ADDFAVORIT(L"C:\\old.MVT");
    fs.files = {L"C:\\old.MVT.mvt"};
    f.FAVSORT_GROUPTYPE(L"C:", L".mvt", fs);
    EXPECT_EQ(f.GETFAVORIT(0), L"C:\\old.MVT.mvt");
}

// A path longer than the old 259-character limit is tested whole and, when
// its file changes form, replaced by the whole new path, never a cut one.
TEST(IniFav, LongPathsAreNeverCut) {
    const std::wstring longName = L"C:\\" + std::wstring(300, L'x');
    FakeFs fs;
    fs.files = {longName + L".mvt", longName.substr(0, 259) + L".mvt"};
    C_MVT_INI_FAV f;
    f.ADDFAVORIT(longName);
    f.FAVSORT_GROUPTYPE(L"C:", L".mvt", fs);
    EXPECT_EQ(f.GETFAVORIT(0), longName + L".mvt");
    EXPECT_EQ(f.GETFAVTYPE(0), 1);
}
