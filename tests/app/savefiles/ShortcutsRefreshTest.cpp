// Which shortcuts are removed and written when the settings change.
#include <gtest/gtest.h>

#include "app/MainState.h"
#include "app/ShortcutsRefresh.h"

namespace {

// The shortcuts follow the settings: what is removed and written for each
// change, from the links in force.
TEST(ShortcutsRefresh, PlanFollowsTheSettings) {
    PathSources src;
    src.programFile = L"R:\\Tools\\mvt.exe";
    src.desktopFolder = L"C:\\Users\\u\\Desktop";
    src.sendToFolder = L"C:\\Users\\u\\SendTo";
    // BuildLinkPaths adds the shortcut paths for the label to the paths just built. The expected
    // folders below are lower case with a trailing backslash, and that is the form the assertion
    // checks the built desktop link against.
    MainPaths paths = BuildMainPaths(src);
    BuildLinkPaths(paths, L"Morvantide");
    const std::wstring desk = L"c:\\users\\u\\desktop\\", send = L"c:\\users\\u\\sendto\\";
    ASSERT_EQ(paths.DesktopLinkPath, desk + L"Morvantide.lnk");
    // deskExists and sendExists say which link files are present before the refresh. remove and
    // write list the expected paths in order, desktop first.
    struct Case {
        const char* name;
        ShortcutsWanted want;
        bool deskExists, sendExists;
        std::vector<std::wstring> remove, write;
        bool desktopRemoved, changed;
    };
    // Only the case with both shortcuts off and no link present reports no change. "both on,
    // unchanged" still writes both links. A label that differs only in case removes nothing and
    // rewrites the desktop link under the new spelling.
    const Case cases[] = {
        {"desktop switched off", {false, true, L"Morvantide"}, true, true, {desk + L"Morvantide.lnk"},
         {send + L"Morvantide.lnk"}, true, true},
        {"label changed", {true, true, L"Crypt"}, true, true, {desk + L"Morvantide.lnk", send + L"Morvantide.lnk"},
         {desk + L"Crypt.lnk", send + L"Crypt.lnk"}, true, true},
        {"label changed in case only", {true, false, L"MORVANTIDE"}, true, false, {}, {desk + L"MORVANTIDE.lnk"},
         false, true},
        {"both off, none present", {false, false, L"Morvantide"}, false, false, {}, {}, false, false},
        {"both on, unchanged", {true, true, L"Morvantide"}, true, true, {},
         {desk + L"Morvantide.lnk", send + L"Morvantide.lnk"}, false, true},
        {"send to off, link already gone", {true, false, L"Morvantide"}, true, false, {},
         {desk + L"Morvantide.lnk"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShortcutsPlan plan = PlanShortcutsRefresh(c.want, paths, c.deskExists, c.sendExists);
        EXPECT_EQ(plan.remove, c.remove);
        EXPECT_EQ(plan.write, c.write);
        EXPECT_EQ(plan.desktopRemoved, c.desktopRemoved);
        EXPECT_EQ(plan.changed, c.changed);
        // The plan's link paths always follow the wanted label, even for links it neither writes
        // nor removes.
        EXPECT_EQ(plan.desktopLink, desk + c.want.label + L".lnk");
        EXPECT_EQ(plan.sendToLink, send + c.want.label + L".lnk");
    }
}

}  // namespace
