// The engine's answers as outcomes: the one place of the main program that
// reads the engine's and the passphrase file's result codes. Every other
// file of the program asks here and reads how a step ended. An outcome made
// here tells no text (the caller says what it says); it carries the
// system's error and the path where the engine gave them. Portable.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/Outcome.h"

class C_MVT_PHRFILE;
class C_MVT_SC_ENGINE;

namespace engineends {

// An engine code kept only to be shown as a number ("(51)") in a fault's
// message; nothing decides on it.
struct ShownCode {
    int number = 0;
};

// The key memory: Failed with the system's error.
platform::Outcome AllocateKeyMemory(C_MVT_SC_ENGINE& engine);

// A PAD (the built-in one for an empty path) into the engine; padCheck gets
// its check value. Failed with the system's error where the file could not
// be opened or read, without one for a PAD that is missing or not whole;
// the value is the engine's code then, for a message that shows it.
platform::Result<ShownCode> LoadPad(C_MVT_SC_ENGINE& engine, const std::wstring& path, std::uint8_t padCheck[8]);

// A passphrase worker's answer (RunPhraseCheck, a thread class's P_RESULT):
// Done only for a worker that ran and said so.
platform::Outcome PhraseStep(int workerResult);
platform::Outcome PhraseStep(const platform::Outcome& ran, int workerResult);

// The check value of a file under the active key: Failed with the path for
// a file that cannot be read, or is empty.
platform::Outcome CheckSum(C_MVT_SC_ENGINE& engine, std::span<std::uint8_t> workBuffer, const std::wstring& path,
                           std::uint8_t out[8]);

// How the passphrase file loaded against the PAD's check value: Refused for
// a file written for another PAD; Failed for any other fault, with the file
// error number the start's message shows (negative: a faulty file).
platform::Result<int> LoadPhraseFile(C_MVT_PHRFILE& phrases, const std::uint8_t padCheck[8]);

// A channel stored into or cleared from the passphrase file: Failed with
// the file's path where the file could not be written.
platform::Outcome StoreSlot(C_MVT_PHRFILE& phrases, int letter, const std::uint8_t check[8]);
platform::Outcome ClearSlot(C_MVT_PHRFILE& phrases, int letter);

}  // namespace engineends
