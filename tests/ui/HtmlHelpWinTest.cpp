/*
 * Opens each help file built with the program in the system help viewer, waits for a window with
 * that file's title, then checks that CloseAllHelp for the owner closes or hides it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "WindowsInfoTestUtil.h"
#include "ui/HtmlHelp.h"

using namespace witest;

namespace {

std::wstring HelpFile(const wchar_t* name) {
    // L"" makes the narrow path macro wide; its forward slashes become backslashes.
    std::wstring dir = L"" MVT_HELP_DIR;
    std::replace(dir.begin(), dir.end(), L'/', L'\\');
    return dir + L"\\" + name;
}

}  // namespace

TEST(HtmlHelp, HelpFilesOpenInTheViewerAndClose) {
    cHtmlHelp help;
    ASSERT_TRUE(help.IsHelpAvailable());
    help.CloseAllHelp(nullptr);  // nothing open: no effect
    const struct {
        const wchar_t *file, *title;
    } files[] = {{L"mvt_en.chm", L"Morvantide Help"}, {L"mvt_de.chm", L"Morvantide Hilfe"}};
    for (const auto& f : files) {
        // The trace tells the cases apart by the length of the file name.
        SCOPED_TRACE(testing::Message() << static_cast<int>(wcslen(f.file)));
        ASSERT_NE(GetFileAttributesW(HelpFile(f.file).c_str()), INVALID_FILE_ATTRIBUTES);
        HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        HWND viewer = help.ShowHelp(owner, HelpFile(f.file), 100, 100);
        EXPECT_NE(viewer, nullptr);
        HWND found = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (found = FindOwnWindow(L"", f.title)) != nullptr; }));
        help.CloseAllHelp(owner);
        if (found) {
            // Closing counts as done whether the viewer window is destroyed or only hidden.
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(found) || !IsWindowVisible(found); }));
        }
        DestroyWindow(owner);
    }
}
