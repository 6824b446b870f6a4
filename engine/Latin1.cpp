/*
 * Converts between wide text and bytes one character per byte: code units up to 0xFF keep their
 * value, other characters become '?', and bytes widen back unchanged.
 */
#include "engine/Latin1.h"

std::vector<std::uint8_t> ToLatin1(std::wstring_view text, std::size_t maxBytes) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    // maxBytes counts bytes produced, so a surrogate pair turned into '?' uses just one.
    for (std::size_t i = 0; i < text.size() && out.size() < maxBytes; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // A surrogate pair is one character and gives one replacement.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto lo = static_cast<std::uint32_t>(text[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) ++i;
        }
        out.push_back(c <= 0xFF ? static_cast<std::uint8_t>(c) : kLatin1Replacement);
    }
    return out;
}

std::wstring FromLatin1(const std::uint8_t* bytes, std::size_t n) {
    std::wstring out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(bytes[i]));
    return out;
}
