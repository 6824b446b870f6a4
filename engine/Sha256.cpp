/*
 * Computes SHA-256 over byte streams. Hasher gathers input into 64-byte blocks and hands whole
 * blocks to Compress, which runs either the portable rounds or the SHA-extension rounds. That
 * choice is made once, when kShaExtensions is set at program start. Finish adds the length
 * padding, reads the state out big-endian and resets the hasher, so one Hasher can hash many
 * messages in turn. The paths functions let a caller run one chosen compression directly.
 */
#include "engine/Sha256.h"

#include <cstring>

#include "engine/Sha256Paths.h"
#include "platform/Memory.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MVT_SHA_X86 1
#endif

namespace sha256 {

namespace {

// The 64 round constants, one added per round. They are aligned to 16 bytes because the extension
// path reads four at a time with an aligned load.
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline std::uint32_t LoadBig(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Expands each block into 64 schedule words, the first 16 read big-endian from the block. It then
// runs 64 rounds on working copies a..h and adds those back into state; with zero blocks the state
// is unchanged.
void CompressPortable(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t) w[t] = LoadBig(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef MVT_SHA_X86
#define MVT_SHA_NI __attribute__((target("sha,sse4.1")))

// The state lives as ABEF and CDGH, the order the round instructions want.
// Message groups of four words: g[j] = msg2(msg1(g[j-4], g[j-3]) +
// (words j-7 of the schedule), g[j-1]).
MVT_SHA_NI void CompressShaNi(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
    // Shuffle mask that reverses the bytes within each 32-bit lane, turning big-endian message
    // words into the processor's order.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // state holds a..h in order; these shuffles, the alignr and the blend build ABEF and CDGH, and
    // the steps after the loop undo them.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        // Kept for the feed-forward: after 64 rounds the block's starting state is added back.
        const __m128i abefSaved = abef, cdghSaved = cdgh;
        __m128i g[4];
        // Each j covers four schedule words and four rounds. g is a ring of four registers, so g[j
        // & 3] still holds group j-4 until it is overwritten with group j.
        for (int j = 0; j < 16; ++j) {
            __m128i& cur = g[j & 3];
            if (j < 4) {
                cur = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * j)), byteSwap);
            } else {
                const __m128i prev = g[(j - 1) & 3];
                __m128i x = _mm_sha256msg1_epu32(cur, g[(j - 3) & 3]);
                x = _mm_add_epi32(x, _mm_alignr_epi8(prev, g[(j - 2) & 3], 4));
                cur = _mm_sha256msg2_epu32(x, prev);
            }
            __m128i msg = _mm_add_epi32(cur, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * j)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
            // Each rnds2 runs two rounds on the low two words of msg; this shuffle moves words 2
            // and 3 down for the next two rounds.
            msg = _mm_shuffle_epi32(msg, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
        }
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

bool HaveShaExtensions() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("sse4.1")) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0));
    // CPUID leaf 0 reports the highest standard leaf in EAX; below 7, leaf 7 cannot be queried.
    if (a < 7) return false;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
    return (b >> 29) & 1;  // leaf 7, EBX bit 29: SHA
}
// Evaluated once during static initialisation; every later Compress reads this flag instead of
// asking the processor again.
const bool kShaExtensions = HaveShaExtensions();
#else
const bool kShaExtensions = false;
#endif

void Compress(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
#ifdef MVT_SHA_X86
    if (kShaExtensions) return CompressShaNi(state, data, blocks);
#endif
    CompressPortable(state, data, blocks);
}

}  // namespace

Hasher::~Hasher() {
    platform::SecureWipe(state_, sizeof state_);
    platform::SecureWipe(block_, sizeof block_);
}

void Hasher::Reset() {
    std::memcpy(state_, kInitial, sizeof state_);
    // The tail of what was hashed waits here: it may be key material.
    platform::SecureWipe(block_, sizeof block_);
    total_ = 0;
    pending_ = 0;
}

// total_ counts every byte for the length field in Finish. Example: with pending_ 10 and size 100,
// 54 bytes complete block_ and are compressed, and the remaining 46 are buffered with pending_ 46.
void Hasher::Update(const void* data, std::size_t size) {
    auto* p = static_cast<const std::uint8_t*>(data);
    total_ += size;
    if (pending_ > 0) {
        const std::size_t take = size < 64 - pending_ ? size : 64 - pending_;
        std::memcpy(block_ + pending_, p, take);
        pending_ += take;
        p += take;
        size -= take;
        if (pending_ < 64) return;
        Compress(state_, block_, 1);
        pending_ = 0;
    }
    // Whole blocks straight from the caller's memory.
    if (size >= 64) {
        Compress(state_, p, size / 64);
        // Skips the bytes just compressed, size rounded down to a multiple of 64; the remainder
        // under 64 is buffered.
        p += size & ~static_cast<std::size_t>(63);
        size &= 63;
    }
    if (size > 0) {
        std::memcpy(block_, p, size);
        pending_ = size;
    }
}

Digest Hasher::Finish() {
    const std::uint64_t bits = total_ * 8;
    // pending_ is at most 63 here, so the 0x80 marker always fits. If more than 56 bytes are then
    // used, the 8-byte length has no room and an extra zero-filled block goes first: 55 pending
    // bytes finish in one block, 56 need two.
    block_[pending_++] = 0x80;
    if (pending_ > 56) {
        std::memset(block_ + pending_, 0, 64 - pending_);
        Compress(state_, block_, 1);
        pending_ = 0;
    }
    std::memset(block_ + pending_, 0, 56 - pending_);
    for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Compress(state_, block_, 1);
    Digest d;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) d[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
    // Resetting readies the hasher for the next message and wipes block_, which still holds the
    // last input bytes.
    Reset();
    return d;
}

Digest Of(const void* data, std::size_t size) {
    Hasher h;
    h.Update(data, size);
    return h.Finish();
}

std::string ToHex(const std::uint8_t* digest32) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    // A null pointer gives an empty string instead of 64 digits.
    if (!digest32) return s;
    s.resize(64);
    for (int i = 0; i < 32; ++i) {
        s[2 * i] = kDigits[digest32[i] >> 4];
        s[2 * i + 1] = kDigits[digest32[i] & 15];
    }
    return s;
}

namespace paths {

const char* Name(Path p) { return p == Path::ShaExtensions ? "sha-extensions" : "portable"; }
// The portable path is always available; the extension path only when detection found it.
bool Supported(Path p) { return p == Path::ShaExtensions ? kShaExtensions : true; }
Path Chosen() { return kShaExtensions ? Path::ShaExtensions : Path::Portable; }

void CompressWith(Path p, std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
#ifdef MVT_SHA_X86
    if (p == Path::ShaExtensions) return CompressShaNi(state, data, blocks);
#endif
    (void)p;
    CompressPortable(state, data, blocks);
}

}  // namespace paths

}  // namespace sha256
