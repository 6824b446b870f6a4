// UTF-16 little-endian bytes to and from std::wstring, in one place. The byte
// order is explicit and nothing depends on the size of wchar_t: where a wide
// character holds a whole code point, surrogate pairs are joined on the way
// in and split on the way out.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every two bytes make a code unit; a byte-order mark stays in the text (the
// caller knows whether it means anything there), an odd last byte is dropped
// and a surrogate without its partner stays as it is.
std::wstring Utf16LeToWide(std::span<const std::uint8_t> bytes);

// Appends the code units of text; a value beyond U+10FFFF becomes U+FFFD.
void AppendUtf16Le(std::vector<std::uint8_t>& out, std::wstring_view text);

// The bytes of text, after the mark FF FE when asked.
std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view text, bool withMark = false);

}  // namespace platform
