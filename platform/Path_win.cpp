#include "platform/Path.h"

#include <windows.h>

// The invariant locale maps one character to one, as the file system's
// own case table does, whatever the user's language.
static wchar_t MapCase(wchar_t c, DWORD how) {
    wchar_t out = c;
    return LCMapStringW(LOCALE_INVARIANT, how, &c, 1, &out, 1) == 1 ? out : c;
}

wchar_t UpperPathChar(wchar_t c) {
    if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 0x20) : c;
    return MapCase(c, LCMAP_UPPERCASE);
}

wchar_t LowerPathChar(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 0x20) : c;
    return MapCase(c, LCMAP_LOWERCASE);
}
