/*
 * Loading, the stock outcome icons, the fixed font and the tray icon record of the main window's
 * resources are checked against the real system, and ReleaseMainResources is checked to destroy
 * what loading made. The test program has no icon resources, so only the stock outcome icons load.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "app/MainStateWin.h"

namespace {

int IconWidth(HICON icon) {
    // GetIconInfo hands back bitmaps that the caller must delete. A failure yields width 0, so the
    // size checks fail instead of crashing.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bm{};
    // Monochrome icons have no colour bitmap, and the mask has the same width, so it serves as the
    // fallback.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

// The outcome icons come from the system's stock set in both sizes; the
// program icons are missing here (this test has no icon resources).
TEST(MainResources, OutcomeIconsLoadInBothSizesAndAreReleased) {
    MainResources r;
    LoadMainIcons(r, GetModuleHandleW(nullptr));
    EXPECT_EQ(r.ProgramIcon32.get(), nullptr);
    for (OutcomeIcon o : {OutcomeIcon::Fatal, OutcomeIcon::Warning, OutcomeIcon::AlreadyOrForeign}) {
        SCOPED_TRACE(static_cast<int>(o));
        EXPECT_EQ(IconWidth(OutcomeIconHandle(r, o, false)), 16);
        EXPECT_EQ(IconWidth(OutcomeIconHandle(r, o, true)), 32);
    }
    EXPECT_EQ(IconWidth(OutcomeIconHandle(r, OutcomeIcon::Refused, false)), 16);
    EXPECT_NE(OutcomeIconHandle(r, OutcomeIcon::Fatal, false), OutcomeIconHandle(r, OutcomeIcon::Warning, false));
    EXPECT_EQ(OutcomeIconHandle(r, OutcomeIcon::None, false), nullptr);

    const HICON fatal = r.FatalIcon16.get();
    ReleaseMainResources(r);
    EXPECT_EQ(r.FatalIcon16.get(), nullptr);
    ICONINFO info{};
    // GetIconInfo fails on a destroyed icon handle, which shows the release really freed it.
    EXPECT_FALSE(GetIconInfo(fatal, &info));  // destroyed, not leaked
}

TEST(MainResources, FixedFontIsNinePointCourierNew) {
    const LOGFONTW lf = InitFixedFont();
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A negative height asks for character height in points. At 96 dpi this is -(9*96)/72 = -12.
    EXPECT_EQ(lf.lfHeight, -(9 * dpi) / 72);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfItalic | lf.lfUnderline | lf.lfStrikeOut | lf.lfPitchAndFamily, 0);
    EXPECT_STREQ(lf.lfFaceName, L"Courier New");
    MainResources r;
    ASSERT_TRUE(CreateFixedFont(r).Ok());
    ReleaseMainResources(r);
    EXPECT_EQ(r.FixedFont.get(), nullptr);
}

TEST(MainResources, TrayRecordTipIsCutTo127Characters) {
    MainResources r;
    // FillTrayIconData only stores the window handle, so a made-up value is enough.
    const HWND w = reinterpret_cast<HWND>(0x1234);
    FillTrayIconData(r, w, GetModuleHandleW(nullptr), std::wstring(300, L'x'));
    EXPECT_EQ(r.TrayIconData.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(r.TrayIconData.hWnd, w);
    EXPECT_EQ(r.TrayIconData.uFlags, UINT{NIF_MESSAGE | NIF_ICON | NIF_TIP});
    EXPECT_EQ(r.TrayIconData.uCallbackMessage, 1424u);
    // szTip holds 128 characters, so 127 of the 300 fit, plus the terminating null.
    EXPECT_EQ(std::wstring(r.TrayIconData.szTip), std::wstring(127, L'x'));
}

}  // namespace
