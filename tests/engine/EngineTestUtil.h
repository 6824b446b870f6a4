// Helpers of the engine's file-run tests: complete encrypt and decrypt runs
// and the golden files, beside the generic file helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScEngine.h"
#include "util/EngineRuns.h"
#include "util/TestFiles.h"

using testutil::Bytes;
using testutil::PatternBytes;
using testutil::ReadBytes;
using testutil::RunDecrypt;
using testutil::RunEncrypt;
using testutil::TempDir;
using testutil::WriteBytes;

bool Exists(const std::wstring& path);

// An engine with its memory, a PAD (empty path: the built-in tables) and the
// key of a passphrase.
void PrepareEngine(C_MVT_SC_ENGINE& e, const std::wstring& pad, const std::wstring& phrase);
void ActivatePhrase(C_MVT_SC_ENGINE& e, const std::wstring& phrase);

// Folder of the committed golden files.
std::wstring GoldenDir();
