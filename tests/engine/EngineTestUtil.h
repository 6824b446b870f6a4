// Helpers of the engine's file-run tests: complete encrypt and decrypt runs
// and the golden files, beside the generic file helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScEngine.h"
#include "util/TestFiles.h"

using testutil::Bytes;
using testutil::PatternBytes;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

bool Exists(const std::wstring& path);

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
