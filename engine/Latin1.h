// Text to bytes for key material and stored names: U+0000..U+00FF map
// straight to 0x00..0xFF, whatever the system's code page, so a passphrase
// gives the same key on every system. Wider characters become '?', as a
// code-page conversion would show them; callers refuse them beforehand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint8_t kLatin1Replacement = '?';

inline bool IsLatin1(wchar_t c) { return static_cast<std::uint32_t>(c) <= 0xFF; }

// At most maxBytes bytes; wide characters outside Latin-1 each give one '?'.
std::vector<std::uint8_t> ToLatin1(std::wstring_view text, std::size_t maxBytes = std::wstring_view::npos);
std::wstring FromLatin1(const std::uint8_t* bytes, std::size_t n);
