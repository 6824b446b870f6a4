// The splash window: the picture at its natural size in a topmost frame,
// the start-up rule, and a close by the user that asks the program to end
// and leaves no dead owner behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ProgramWinTestUtil.h"
#include "app/SplashIds.h"
#include "app/SplashWin.h"

using namespace dlgtest;

namespace {

// A 24-bit bottom-up BMP file of one colour.
testutil::Bytes BmpFile(int width, int height) {
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t pixels = static_cast<std::uint32_t>(stride * height);
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + pixels;
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    testutil::Bytes b(fh.bfSize, 0x80);
    std::memcpy(b.data(), &fh, sizeof(fh));
    std::memcpy(b.data() + sizeof(fh), &ih, sizeof(ih));
    return b;
}

// The window gets only what it takes: the dialog state and the picture.
struct Splash : ::testing::Test {
    testutil::TempDir dir{L"mvt_splash_"};
    DialogState dialogs;
    const std::wstring bitmap = dir / L"mvt.bmp";
};

TEST_F(Splash, WantedOnlyWithSettingNoPathAndPicture) {
    SplashChoice choice{1, false, bitmap};
    EXPECT_FALSE(SplashWanted(choice));  // no picture yet
    ASSERT_TRUE(testutil::WriteBytes(bitmap, BmpFile(8, 8)));
    EXPECT_TRUE(SplashWanted(choice));
    choice.pathGiven = true;
    EXPECT_FALSE(SplashWanted(choice));
    choice.pathGiven = false;
    choice.viewSplash = 0;
    EXPECT_FALSE(SplashWanted(choice));
}

TEST_F(Splash, ShowsThePictureAtItsSizeOnTop) {
    ASSERT_TRUE(testutil::WriteBytes(bitmap, BmpFile(200, 60)));
    SplashWindow splash(dialogs);
    ASSERT_TRUE(splash.Show(bitmap));
    HWND w = splash.Owner();
    ASSERT_TRUE(w);
    EXPECT_EQ(dialogs.CurrentDialog.load(), w);
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetWindowLongW(w, GWL_STYLE) & WS_CAPTION, WS_CAPTION);  // a border, no caption bar
    HWND picture = GetDlgItem(w, IDC_SPLASH_PICTURE);
    ASSERT_TRUE(picture);
    RECT pr{}, cr{};
    GetWindowRect(picture, &pr);
    GetClientRect(w, &cr);
    EXPECT_EQ(pr.right - pr.left, 200);
    EXPECT_EQ(pr.bottom - pr.top, 60);
    // One dialog unit of room each way.
    EXPECT_GT(cr.right, 200);
    EXPECT_LT(cr.right, 210);
    EXPECT_GT(cr.bottom, 60);
    EXPECT_LT(cr.bottom, 80);
    EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_GT(splash.TimeLeft().count(), 0);
    ui::Screenshot(w, L"splash");
    splash.End();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(splash.Owner(), nullptr);
    EXPECT_FALSE(dialogs.EndRequested);
}

// Alt+F4 on the splash ends the program; the start-up message boxes after
// it must get no owner rather than the closed window.
TEST_F(Splash, ClosedByTheUserAsksTheEndAndOwnsNothing) {
    ASSERT_TRUE(testutil::WriteBytes(bitmap, BmpFile(50, 20)));
    SplashWindow splash(dialogs);
    ASSERT_TRUE(splash.Show(bitmap));
    HWND w = splash.Owner();
    ASSERT_TRUE(w);
    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindow(w); }));
    EXPECT_TRUE(dialogs.EndRequested);
    EXPECT_EQ(splash.Owner(), nullptr);
    EXPECT_EQ(dialogs.CurrentDialog.load(), nullptr);
    splash.WaitMinimum();  // returns at once: nothing left to keep
}

TEST_F(Splash, MissingPictureGivesAnEmptyFrame) {
    SplashWindow splash(dialogs);
    ASSERT_TRUE(splash.Show(dir / L"none.bmp"));
    HWND picture = GetDlgItem(splash.Owner(), IDC_SPLASH_PICTURE);
    ASSERT_TRUE(picture);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

}  // namespace
