// Helpers of the engine's file-run tests: a temporary folder, whole-file
// reads and writes, and complete encrypt and decrypt runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScEngine.h"

using Bytes = std::vector<std::uint8_t>;

struct TempDir {
    std::wstring path;
    TempDir();
    ~TempDir();
    std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }
};

Bytes ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const Bytes& data);
bool Exists(const std::wstring& path);
Bytes PatternBytes(std::size_t n, std::uint32_t seed);

// An engine with its memory, a PAD (empty path: the built-in tables) and the
// key of a passphrase.
void PrepareEngine(C_MVT_SC_ENGINE& e, const std::wstring& pad, const std::wstring& phrase);
void ActivatePhrase(C_MVT_SC_ENGINE& e, const std::wstring& phrase);

// Whole runs as the work loops drive them; the first non-zero code, else 0.
int RunEncrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target = {},
                std::int64_t unit = 4096);
int RunDecrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target = {});

// Folder of the committed golden files.
std::wstring GoldenDir();
