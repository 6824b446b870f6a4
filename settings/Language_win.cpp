// Win32 side of the text table: resources, the UI language, the combo box.
#include <windows.h>

#include "platform/UniqueHandleWin.h"
#include "settings/IniSystem.h"
#include "settings/Language.h"

namespace {

// Type 10 is RCDATA. The span points into the loaded module and is empty when the resource is
// missing, cannot be loaded, or has no bytes.
std::span<const std::uint8_t> ResourceBytes(HMODULE module, int resourceId) {
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {};
    const DWORD size = SizeofResource(module, info);
    HGLOBAL data = LoadResource(module, info);
    const void* p = data ? LockResource(data) : nullptr;
    if (!p || size == 0) return {};
    return {static_cast<const std::uint8_t*>(p), size};
}

}  // namespace

// A missing resource gives an empty span, which decodes to empty text.
std::wstring ReadTextResource(HINSTANCE__* module, int resourceId) {
    return DecodeTextResource(ResourceBytes(module, resourceId), ini::AnsiToWide);
}

std::wstring ReadAgreementText(HINSTANCE__* module, int resourceId) {
    return DecodeAgreementText(resourceId, ResourceBytes(module, resourceId));
}

// KERNEL32 is loaded from the system directory only and freed on return. A missing library or
// function gives 0, which StartLanguageFor maps to English.
std::uint16_t UserDefaultUiLanguage() {
    // Looked up at run time: older systems lack the function.
    const platform::UniqueLibrary kernel(LoadLibraryExW(L"KERNEL32.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!kernel) return 0;
    using Fn = LANGID(WINAPI*)();
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel.get(), "GetUserDefaultUILanguage")));
    return fn ? fn() : 0;
}

int C_LANGUAGE::LoadResourceLanguages() {
    // module_ is read when each resource is read, so SetResourceModule must come first.
    return LoadResourceLanguagesWith([this](int id) { return ReadTextResource(module_, id); });
}

std::wstring C_LANGUAGE::LicenseAgreementText() const {
    return ReadAgreementText(module_, AgreementResourceFor(current_));
}

void C_LANGUAGE::AddLanguageCombo(HWND__* dialog, int id, int x, int y) const {
    // Dialog units are mapped to pixels; the height covers the dropped-down list, not just the
    // closed box.
    RECT r = {x, y, x + 80, y + 64};  // 64 units is the dropped-down height
    MapDialogRect(dialog, &r);
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // Gives the combo the dialog's font without redrawing it.
    if (combo) SendMessageW(combo, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}

void C_LANGUAGE::FillLanguageCombo(HWND__* dialog, int id) const {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    const std::wstring current = GetText(2);
    int select = -1;
    // Entries appear in ComboOrder. The first one whose name equals the current language's name
    // exactly is selected; failed adds (negative index) are skipped.
    for (int language : ComboOrder()) {
        const std::wstring name = GetLanguageText(language, 2);
        const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Exact comparison: CB_FINDSTRINGEXACT ignores case.
        if (select < 0 && at >= 0 && name == current) select = static_cast<int>(at);
    }
    if (select >= 0) SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

int C_LANGUAGE::SelectLanguageByName(HWND__* dialog, int id) {
    HWND combo = GetDlgItem(dialog, id);
    std::wstring name;
    const LRESULT sel = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (sel != CB_ERR) {
        const LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (len > 0) {
            // Room for the terminator that CB_GETLBTEXT writes.
            std::wstring buf(static_cast<std::size_t>(len) + 1, L'\0');
            const LRESULT got =
                SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf.data()));
            if (got > 0) name.assign(buf.c_str(), static_cast<std::size_t>(got));
        }
    }
    // No combo or no selection leaves the name empty, which matches a language whose name is empty
    // or else gives English. Always returns 1.
    current_ = LanguageIndexByName(name);
    return 1;
}
