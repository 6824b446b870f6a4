/*
 * Reads one resource out of another program file, loaded as data only, and turns an RCDATA
 * resource into text. LoadModuleResource copies the resource's bytes out while the module is
 * loaded; ResourceText then picks a decoding from those bytes: byte-order mark first, then
 * agreement id, else the ANSI code page.
 */
#include "ui/ModuleResourceWin.h"

#include <windows.h>

#include "platform/UniqueHandleWin.h"
#include "settings/IniSystem.h"
#include "settings/Language.h"

std::vector<std::uint8_t> LoadModuleResource(const std::wstring& modulePath, const wchar_t* type, int id) {
    if (modulePath.empty()) return {};
    // As a data file: nothing of the module runs, and its imports are not loaded.
    const platform::UniqueLibrary module(LoadLibraryExW(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return {};
    std::vector<std::uint8_t> bytes;
    if (HRSRC info = FindResourceW(module.get(), MAKEINTRESOURCEW(id), type)) {
        const DWORD size = SizeofResource(module.get(), info);
        HGLOBAL data = LoadResource(module.get(), info);
        const void* p = data ? LockResource(data) : nullptr;
        // The bytes are copied because the locked pointer lies in the module, which is released
        // again when this function returns.
        if (p && size > 0) bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
    }
    return bytes;
}

std::wstring ResourceText(const std::wstring& modulePath, int id) {
    const std::vector<std::uint8_t> bytes = LoadModuleResource(modulePath, MAKEINTRESOURCEW(10) /* RT_RCDATA */, id);
    // The mark is checked before the id, so an agreement text saved as UTF-16LE still decodes as
    // UTF-16.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DecodeTextResource(bytes, ini::AnsiToWide);
    if (id == kAgreementGermanResource || id == kAgreementEnglishResource || id == kAgreementFrenchResource)
        return DecodeAgreementText(id, bytes);
    return DecodeTextResource(bytes, ini::AnsiToWide);
}
