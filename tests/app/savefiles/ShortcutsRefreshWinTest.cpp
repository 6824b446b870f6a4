// The desktop and "Send to" shortcuts follow the settings: real shell links
// in the Wine prefix's folders, read back through IShellLink.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/MainState.h"
#include "app/ShortcutsRefreshWin.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "resources/version/Version.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"

namespace {

// Returns the shell folder for csidl, creating it if it does not exist. When the call fails it
// returns an empty string, which the asserts in the test turn into a stop.
std::wstring ShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf))) return {};
    return buf;
}

// Path of the running test executable, used as the program file so that the links written point at
// a file that exists.
std::wstring SelfPath() {
    wchar_t buf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return buf;
}

TEST(ShortcutsRefreshWin, LinksAreWrittenRenamedAndRemovedAsTheSettingsChange) {
    PathSources src;
    src.programFile = SelfPath();
    src.windowsFolder = L"C:\\windows";
    src.desktopFolder = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    src.sendToFolder = ShellFolder(CSIDL_SENDTO);
    ASSERT_FALSE(src.desktopFolder.empty());
    ASSERT_FALSE(src.sendToFolder.empty());
    MainPaths paths = BuildMainPaths(src);
    // The settings as start-up binds them.
    C_MVT_INI_DATA settings;
    settings.SETCONST(suite::kProduct, -1, 6, 64);
    settings.SetDefaults();
    const cFileInfo info;

    // Names of this test alone, so that nothing else in the folders is touched.
    const std::wstring a = L"MvtLinkA" + std::to_wstring(GetCurrentProcessId());
    // The process id in both labels keeps parallel runs apart. a and b must outlive steps, because
    // the steps' label fields refer to them.
    const std::wstring b = L"MvtLinkB" + std::to_wstring(GetCurrentProcessId());
    BuildLinkPaths(paths, a);
    // The lambda joins folder and label directly, so each folder needs its single trailing
    // backslash.
    const std::wstring desk = WithOneBackslash(src.desktopFolder), send = WithOneBackslash(src.sendToFolder);
    auto link = [](const std::wstring& folder, const std::wstring& label) { return folder + label + L".lnk"; };

    struct Step {
        const char* what;
        int desktop, sendTo;
        const std::wstring& label;
        bool changed;
        bool deskA, sendA, deskB, sendB;
    };
    // Steps run in order on the same settings and files, and each starts from what the previous
    // one left, so they cannot be reordered.
    const Step steps[] = {
        {"both off, nothing there", 0, 0, a, false, false, false, false, false},
        {"both on", 1, 1, a, true, true, true, false, false},
        {"both on again: rewritten, also the one the user deleted", 1, 1, a, true, true, true, false, false},
        {"label changed", 1, 1, b, true, false, false, true, true},
        {"desktop off", 0, 1, b, true, false, false, false, true},
        {"send to off", 0, 0, b, true, false, false, false, false},
        {"both off again", 0, 0, b, false, false, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // In the second step no desktop link exists yet, so nothing is deleted. In the third step
        // the link written by the second is deleted first, so that step shows the refresh
        // restoring it.
        if (s.changed && s.deskA && platform::FileExists(link(desk, a))) {
            ASSERT_TRUE(DeleteFileW(link(desk, a).c_str()));
        }
        settings.I_DESKTOPLINK(s.desktop);
        settings.I_SENDTOLINK(s.sendTo);
        settings.I_LINKLABEL(s.label);
        ASSERT_EQ(settings.I_LINKLABEL(), s.label);
        // After a change the window answers a moment while the desktop is
        // redrawn: a wait a test can lengthen, so that its lower bound shows.
        const bool timed = &s == &steps[1];
        const ULONGLONG started = GetTickCount64();
        const platform::Result<bool> refreshed = RunShortcutsRefresh(nullptr, paths, settings, info, timed ? 2000 : 0);
        EXPECT_TRUE(refreshed.Ok());
        EXPECT_EQ(refreshed.Value(), s.changed);
        if (timed) {
            EXPECT_GE(GetTickCount64() - started, 2000u);
        }
        EXPECT_EQ(platform::FileExists(link(desk, a)), s.deskA);
        EXPECT_EQ(platform::FileExists(link(send, a)), s.sendA);
        EXPECT_EQ(platform::FileExists(link(desk, b)), s.deskB);
        EXPECT_EQ(platform::FileExists(link(send, b)), s.sendB);
        // The refresh moves the stored link paths to the current label. LowerPath makes the
        // comparison ignore case.
        EXPECT_EQ(LowerPath(paths.DesktopLinkPath), LowerPath(link(desk, s.label)));
        EXPECT_EQ(LowerPath(paths.SendToLinkPath), LowerPath(link(send, s.label)));
        for (const std::wstring& made : {link(desk, a), link(send, a), link(desk, b), link(send, b)}) {
            if (platform::FileExists(made)) {
                // Each link that is present must resolve to the program path, compared in lower
                // case.
                EXPECT_EQ(LowerPath(info.ReadShortcutTarget(made)), paths.ProgramPath) << made;
            }
        }
    }
    // Removes any links left behind. An ASSERT failure returns from the test before this point is
    // reached.
    for (const std::wstring& made : {link(desk, a), link(send, a), link(desk, b), link(send, b)}) DeleteFileW(made.c_str());
}

}  // namespace
