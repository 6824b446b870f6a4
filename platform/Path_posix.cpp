#include "platform/Path.h"

// Fixed pairs, so that no locale changes what a path compares equal to.
// Latin-1 letters pair up 0x20 apart except the signs U+00D7 and U+00F7;
// U+00DF has no capital, U+00FF's is U+0178. Greek small letters pair up
// 0x20 apart but for the final sigma; Cyrillic's basic letters 0x20 and
// their extensions 0x50 apart.
wchar_t UpperPathChar(wchar_t c) {
    const auto u = static_cast<unsigned>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<wchar_t>(u - 0x20);
    if (u == 0xFF) return static_cast<wchar_t>(0x178);
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 0x50);
    return c;
}

wchar_t LowerPathChar(wchar_t c) {
    const auto u = static_cast<unsigned>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<wchar_t>(u + 0x20);
    if (u == 0x178) return static_cast<wchar_t>(0xFF);
    if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return static_cast<wchar_t>(u + 0x20);
    if (u >= 0x410 && u <= 0x42F) return static_cast<wchar_t>(u + 0x20);
    if (u >= 0x400 && u <= 0x40F) return static_cast<wchar_t>(u + 0x50);
    return c;
}
