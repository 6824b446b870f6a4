// The main window's menu bar, its tray menu and its accelerators as data:
// the window builds them from these tables (MainMenusWin.h) and sets their
// texts again from the text table whenever the language changes. Portable.
#pragma once
#include <cstdint>
#include <span>
#include <string>

class C_LANGUAGE;

namespace menu {

// Command ids of the menu bar, the tray menu and the accelerators.
enum Command : int {
    kActivatePassphrase = 40002,
    kManagePassphrases = 40003,
    kCryptFile = 40004,
    kCryptFolder = 40005,
    kFavorites = 40006,
    kSettings = 40008,
    kExit = 40009,
    kReferenceCheck = 40101,
    kCreatePad = 40102,
    kSaveProgramFiles = 40103,
    kWipeFile = 40105,
    kWipeFolder = 40106,
    kHelpTopics = 40201,
    kLicense = 40202,
    kAbout = 40203,
    kTrayOpen = 41000,
    kTrayActivate = 41001,
    kTrayCryptFile = 41002,
    kTrayCryptFolder = 41003,
    kTrayFavorites = 41004,
    kTrayExit = 41014,
};

// The shortcut shown after a tab; the Ctrl word comes from the text table,
// so that German reads "Strg".
enum class Shortcut { None, CtrlA, CtrlF, AltF4, F1 };

// command 0 is a separator.
struct Item {
    int command;
    int textId;
    Shortcut shortcut = Shortcut::None;
};
struct Popup {
    int textId;
    std::span<const Item> items;
};

std::span<const Popup> MainMenuTable();
std::span<const Item> TrayMenuTable();

// The item's text in the table's current language, with its shortcut.
std::wstring ItemText(const C_LANGUAGE& texts, const Item& item);

// ACCEL flags, as Windows defines them.
inline constexpr std::uint8_t kVirtKey = 0x01, kNoInvert = 0x02, kControl = 0x08, kAlt = 0x10;

struct Accelerator {
    std::uint8_t flags;
    std::uint16_t key;
    std::uint16_t command;
};
std::span<const Accelerator> MainAcceleratorTable();

}  // namespace menu
