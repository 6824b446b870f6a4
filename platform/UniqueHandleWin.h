// One owner per handle kind: closed by its destructor with the function its
// kind needs, move-only, the "no handle" sentinel normalised to null once on
// the way in. Kernel handles and find handles take both null and
// INVALID_HANDLE_VALUE for "no handle"; the other kinds only null. Outside
// this file no handle is released by hand: the layer check refuses it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace platform {

namespace handlekind {

struct Kernel {
    using Type = HANDLE;
    static HANDLE Normalise(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
    static void Close(HANDLE h) { CloseHandle(h); }
};

struct Find {
    using Type = HANDLE;
    static HANDLE Normalise(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
    static void Close(HANDLE h) { FindClose(h); }
};

struct Icon {
    using Type = HICON;
    static HICON Normalise(HICON h) { return h; }
    static void Close(HICON h) { DestroyIcon(h); }
};

struct Menu {
    using Type = HMENU;
    static HMENU Normalise(HMENU h) { return h; }
    static void Close(HMENU h) { DestroyMenu(h); }
};

template <class G>
struct Gdi {
    using Type = G;
    static G Normalise(G h) { return h; }
    static void Close(G h) { DeleteObject(h); }
};

// Only a program that links comctl32 names this kind; the header itself
// asks nothing of it.
struct ImageList {
    using Type = HIMAGELIST;
    static HIMAGELIST Normalise(HIMAGELIST h) { return h; }
    static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};

struct Accelerators {
    using Type = HACCEL;
    static HACCEL Normalise(HACCEL h) { return h; }
    static void Close(HACCEL h) { DestroyAcceleratorTable(h); }
};

struct Library {
    using Type = HMODULE;
    static HMODULE Normalise(HMODULE h) { return h; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};

struct RegistryKey {
    using Type = HKEY;
    static HKEY Normalise(HKEY h) { return h; }
    static void Close(HKEY h) { RegCloseKey(h); }
};

}  // namespace handlekind

template <class Kind>
class UniqueOwner {
  public:
    using Type = typename Kind::Type;

    UniqueOwner() = default;  // so that an aggregate may leave it out
    explicit UniqueOwner(Type h) : h_(Kind::Normalise(h)) {}
    ~UniqueOwner() { reset(); }
    UniqueOwner(UniqueOwner&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueOwner& operator=(UniqueOwner&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;

    Type get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    Type release() { return std::exchange(h_, nullptr); }
    void reset(Type h = nullptr) {
        if (h_) Kind::Close(h_);
        h_ = Kind::Normalise(h);
    }

  private:
    Type h_ = nullptr;
};

using UniqueHandle = UniqueOwner<handlekind::Kernel>;      // CloseHandle
using UniqueFindHandle = UniqueOwner<handlekind::Find>;    // FindClose
using UniqueIcon = UniqueOwner<handlekind::Icon>;          // DestroyIcon; not for shared icons
using UniqueMenu = UniqueOwner<handlekind::Menu>;          // DestroyMenu
// ImageList_Destroy; not for a list a list view owns (set without LVS_SHAREIMAGELISTS)
using UniqueImageList = UniqueOwner<handlekind::ImageList>;
using UniqueAccelerators = UniqueOwner<handlekind::Accelerators>;  // DestroyAcceleratorTable
using UniqueLibrary = UniqueOwner<handlekind::Library>;   // FreeLibrary
using UniqueRegistryKey = UniqueOwner<handlekind::RegistryKey>;  // RegCloseKey; not for the predefined keys
template <class G>
using UniqueGdiObject = UniqueOwner<handlekind::Gdi<G>>;   // DeleteObject; UniqueGdiObject<HFONT>

// A window's device context from GetDC, given back with ReleaseDC to the
// same window. A null window is the screen.
class ScopedWindowDC {
  public:
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedWindowDC() { reset(); }
    ScopedWindowDC(ScopedWindowDC&& o) noexcept
        : window_(std::exchange(o.window_, nullptr)), dc_(std::exchange(o.dc_, nullptr)) {}
    ScopedWindowDC& operator=(ScopedWindowDC&& o) noexcept {
        if (this != &o) {
            reset();
            window_ = std::exchange(o.window_, nullptr);
            dc_ = std::exchange(o.dc_, nullptr);
        }
        return *this;
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    void reset() {
        if (dc_) ReleaseDC(window_, dc_);
        dc_ = nullptr;
        window_ = nullptr;
    }
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

}  // namespace platform
