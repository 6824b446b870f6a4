#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/File.h"
#include "platform/UniqueHandleWin.h"

// Each owner closes its handle exactly once, through the function of its
// kind, and a move hands the handle over without closing it.
TEST(UniqueHandleWin, KernelHandlesCloseOnceAfterAMove) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        platform::UniqueHandle a(raw);
        platform::UniqueHandle b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
    EXPECT_FALSE(platform::UniqueHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(platform::UniqueFindHandle(INVALID_HANDLE_VALUE));
}

TEST(UniqueHandleWin, FindHandlesEndTheirSearch) {
    const std::wstring dir = platform::MakeTempDirectory(L"mvt_find_");
    ASSERT_FALSE(dir.empty());
    WIN32_FIND_DATAW fd;
    HANDLE raw = nullptr;
    {
        platform::UniqueFindHandle h(FindFirstFileW((dir + L"\\*").c_str(), &fd));
        ASSERT_TRUE(h);
        raw = h.get();
    }
    EXPECT_FALSE(FindNextFileW(raw, &fd));  // the search is over
    EXPECT_TRUE(platform::RemoveTree(dir));
}

TEST(UniqueHandleWin, UserAndGdiObjectsAreDestroyed) {
    HMENU menu = CreatePopupMenu();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const BYTE andMask[4 * 32] = {}, xorMask[4 * 32] = {};
    HICON icon = CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, andMask, xorMask);
    ASSERT_TRUE(menu && brush && icon);
    {
        platform::UniqueMenu m(menu);
        platform::UniqueGdiObject<HBRUSH> b(brush);
        platform::UniqueIcon i(icon);
        platform::UniqueMenu moved;
        moved = std::move(m);
        EXPECT_TRUE(IsMenu(menu));
        EXPECT_NE(GetObjectType(brush), 0u);
    }
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(GetObjectType(brush), 0u);
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(icon, &info));
}
