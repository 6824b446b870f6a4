/*
 * Derives key material and check values from the shared tables through Renew, which rewrites a
 * byte state from 32 table rows that the state's own first 64 bytes select. PassphraseSetup turns
 * a state the caller has filled into a key and a check value. StartFileState mixes a salt into
 * that key to give a file's start state. The check routines sum bytes against eight output streams
 * chosen by renewed states. All of them use the caller's WorkArea: the setup and check routines
 * wipe it whole, while StartFileState wipes only its positions.
 */
#include "engine/KeyBlock.h"

#include <cstring>
#include <emmintrin.h>

#include "engine/Keystream.h"
#include "engine/Latin1.h"
#include "engine/ScEngine.h"
#include "platform/Memory.h"

namespace keyblock {

namespace {

constexpr std::size_t kRenewalTables = 32;
constexpr std::size_t kOutputTables = 8;
constexpr std::size_t kTableSize = keystream::kTableSize;
constexpr std::size_t kOutputOffset = keystream::kOutputTablesOffset;

// Wipes the 96-byte state as well, so any result held in the state must be copied out before this
// runs.
void ClearWork(const WorkArea& w) {
    platform::SecureWipe(w.renewal, kRenewalTables * sizeof(std::uint32_t));
    platform::SecureWipe(w.output, kOutputTables * sizeof(std::uint32_t));
    platform::SecureWipe(w.state, 96);
}

// Adds to a[0..3] the byte sums of the running XOR of d with o[0..1], then
// o[2..3], o[4..5] and o[6..7], over len bytes. Sixteen bytes a step: the
// byte sums come from one SAD against zero, in 64-bit lanes; only their low
// byte is ever used, so the 32-bit wrap of the byte-by-byte form changes
// nothing.
void AddCheckSums(const std::uint8_t* d, const std::uint8_t* const o[8], std::size_t len, std::uint32_t a[4]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s[4] = {zero, zero, zero, zero};
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    std::size_t j = 0;
    for (; j + 16 <= len; j += 16) {
        __m128i e = _mm_xor_si128(load(d + j), _mm_xor_si128(load(o[0] + j), load(o[1] + j)));
        s[0] = _mm_add_epi64(s[0], _mm_sad_epu8(e, zero));
        e = _mm_xor_si128(e, _mm_xor_si128(load(o[2] + j), load(o[3] + j)));
        s[1] = _mm_add_epi64(s[1], _mm_sad_epu8(e, zero));
        e = _mm_xor_si128(e, _mm_xor_si128(load(o[4] + j), load(o[5] + j)));
        s[2] = _mm_add_epi64(s[2], _mm_sad_epu8(e, zero));
        e = _mm_xor_si128(e, _mm_xor_si128(load(o[6] + j), load(o[7] + j)));
        s[3] = _mm_add_epi64(s[3], _mm_sad_epu8(e, zero));
    }
    // Folds the two 64-bit lanes of each vector sum into one before adding it to a[k].
    for (int k = 0; k < 4; ++k) {
        const __m128i t = _mm_add_epi64(s[k], _mm_unpackhi_epi64(s[k], s[k]));
        a[k] += static_cast<std::uint32_t>(_mm_cvtsi128_si32(t));
    }
    for (; j < len; ++j) {
        std::uint32_t e = d[j] ^ o[0][j] ^ o[1][j];
        a[0] += e;
        e ^= o[2][j] ^ o[3][j];
        a[1] += e;
        e ^= o[4][j] ^ o[5][j];
        a[2] += e;
        e ^= o[6][j] ^ o[7][j];
        a[3] += e;
    }
}

// Two passes of the check-value sums; one state serves lim + 1 bytes, its
// output windows are `window` bytes apart. data == nullptr reads the tables.
void CheckPasses(const WorkArea& w, const std::uint8_t* data, std::size_t n, std::size_t lim, std::size_t window,
                 std::uint8_t out[8]) {
    const std::uint8_t* t = w.tables;
    const std::uint8_t* d = data ? data : t;
    std::uint8_t* s = w.state;
    // The second pass starts from the state the first pass left, not from the start state.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t a[4] = {};
        for (std::size_t x = 0; x < n;) {
            Renew(t, s, w.renewal, 80);
            const std::uint8_t* o[kOutputTables];
            for (std::size_t k = 0; k < kOutputTables; ++k)
                o[k] = t + kOutputOffset + k * window + s[64 + 2 * k] * 256u + s[65 + 2 * k];
            // Each renewed state serves at most lim + 1 bytes (3,073 for data, 8,097 for the pad),
            // and the last chunk takes whatever remains.
            const std::size_t len = n - x < lim + 1 ? n - x : lim + 1;
            AddCheckSums(d + x, o, len, a);
            x += len;
        }
        for (int k = 0; k < 4; ++k) out[4 * pass + k] = static_cast<std::uint8_t>(a[k]);
    }
}

}  // namespace

