// The launchers that the passphrase dialogs call: one of the engine's phrase
// thread classes runs on a worker while the caller's windows keep answering
// (the engine itself pumps nothing). A caller that is a worker already runs
// the engine's plain RunPhraseCheck / RunPhraseInit instead.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/PhraseThreads.h"

// 1 when the check value (and for PhraseInit the key state) was computed,
// else 0, also when the worker could not start or failed. Without an
// overwrite flag the check thread overwrites the text.
int PhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND dialog, int view,
                std::uint8_t hash[8], int overwrite = 1);
int PhraseInit(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND dialog, int view,
               std::uint8_t hash[8]);
