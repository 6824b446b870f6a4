/*
 * Tests conversion between little-endian UTF-16 bytes and wide strings, both ways and as a round
 * trip. Decoding keeps a byte order mark as a character, drops an odd last byte, joins surrogate
 * pairs and keeps unpaired halves unchanged. Encoding writes the mark only when asked, and
 * appending never writes one.
 */
#include <gtest/gtest.h>

#include "platform/Utf16.h"

using Bytes = std::vector<std::uint8_t>;

// In the pair case the bytes give units D83D and DD12, and ((0xD83D - 0xD800) << 10) + (0xDD12 -
// 0xDC00) + 0x10000 is 0x1F512.
TEST(Utf16, DecodesLittleEndianUnits) {
    const struct { const char* what; Bytes bytes; std::wstring want; } kCases[] = {
        {"nothing", {}, L""},
        {"low byte first", {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20}, L"A\u00E9\u20AC"},
        {"the mark stays", {0xFF, 0xFE, 0x41, 0x00}, L"\uFEFFA"},
        {"an odd last byte is dropped", {0x41, 0x00, 0x42}, L"A"},
        {"a pair is one code point", {0x3D, 0xD8, 0x12, 0xDD}, L"\U0001F512"},
        {"a pair cut at the end keeps its first half", {0x41, 0x00, 0x3D, 0xD8}, std::wstring(L"A") + wchar_t(0xD83D)},
        {"a lone second half stays", {0x12, 0xDD, 0x41, 0x00}, std::wstring(1, wchar_t(0xDD12)) + L"A"},
        {"a first half before a letter stays", {0x3D, 0xD8, 0x41, 0x00}, std::wstring(1, wchar_t(0xD83D)) + L"A"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::Utf16LeToWide(c.bytes), c.want);
    }
}

TEST(Utf16, EncodesLittleEndianUnits) {
    const struct { const char* what; std::wstring text; bool mark; Bytes want; } kCases[] = {
        {"nothing", L"", false, {}},
        {"only the mark", L"", true, {0xFF, 0xFE}},
        {"low byte first", L"A\u00E9\u20AC", false, {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20}},
        {"after the mark", L"A", true, {0xFF, 0xFE, 0x41, 0x00}},
        {"a code point beyond 16 bits is a pair", L"\U0001F512", false, {0x3D, 0xD8, 0x12, 0xDD}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::WideToUtf16Le(c.text, c.mark), c.want);
        // The leading 0x01 checks that appending keeps what is already there and adds no mark; the
        // expected bytes are the encoded ones with the two mark bytes left off.
        Bytes appended = {0x01};
        platform::AppendUtf16Le(appended, c.text);
        EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()),
                  Bytes(c.want.begin() + (c.mark ? 2 : 0), c.want.end()));
    }
    // 0x110000 lies past the last code point, and it is expected to come out as a single two-byte
    // unit, not as a pair.
    if constexpr (sizeof(wchar_t) > 2) {
        // Only a 32-bit wide character can hold a value no pair can carry.
        EXPECT_EQ(platform::WideToUtf16Le(std::wstring(1, static_cast<wchar_t>(0x110000))), (Bytes{0xFD, 0xFF}));
    }
}

TEST(Utf16, RoundTripsEveryKindOfUnit) {
    // The text holds a mark, a pair, U+FFFF and a control character; encoding it with a mark adds
    // a second FEFF, which decoding keeps.
    const std::wstring text = L"\uFEFFCaf\u00E9 \u20AC \U0001F512 \uFFFF\u0001";
    EXPECT_EQ(platform::Utf16LeToWide(platform::WideToUtf16Le(text)), text);
    EXPECT_EQ(platform::Utf16LeToWide(platform::WideToUtf16Le(text, true)), L"\uFEFF" + text);
}
