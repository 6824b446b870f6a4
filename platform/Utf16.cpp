/*
 * Converts between UTF-16 little-endian bytes and std::wstring. Decoding assembles each unit low
 * byte first and, where wchar_t is wider than 16 bits, joins surrogate pairs. Encoding splits code
 * points above U+FFFF into pairs, and WideToUtf16Le puts the optional mark before them.
 */
#include "platform/Utf16.h"

namespace platform {

std::wstring Utf16LeToWide(std::span<const std::uint8_t> bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    // i + 1 < size stops before an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = bytes[i] | (static_cast<std::uint32_t>(bytes[i + 1]) << 8);
        if constexpr (sizeof(wchar_t) > 2) {
            if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
                const std::uint32_t lo = bytes[i + 2] | (static_cast<std::uint32_t>(bytes[i + 3]) << 8);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    // E.g. D83D followed by DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x10000 +
                    // 0xF400 + 0x200 = 0x1F600.
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    i += 2;
                }
            }
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

void AppendUtf16Le(std::vector<std::uint8_t>& out, std::wstring_view text) {
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (const wchar_t c : text) {
        const auto v = static_cast<std::uint32_t>(c);
        if (v <= 0xFFFF) {
            unit(v);
        } else if (v <= 0x10FFFF) {
            unit(0xD800 + ((v - 0x10000) >> 10));
            unit(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            unit(0xFFFD);
        }
    }
}

std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view text, bool withMark) {
    std::vector<std::uint8_t> out;
    out.reserve(2 * text.size() + 2);
    if (withMark) out = {0xFF, 0xFE};
    AppendUtf16Le(out, text);
    return out;
}

}  // namespace platform
