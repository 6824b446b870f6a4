// The icons and manifest every built program carries, read from the
// program files as Explorer reads them: a program's own icon is its first
// group, the one Explorer shows for the file. Every group, the main
// program's window pictures too, holds 16, 24, 32, 48 and 256 pixels, each
// in 32-bit colour with alpha.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/MainWindowIds.h"
#include "init/InitIds.h"
#include "setup/SetupIds.h"
#include "starter/StarterIds.h"
#include "uninstall/UninstallIds.h"
#include "util/TestStrings.h"

namespace {

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD iconId;
};
struct GroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

using testutil::Wide;

struct Module {
    HMODULE h;
    explicit Module(const std::wstring& path)
        : h(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() {
        if (h) FreeLibrary(h);
    }
};

std::vector<BYTE> ResourceBytes(HMODULE m, LPCWSTR type, int id) {
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), type);
    if (!r) return {};
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(m, r)));
    return p ? std::vector<BYTE>(p, p + SizeofResource(m, r)) : std::vector<BYTE>{};
}

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    *reinterpret_cast<int*>(out) = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : -1;
    return FALSE;
}

// Width and colour depth of one icon image: a PNG (RGBA, 8 bits a channel)
// or a DIB whose height counts the mask too.
struct Image {
    int width = 0;
    bool rgba = false;
};
Image ReadImage(const std::vector<BYTE>& b) {
    Image img;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 26 && std::memcmp(b.data(), kPng, 8) == 0) {
        img.width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
        img.rgba = b[24] == 8 && b[25] == 6;
    } else if (b.size() >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, b.data(), sizeof(h));
        img.width = h.biWidth;
        img.rgba = h.biBitCount == 32 && h.biHeight == 2 * h.biWidth;
    }
    return img;
}

const struct {
    const char* path;
    std::vector<int> groups;  // the program's own icon first
} kPrograms[] = {
    {MVT_MVT_EXE, {IDI_MVT_PROGRAM, IDI_MVT_PICTURE, IDI_MVT_RUN, IDI_MVT_PROGRESS}},
    {MVT_INIT_EXE, {IDI_INIT}},
    {MVT_SETUP_EXE, {IDI_SETUP, IDI_SETUP_DRIVE}},
    {MVT_INSTALL_EXE, {1}},
    {MVT_STARTER_EXE, {IDI_STARTER}},
    {MVT_UNINSTALL_EXE, {IDI_UNINSTALL}},
};

TEST(ProgramResources, EveryGroupHoldsEverySizeIn32BitColour) {
    const std::set<int> kSizes = {16, 24, 32, 48, 256};
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.path);
        Module m(Wide(p.path));
        ASSERT_NE(m.h, nullptr) << GetLastError();
        int first = 0;
        EnumResourceNamesW(m.h, RT_GROUP_ICON, TakeFirst, reinterpret_cast<LONG_PTR>(&first));
        EXPECT_EQ(first, p.groups.front());
        for (int group : p.groups) {
            SCOPED_TRACE(group);
            const std::vector<BYTE> dir = ResourceBytes(m.h, RT_GROUP_ICON, group);
            ASSERT_GE(dir.size(), sizeof(GroupHeader));
            GroupHeader head;
            std::memcpy(&head, dir.data(), sizeof(head));
            ASSERT_EQ(dir.size(), sizeof(GroupHeader) + head.count * sizeof(GroupEntry));
            std::set<int> sizes;
            for (WORD i = 0; i < head.count; ++i) {
                GroupEntry e;
                std::memcpy(&e, dir.data() + sizeof(GroupHeader) + i * sizeof(GroupEntry), sizeof(e));
                const int size = e.width == 0 ? 256 : e.width;
                sizes.insert(size);
                EXPECT_EQ(e.bitCount, 32) << size;
                const Image img = ReadImage(ResourceBytes(m.h, RT_ICON, e.iconId));
                EXPECT_EQ(img.width, size);
                EXPECT_TRUE(img.rgba) << size;
            }
            EXPECT_EQ(sizes, kSizes);
        }
    }
}

// A program's 16-pixel icon on a caption bar of the padlock's own blue:
// its outermost pixels are light, so that its outline stands out there.
TEST(ProgramResources, SmallIconsStandOutOnABlueCaption) {
    constexpr std::uint32_t kCaption = 0x2a6fd6;  // 0xRRGGBB
    constexpr int kSize = 16;
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.path);
        Module m(Wide(p.path));
        ASSERT_NE(m.h, nullptr) << GetLastError();
        const HICON icon = static_cast<HICON>(
            LoadImageW(m.h, MAKEINTRESOURCEW(p.groups.front()), IMAGE_ICON, kSize, kSize, 0));
        ASSERT_NE(icon, nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        auto* px = static_cast<std::uint32_t*>(bits);
        std::fill(px, px + kSize * kSize, kCaption);
        DrawIconEx(dc, 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL);
        GdiFlush();
        auto at = [&](int x, int y) {
            return x < 0 || y < 0 || x >= kSize || y >= kSize ? kCaption : (px[y * kSize + x] & 0xFFFFFF);
        };
        // The icon's border: its pixels beside one of the caption's.
        double light = 0;
        int border = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (at(x, y) == kCaption) continue;
                if (at(x - 1, y) != kCaption && at(x + 1, y) != kCaption && at(x, y - 1) != kCaption &&
                    at(x, y + 1) != kCaption)
                    continue;
                const std::uint32_t c = at(x, y);
                light += 0.299 * (c >> 16) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
                ++border;
            }
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DestroyIcon(icon);
        ASSERT_GT(border, 0);
        EXPECT_GT(light / border, 150.0) << border << " border pixels";  // the caption: 102
    }
}

// No program handles WM_DPICHANGED: each declares system awareness, so
// that Windows scales its windows on a monitor of another DPI instead of
// leaving them at the first monitor's size.
TEST(ProgramResources, EveryProgramDeclaresSystemDpiAwareness) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.path);
        Module m(Wide(p.path));
        ASSERT_NE(m.h, nullptr) << GetLastError();
        const std::vector<BYTE> bytes = ResourceBytes(m.h, RT_MANIFEST, 1);
        const std::string manifest(bytes.begin(), bytes.end());
        EXPECT_NE(manifest.find(">system</dpiAwareness>"), std::string::npos);
        EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
        EXPECT_EQ(manifest.find("PerMonitor"), std::string::npos);
        EXPECT_EQ(manifest.find("/pm<"), std::string::npos);
    }
}

}  // namespace
