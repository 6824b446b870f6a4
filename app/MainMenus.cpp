/*
 * Holds the menu bar, the tray menu and the accelerators as constexpr tables and hands them out as
 * spans. ItemText builds each label from the text table and adds the shown shortcut. A command of
 * 0 marks a separator, and the shortcuts written in the labels mirror the entries in
 * kAccelerators.
 */
#include "app/MainMenus.h"

#include "app/MainTexts.h"
#include "settings/Language.h"

namespace menu {

namespace {

// A shortcut here only shows the key in the label; the matching entry in kAccelerators is what
// makes the key work, so the two tables must change together.
constexpr Item kFileItems[] = {
    {kActivatePassphrase, txt::kMenuActivatePassphrase, Shortcut::CtrlA},
    {kManagePassphrases, txt::kMenuManagePassphrases},
    {0, 0},
    {kCryptFile, txt::kTrayCryptFile},
    {kCryptFolder, txt::kTrayCryptFolderOrDrive},
    {kFavorites, txt::kFavorites, Shortcut::CtrlF},
    {0, 0},
    {kSettings, txt::kMenuSettings},
    {0, 0},
    {kExit, txt::kMenuExit, Shortcut::AltF4},
};
constexpr Item kExtrasItems[] = {
    {kReferenceCheck, txt::kMenuReferenceCheck},
    {kCreatePad, txt::kMenuCreatePad},
    {0, 0},
    {kSaveProgramFiles, txt::kMenuSaveProgramFiles},
    {0, 0},
    {kWipeFile, txt::kMenuWipeFile},
    {kWipeFolder, txt::kMenuWipeFolderOrDrive},
};
constexpr Item kHelpItems[] = {
    {kHelpTopics, txt::kMenuHelpTopics, Shortcut::F1},
    {0, 0},
    {kLicense, txt::kMenuLicense},
    {kAbout, txt::kMenuAbout},
};
constexpr Popup kMainMenu[] = {
    {txt::kMenuFile, kFileItems},
    {txt::kMenuExtras, kExtrasItems},
    {txt::kMenuHelp, kHelpItems},
};

// The tray items use their own 41000-range command ids but share texts with the File menu.
constexpr Item kTrayItems[] = {
    {kTrayOpen, txt::kTrayOpen},
    {kTrayActivate, txt::kActivatePassphrase},
    {0, 0},
    {kTrayCryptFile, txt::kTrayCryptFile},
    {kTrayCryptFolder, txt::kTrayCryptFolderOrDrive},
    {kTrayFavorites, txt::kFavorites},
    {0, 0},
    {kTrayExit, txt::kTrayExit},
};

constexpr std::uint16_t kKeyF1 = 0x70, kKeyF4 = 0x73;
// Every entry is a virtual key with no menu inversion; the letters 'A' and 'F' serve directly as
// their virtual-key codes.
constexpr Accelerator kAccelerators[] = {
    {kVirtKey | kNoInvert | kControl, 'A', kActivatePassphrase},
    {kVirtKey | kNoInvert | kControl, 'F', kFavorites},
    {kVirtKey | kNoInvert | kAlt, kKeyF4, kExit},
    {kVirtKey | kNoInvert, kKeyF1, kHelpTopics},
};

}  // namespace

std::span<const Popup> MainMenuTable() { return kMainMenu; }
std::span<const Item> TrayMenuTable() { return kTrayItems; }
std::span<const Accelerator> MainAcceleratorTable() { return kAccelerators; }

std::wstring ItemText(const C_LANGUAGE& texts, const Item& item) {
    std::wstring text = texts.GetText(item.textId);
    switch (item.shortcut) {
        case Shortcut::None: break;
        // The Ctrl word comes from the text table, while Alt and the F keys are written as fixed
        // text.
        case Shortcut::CtrlA: text += L"\t" + texts.GetText(txt::kCtrlKey) + L"+A"; break;
        case Shortcut::CtrlF: text += L"\t" + texts.GetText(txt::kCtrlKey) + L"+F"; break;
        case Shortcut::AltF4: text += L"\tAlt+F4"; break;
        case Shortcut::F1: text += L"\tF1"; break;
    }
    return text;
}

}  // namespace menu
