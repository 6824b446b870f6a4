// A data folder as the initialisation program leaves it (the built-in PAD,
// mvt.phr with passphrases in channels A and C, a program file) and the
// main program started on it as start-up does before the activation.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/MainProgram.h"
#include "util/TestFiles.h"

namespace phrasetest {

using Check = std::array<std::uint8_t, 8>;

inline const std::wstring kPhraseA = L"master phrase A";
inline const std::wstring kPhraseC = L"channel C phrase";

// The check value of the passphrase under the built-in key tables.
Check CheckOf(const std::wstring& phrase);

struct DataFolder {
    // programBytes: the size of the stand-in program file.
    explicit DataFolder(std::size_t programBytes = 4096);
    testutil::TempDir dir{L"mvt_phrase_"};
    std::wstring programFile;
    std::wstring PhraseFile() const { return dir / L"mvt.phr"; }
};

// Bound, PAD and passphrase file loaded, work buffer allocated, English
// texts; no channel active. A fresh one is a restart of the program.
std::unique_ptr<MainProgram> StartProgram(const DataFolder& folder);

// Activates the channel holding the passphrase the way the dialog does,
// without it: false when no channel holds it.
bool ActivateDirect(MainProgram& program, const std::wstring& phrase);

}  // namespace phrasetest
