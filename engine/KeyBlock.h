// Key material from a passphrase, the per-file start state and the check
// values. The routines work on the engine's tables and work areas, which the
// engine passes in; they know no files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Clock.h"

class C_MVT_SC_ENGINE;

namespace keyblock {

constexpr std::size_t kPhraseBlockSize = 64;
constexpr int kMaxRoundsBase = 64;

// The 64-byte block of a passphrase: its Latin-1 bytes (at most 64), the
// length as two upper-case hex digits where they fit, then the phrase
// repeated. Returns the byte length L, which is also the rounds base.
int BuildPassphraseBlock(std::wstring_view phrase, std::uint8_t block[kPhraseBlockSize]);

// A renewal of m bytes (m <= 96): positions from s[0..63], then s[j] is the
// running XOR, from the old s[31], of byte j of the 32 renewal streams.
void Renew(const std::uint8_t* tables, std::uint8_t* s, std::uint32_t* r, std::size_t m);

// Work areas of one computation.
struct WorkArea {
    const std::uint8_t* tables;  // the key tables
    std::uint8_t* state;         // 96 bytes
    std::uint32_t* renewal;      // 32 positions
    std::uint32_t* output;       // 8 positions
};

// (roundsBase + 4) renewals of 96 bytes from the state that holds the block;
// the check value is the XOR of the four 8-byte quarters of s[64..95]. With
// keyOut the first 64 state bytes become the key. Clears the work areas.
void PassphraseSetup(const WorkArea& w, int roundsBase, std::uint8_t check[8], std::uint8_t* keyOut);

// The keystream's start state of a file from its salt and the key.
void StartFileState(const WorkArea& w, const std::uint8_t salt[8], const std::uint8_t key[64]);

// Check value of the PAD (the tables themselves, data == nullptr) or of a
// buffer under the key. Clears the work areas.
void PadCheckValue(const WorkArea& w, std::size_t padSize, std::uint8_t out[8]);
void DataCheckValue(const WorkArea& w, const std::uint8_t key[64], const std::uint8_t* data, std::size_t n,
                    std::uint8_t out[8]);

// The counters in a salt: two files in the same second still get different
// salts. The engine owns them.
struct SaltCounters {
    int c1 = 0, c2 = 0;
    void Advance();
};

std::array<std::uint8_t, 8> ComputeSalt(const SaltCounters& c, const platform::LocalDateTime& t);

}  // namespace keyblock

// Hands the passphrase text to the engine as its 64-byte block and wipes
// every copy made on the way.
void SetEnginePassphrase(C_MVT_SC_ENGINE& engine, std::wstring_view passphraseString);
