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

struct Splash : ::testing::Test {
    testutil::TempDir dir{L"mvt_splash_"};
    std::unique_ptr<MainProgram> p = MakeProgram(dir.path);
    MainState& s = p->State;
};

TEST_F(Splash, WantedOnlyWithSettingNoPathAndPicture) {
    p->Objects.Settings.I_VIEWSPLASH(1);
    EXPECT_FALSE(SplashWanted(*p));  // no picture yet
    ASSERT_TRUE(testutil::WriteBytes(s.Paths.SplashBitmapPath, BmpFile(8, 8)));
    EXPECT_TRUE(SplashWanted(*p));
    s.PathGiven = true;
    EXPECT_FALSE(SplashWanted(*p));
    s.PathGiven = false;
    p->Objects.Settings.I_VIEWSPLASH(0);
    EXPECT_FALSE(SplashWanted(*p));
}

TEST_F(Splash, ShowsThePictureAtItsSizeOnTop) {
    ASSERT_TRUE(testutil::WriteBytes(s.Paths.SplashBitmapPath, BmpFile(200, 60)));
    SplashWindow splash(s.Dialogs);
    ASSERT_TRUE(splash.Show(s.Paths.SplashBitmapPath));
    HWND w = splash.Owner();
    ASSERT_TRUE(w);
    EXPECT_EQ(s.Dialogs.CurrentDialog.load(), w);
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
    EXPECT_FALSE(s.Dialogs.EndRequested);
}

// Alt+F4 on the splash ends the program; the start-up message boxes after
// it must get no owner rather than the closed window.
TEST_F(Splash, ClosedByTheUserAsksTheEndAndOwnsNothing) {
    ASSERT_TRUE(testutil::WriteBytes(s.Paths.SplashBitmapPath, BmpFile(50, 20)));
    SplashWindow splash(s.Dialogs);
    ASSERT_TRUE(splash.Show(s.Paths.SplashBitmapPath));
    HWND w = splash.Owner();
    ASSERT_TRUE(w);
    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindow(w); }));
    EXPECT_TRUE(s.Dialogs.EndRequested);
    EXPECT_EQ(splash.Owner(), nullptr);
    EXPECT_EQ(s.Dialogs.CurrentDialog.load(), nullptr);
    splash.WaitMinimum();  // returns at once: nothing left to keep
}

TEST_F(Splash, MissingPictureGivesAnEmptyFrame) {
    SplashWindow splash(s.Dialogs);
    ASSERT_TRUE(splash.Show(dir / L"none.bmp"));
    HWND picture = GetDlgItem(splash.Owner(), IDC_SPLASH_PICTURE);
    ASSERT_TRUE(picture);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

}  // namespace
