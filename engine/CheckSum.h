// The check value of a file under the active key state, and the default-PAD
// fingerprint: whether the loaded PAD is the one a fresh installation makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class C_MVT_SC_ENGINE;

inline constexpr std::size_t kCheckSumBlockSize = 1048576;

// The data check value of the file, read through the program's work buffer
// (at least kCheckSumBlockSize bytes). A file below one block gets the data
// check value of its bytes; a larger one the data check value of the list
// of its blocks' values, so files of any size get a value.
// 1 when computed; 0 for an empty file; -1 when the file cannot be opened
// or read (or the work buffer is too small).
int CheckSumFile(C_MVT_SC_ENGINE& engine, std::span<std::uint8_t> workBuffer, const std::wstring& path,
                 std::uint8_t out[8]);

// The 8 bytes as upper-case hex digits, bytes 0..3, "-", bytes 4..7.
std::wstring PadFingerprintText(const std::uint8_t check[8]);

// The fingerprint of the default PAD, which equals the engine's built-in
// key tables; it follows from BuiltInSeed and never changes.
inline constexpr wchar_t kDefaultPadFingerprint[] = L"81DA0378-324FA840";

// 1 when the PAD check value is the default PAD's, else 0.
int IsDefaultPad(const std::uint8_t padCheck[8]);
