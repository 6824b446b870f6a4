/*
 * Tests the owning wrappers for Windows handles of several kinds: kernel objects, file searches,
 * menus, GDI brushes, icons, accelerator tables, registry keys and loaded libraries. Each test
 * makes a raw object with the system call, hands it to a wrapper inside an inner scope, and after
 * that scope asks the system whether the object still exists. A move must pass the handle on and
 * leave the source empty, without closing anything.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/File.h"
#include "platform/UniqueHandleWin.h"

// Each owner closes its handle exactly once, through the function of its
// kind, and a move hands the handle over without closing it.
TEST(UniqueHandleWin, KernelHandlesCloseOnceAfterAMove) {
    // An unnamed manual-reset event is held by this handle alone, so whether it has been closed
    // shows in GetHandleInformation.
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
    // Fails only once b has closed the handle at the end of its scope; inside the scope the same
    // call succeeded.
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
    // INVALID_HANDLE_VALUE is not null, yet both wrappers must read it as empty.
    EXPECT_FALSE(platform::UniqueHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(platform::UniqueFindHandle(INVALID_HANDLE_VALUE));
}

TEST(UniqueHandleWin, FindHandlesEndTheirSearch) {
    const std::wstring dir = platform::MakeTempDirectory(L"mvt_find_");
    ASSERT_FALSE(dir.empty());
    WIN32_FIND_DATAW fd;
    HANDLE raw = nullptr;
    {
        // The pattern "\*" also matches the "." entry, so the search opens even though the new
        // folder holds no files.
        platform::UniqueFindHandle h(FindFirstFileW((dir + L"\\*").c_str(), &fd));
        ASSERT_TRUE(h);
        raw = h.get();
    }
    // Once the wrapper has ended the search, the raw value no longer continues it.
    EXPECT_FALSE(FindNextFileW(raw, &fd));  // the search is over
    EXPECT_TRUE(platform::RemoveTree(dir));
}

TEST(UniqueHandleWin, UserAndGdiObjectsAreDestroyed) {
    HMENU menu = CreatePopupMenu();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // A 32 by 32 mask at one bit per pixel takes 4 bytes a row, 32 rows, so 128 bytes each.
    const BYTE andMask[4 * 32] = {}, xorMask[4 * 32] = {};
    HICON icon = CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, andMask, xorMask);
    ASSERT_TRUE(menu && brush && icon);
    {
        platform::UniqueMenu m(menu);
        platform::UniqueGdiObject<HBRUSH> b(brush);
        platform::UniqueIcon i(icon);
        platform::UniqueMenu moved;
        // Move assignment into an empty wrapper must leave the menu alive until the new owner
        // goes.
        moved = std::move(m);
        EXPECT_TRUE(IsMenu(menu));
        EXPECT_NE(GetObjectType(brush), 0u);
    }
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(GetObjectType(brush), 0u);
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(icon, &info));
}

TEST(UniqueHandleWin, AcceleratorsLibrariesAndKeysAreReleased) {
    ACCEL one{FVIRTKEY | FCONTROL, 'Q', 100};
    HACCEL table = CreateAcceleratorTableW(&one, 1);
    ASSERT_NE(table, nullptr);
    { platform::UniqueAccelerators a(table); }
    // With no buffer the call returns the table's entry count; 0 means the table is gone.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 0);

    const wchar_t* path = L"Software\\MorvantideTests\\UniqueKey";
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    {
        platform::UniqueRegistryKey key(raw);
        EXPECT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    // The key handle kept in raw stops answering once the wrapper has closed it.
    EXPECT_NE(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // The test key and then its parent are removed, so the test leaves nothing behind under the
    // user's keys.
    RegDeleteKeyW(HKEY_CURRENT_USER, path);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MorvantideTests");

    // A library that nothing else holds leaves the process with its owner.
    const wchar_t* name = L"msimg32.dll";
    // Another holder would keep the library loaded, and the final check could not see it leave.
    if (GetModuleHandleW(name)) GTEST_SKIP() << "msimg32 is already loaded";
    {
        // Loaded only from the system folder, so the search cannot pick up a file of the same name
        // from elsewhere.
        platform::UniqueLibrary lib(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        ASSERT_TRUE(lib);
        EXPECT_EQ(GetModuleHandleW(name), lib.get());
    }
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
}