int BuildPassphraseBlock(std::wstring_view phrase, std::uint8_t block[kPhraseBlockSize]) {
    std::vector<std::uint8_t> bytes = ToLatin1(phrase, kPhraseBlockSize);
    const std::size_t len = bytes.size();
    std::memset(block, 0, kPhraseBlockSize);
    if (len) std::memcpy(block, bytes.data(), len);
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The length goes in as two hex digits only where they fit. For example, "abc" gives a b c '0'
    // '3' a b c a b c and so on. At 63 bytes only the '3' of 3F fits, at 64 bytes neither digit
    // does, and an empty phrase gives '0' '0' followed by zeros.
    if (len <= 63) block[len] = static_cast<std::uint8_t>(kHex[len >> 4]);
    if (len <= 62) block[len + 1] = static_cast<std::uint8_t>(kHex[len & 15]);
    if (len > 0)
        for (std::size_t i = len + 2, j = 0; i < kPhraseBlockSize; ++i, j = (j + 1) % len) block[i] = bytes[j];
    platform::SecureWipe(bytes.data(), bytes.size());
    return static_cast<int>(len);
}

void Renew(const std::uint8_t* t, std::uint8_t* s, std::uint32_t* r, std::size_t m) {
    for (std::size_t k = 0; k < kRenewalTables; ++k)
        r[k] = static_cast<std::uint32_t>(k * kTableSize + s[2 * k] * 256u + s[2 * k + 1]);
    std::uint8_t col[96] = {};
    for (std::size_t k = 0; k < kRenewalTables; ++k) {
        const std::uint8_t* p = t + r[k];
        for (std::size_t j = 0; j < m; ++j) col[j] ^= p[j];
        r[k] += static_cast<std::uint32_t>(m);
    }
    // f takes the old s[31] before the loop overwrites it at j = 31.
    std::uint8_t f = s[31];
    for (std::size_t j = 0; j < m; ++j) s[j] = f ^= col[j];
    platform::SecureWipe(col, sizeof col);
}

void PassphraseSetup(const WorkArea& w, int roundsBase, std::uint8_t check[8], std::uint8_t* keyOut) {
    std::uint8_t* s = w.state;
    for (int i = 0; i < roundsBase + 4; ++i) Renew(w.tables, s, w.renewal, 96);
    // Both results are read before ClearWork wipes the state, and keyOut may be null when only the
    // check value is wanted.
    for (int i = 0; i < 8; ++i) check[i] = s[64 + i] ^ s[72 + i] ^ s[80 + i] ^ s[88 + i];
    if (keyOut) std::memcpy(keyOut, s, 64);
    ClearWork(w);
}

