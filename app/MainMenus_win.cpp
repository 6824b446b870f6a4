/*
 * Turns the portable menu tables into Win32 menus and an accelerator table. Items are first
 * appended in table order, and then every text is set by command id from the current language, the
 * same pass the window repeats after a language change. Each handle is held in a UniqueMenu until
 * it is handed on, and a failure partway through returns an empty handle.
 */
#include <windows.h>

#include <vector>

#include "app/MainMenus.h"
#include "app/MainMenusWin.h"
#include "platform/UniqueHandleWin.h"
#include "ui/DialogHelpersWin.h"
#include "settings/Language.h"

namespace {

void AppendItems(HMENU popup, std::span<const menu::Item> items) {
    for (const menu::Item& item : items) {
        // Separators carry no text; each command item is appended with a fixed text that the
        // Set...Texts pass overwrites before the Build functions return.
        if (item.command == 0)
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.command), L"xxx");
    }
}

void SetItemText(HMENU menu, UINT item, bool byPosition, const std::wstring& text) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    // The const_cast is needed only because the MENUITEMINFOW field is non-const; with
    // MIIM_STRING, SetMenuItemInfoW only reads the text.
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu, item, byPosition ? TRUE : FALSE, &info);
}

void SetItemTexts(HMENU menu, std::span<const menu::Item> items, const C_LANGUAGE& texts) {
    for (const menu::Item& item : items)
        if (item.command != 0) SetItemText(menu, static_cast<UINT>(item.command), false, menu::ItemText(texts, item));
}

}  // namespace

platform::UniqueMenu BuildMainMenu(const C_LANGUAGE& texts, bool padProgramMissing) {
    platform::UniqueMenu bar(CreateMenu());
    if (!bar) return {};
    for (const menu::Popup& p : menu::MainMenuTable()) {
        platform::UniqueMenu popup(CreatePopupMenu());
        if (!popup) return {};
        AppendItems(popup.get(), p.items);
        // If appending fails, popup still holds its menu when the function returns.
        if (!AppendMenuW(bar.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.get()), L"xxx"))
            return {};
        // Released only after the bar has taken the pop-up, so the handle is never held by two
        // owners.
        popup.release();  // the bar owns it now
    }
    // Greyed by command id, and MF_BYCOMMAND also searches the pop-ups.
    if (padProgramMissing) EnableMenuItem(bar.get(), menu::kCreatePad, MF_BYCOMMAND | MF_GRAYED);
    SetMainMenuTexts(bar.get(), texts);
    return bar;
}

void SetMainMenuTexts(HMENU menuBar, const C_LANGUAGE& texts) {
    UINT position = 0;
    for (const menu::Popup& p : menu::MainMenuTable()) {
        // Pop-up titles have no command id, so they are addressed by position in table order: 0 is
        // File, 1 Extras, 2 Help.
        SetItemText(menuBar, position, true, texts.GetText(p.textId));
        SetItemTexts(menuBar, p.items, texts);  // by command: found in the pop-ups too
        ++position;
    }
}

platform::UniqueMenu BuildTrayMenu(const C_LANGUAGE& texts, bool markDefault) {
    platform::UniqueMenu tray(CreatePopupMenu());
    if (!tray) return {};
    AppendItems(tray.get(), menu::TrayMenuTable());
    if (markDefault) SetMenuItemMark(tray.get(), -1);
    SetTrayMenuTexts(tray.get(), texts);
    return tray;
}

void SetTrayMenuTexts(HMENU trayMenu, const C_LANGUAGE& texts) { SetItemTexts(trayMenu, menu::TrayMenuTable(), texts); }

HACCEL BuildAccelerators() {
    std::vector<ACCEL> entries;
    for (const menu::Accelerator& a : menu::MainAcceleratorTable())
        entries.push_back(ACCEL{a.flags, a.key, a.command});
    // Returns null on failure; the caller destroys the table.
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}
