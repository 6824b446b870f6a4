// Where init reads the engine's and the passphrase file's codes: each is
// turned into an outcome here, and init's steps read only that. Portable.
#pragma once
#include <cstdint>
#include <string>

#include "engine/PhraseThreads.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "init/InitRules.h"

namespace init {

// Why a key file did not load.
enum class LoadFault {
    None,
    Missing,
    Unreadable,  // not opened or not read: the file error says why, nothing of its content is known
    OtherPad,    // a whole passphrase file of another PAD
    Faulty,      // read, and not what its format holds
};
struct Loaded {
    LoadFault fault = LoadFault::None;
    FileError error;  // of an unreadable file; 0 when the system gave no reason
};
// Done, or Failed naming the file, with the system's reason where there is one.
using LoadResult = platform::Result<Loaded>;

// The PAD at path into the engine, its check value into check.
LoadResult LoadPadFile(C_MVT_SC_ENGINE& engine, const std::wstring& path, std::uint8_t check[8]);
// The passphrase file for the PAD of padCheck; every load forgets the last.
LoadResult LoadPhraseFile(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]);
// A new passphrase file from the check value in the object's buffer (channel
// B), or the PAD check value of the loaded one brought up to date: Done, or
// Failed naming the file with the file error of the failed write.
FileResult CreatePhraseFile(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]);
FileResult UpdatePhraseFilePad(C_MVT_PHRFILE& phrase, const std::uint8_t padCheck[8]);

// The engine's key memory: Done, or Failed when it could not be had.
platform::Outcome AllocateKeyMemory(C_MVT_SC_ENGINE& engine);
// The check value of passphrase under the loaded PAD into check, the text
// overwritten: Done, or Failed when none was made.
platform::Outcome ComputePhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphrase, HWND__* dialog,
                                     std::uint8_t check[8]);

}  // namespace init