void StartFileState(const WorkArea& w, const std::uint8_t salt[8], const std::uint8_t key[64]) {
    std::uint8_t* s = w.state;
    for (int i = 0; i < 8; ++i) {
        // Each salt byte splits into its low nibble and its high nibble kept in place. For
        // example, 0xA7 gives 0x07 and 0xA0, and the doublings below give 0x0E, 0x40, then 0x1C,
        // 0x80, then 0x38, 0x00 as the bytes wrap.
        s[2 * i] = salt[i] & 0x0F;
        s[2 * i + 1] = salt[i] & 0xF0;
    }
    for (int j = 0; j < 16; ++j) {
        s[16 + j] = static_cast<std::uint8_t>(2 * s[j]);
        s[32 + j] = static_cast<std::uint8_t>(4 * s[j]);
        s[48 + j] = static_cast<std::uint8_t>(8 * s[j]);
    }
    Renew(w.tables, s, w.renewal, 64);
    Renew(w.tables, s, w.renewal, 64);
    for (int j = 0; j < 64; ++j) s[j] ^= key[j];
    Renew(w.tables, s, w.renewal, 64);
    platform::SecureWipe(w.renewal, kRenewalTables * sizeof(std::uint32_t));
}

void PadCheckValue(const WorkArea& w, std::size_t padSize, std::uint8_t out[8]) {
    const std::uint8_t* t = w.tables;
    const std::size_t slice = padSize / 64;
    // Sets state[i] to t[31] XOR every byte of the first i + 1 slices. Bytes past 64 * slice are
    // not folded in.
    std::uint8_t f = t[31];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint8_t* p = t + i * slice;
        for (std::size_t j = 0; j < slice; ++j) f ^= p[j];
        w.state[i] = f;
    }
    CheckPasses(w, nullptr, padSize, 8096, 73632, out);
    ClearWork(w);
}

void DataCheckValue(const WorkArea& w, const std::uint8_t key[64], const std::uint8_t* data, std::size_t n,
                    std::uint8_t out[8]) {
    // Zeroed first, so n == 0 yields eight zero bytes without any table reads.
    std::memset(out, 0, 8);
    std::memcpy(w.state, key, 64);
    if (n > 0) CheckPasses(w, data, n, 3072, kTableSize, out);
    ClearWork(w);
}

void SaltCounters::Advance() {
    // c1 runs 1..255 and never returns to 0 once advanced. Each wrap of c1 advances c2, which runs
    // 0..255, so (255, 255) becomes (1, 0).
    if (c1 >= 255) {
        c1 = 1;
        c2 = c2 >= 255 ? 0 : c2 + 1;
    } else {
        ++c1;
    }
}

std::array<std::uint8_t, 8> ComputeSalt(const SaltCounters& c, const platform::LocalDateTime& t) {
    const std::uint64_t yy = static_cast<std::uint64_t>(t.year % 100);
    const std::uint64_t d = static_cast<std::uint64_t>(t.month) * 31 + static_cast<std::uint64_t>(t.day) + yy * 366;
    const std::uint64_t s = static_cast<std::uint64_t>(t.hour) * 3600 + static_cast<std::uint64_t>(t.minute) * 60 +
                            static_cast<std::uint64_t>(t.second);
    // For valid fields the value is at most (12*31 + 31 + 99*366) * 86400 + 86399 = 3,165,523,199,
    // which is under 2^32, so the cast drops nothing.
    const auto v = static_cast<std::uint32_t>(d * 86400 + s);
    std::array<std::uint8_t, 8> salt{};
    salt[0] = static_cast<std::uint8_t>(c.c1);
    salt[1] = static_cast<std::uint8_t>(c.c2);
    for (int i = 0; i < 4; ++i) salt[2 + i] = static_cast<std::uint8_t>(v >> (8 * i));
    // Both bytes wrap modulo 256. For example, salt[5] = 2 with counters (1, 0) gives 2 * 201 =
    // 402, stored as 146.
    salt[6] = static_cast<std::uint8_t>(salt[5] * (salt[0] + salt[1] + 200));
    salt[7] = static_cast<std::uint8_t>(salt[4] * (salt[2] + salt[3] + 100));
    return salt;
}

}  // namespace keyblock

void SetEnginePassphrase(C_MVT_SC_ENGINE& engine, std::wstring_view passphraseString) {
    std::uint8_t block[keyblock::kPhraseBlockSize];
    const int len = keyblock::BuildPassphraseBlock(passphraseString, block);
    // len, the block's byte length, goes along as the rounds base, and the stack copy is wiped
    // once the engine has it.
    engine.SetPassphrase(block, sizeof block, len);
    platform::SecureWipe(block, sizeof block);
}
