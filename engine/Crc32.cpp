#include "engine/Crc32.h"

#include "engine/Crc32Paths.h"

#include <array>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <wmmintrin.h>

namespace crc32 {

namespace {

constexpr std::uint32_t kPoly = 0xEDB88320u;

// kTables[k][b]: the register change of byte b followed by k zero bytes.
using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr Tables MakeTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int i = 0; i < 8; ++i) c = (c >> 1) ^ ((c & 1) ? kPoly : 0);
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < 16; ++k)
        for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

inline std::uint32_t Load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load128(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x folded forward by the distance that k encodes, plus the next 16 bytes.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), next), lo);
}

// The last 16-byte blocks folded in, then 128 bits reduced to the 32-bit
// register: to 64 bits, then a Barrett reduction. n is a multiple of 16.
__attribute__((target("pclmul,sse2")))
std::uint32_t Finish128(__m128i x1, const std::uint8_t* buf, std::size_t n) {
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0ull, 0x00ccaa009eull};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124ull, 0x0000000000ull};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641ull, 0x01f7011641ull};
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    for (; n >= 16; buf += 16, n -= 16) x1 = Fold(x1, k, Load128(buf));

    // 128 to 64 bits.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i t = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), t);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    t = _mm_and_si128(x1, mask32);
    t = _mm_clmulepi64_si128(t, k, 0x10);
    t = _mm_and_si128(t, mask32);
    t = _mm_clmulepi64_si128(t, k, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

// Carry-less multiply folding over 64-byte blocks (the reflected-domain
// constants of the IEEE polynomial: x^(d+32) and x^(d-32) mod P for a fold
// over d bits). Needs n >= 64 and a multiple of 16.
__attribute__((target("pclmul,sse2")))
std::uint32_t FoldPclmul(const std::uint8_t* buf, std::size_t n, std::uint32_t reg) {
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4ull, 0x01c6e41596ull};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0ull, 0x00ccaa009eull};
    __m128i x1 = Load128(buf), x2 = Load128(buf + 16), x3 = Load128(buf + 32), x4 = Load128(buf + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    n -= 64;
    while (n >= 64) {
        x1 = Fold(x1, k, Load128(buf));
        x2 = Fold(x2, k, Load128(buf + 16));
        x3 = Fold(x3, k, Load128(buf + 32));
        x4 = Fold(x4, k, Load128(buf + 48));
        buf += 64;
        n -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    return Finish128(x1, buf, n);
}

#define MVT_CRC_ZMM __attribute__((target("avx512f,vpclmulqdq,pclmul,sse2")))

MVT_CRC_ZMM inline __m512i Load512(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

// Four 16-byte lanes folded at once, each by the distance that k encodes.
MVT_CRC_ZMM inline __m512i Fold512(__m512i x, __m512i k, __m512i next) {
    const __m512i lo = _mm512_clmulepi64_epi128(x, k, 0x00);
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x11), lo, next, 0x96);
}

MVT_CRC_ZMM inline __m512i Constants(std::uint64_t forward, std::uint64_t back) {
    const auto f = static_cast<long long>(forward), b = static_cast<long long>(back);
    return _mm512_set_epi64(b, f, b, f, b, f, b, f);
}

// The same folding 256 bytes at a time in four 512-bit registers, then down
// to one 128-bit lane. Needs n >= 256 and a multiple of 16.
MVT_CRC_ZMM
std::uint32_t FoldVpclmul(const std::uint8_t* buf, std::size_t n, std::uint32_t reg) {
    const __m512i k2048 = Constants(0x011542778aull, 0x01322d1430ull);
    const __m512i k512 = Constants(0x0154442bd4ull, 0x01c6e41596ull);
    __m512i x0 = Load512(buf), x1 = Load512(buf + 64), x2 = Load512(buf + 128), x3 = Load512(buf + 192);
    x0 = _mm512_xor_si512(x0, _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
    buf += 256;
    n -= 256;
    while (n >= 256) {
        x0 = Fold512(x0, k2048, Load512(buf));
        x1 = Fold512(x1, k2048, Load512(buf + 64));
        x2 = Fold512(x2, k2048, Load512(buf + 128));
        x3 = Fold512(x3, k2048, Load512(buf + 192));
        buf += 256;
        n -= 256;
    }
    __m512i x = Fold512(x0, k512, x1);
    x = Fold512(x, k512, x2);
    x = Fold512(x, k512, x3);
    for (; n >= 64; buf += 64, n -= 64) x = Fold512(x, k512, Load512(buf));

    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0ull, 0x00ccaa009eull};
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    alignas(64) std::uint8_t lanes[64];
    _mm512_store_si512(lanes, x);
    __m128i r = Fold(Load128(lanes), k, Load128(lanes + 16));
    r = Fold(r, k, Load128(lanes + 32));
    r = Fold(r, k, Load128(lanes + 48));
    // The compiler leaves the upper halves dirty before the tail call; every
    // SSE instruction after it, in this thread's SHA-256 too, would pay.
    _mm256_zeroupper();
    return Finish128(r, buf, n);
}

bool HavePclmul() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul");
}

const bool kPclmul = HavePclmul();

// The CPU's flags; the runtime also checks that the system saves the
// 512-bit registers.
bool HaveVpclmul() {
    __builtin_cpu_init();
    return kPclmul && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
}

const bool kVpclmul = HaveVpclmul();

const paths::Path kChosen = kVpclmul ? paths::Path::Vpclmul : kPclmul ? paths::Path::Pclmul : paths::Path::Slice16;

}  // namespace

std::uint32_t UpdateTables(const std::uint8_t* p, std::size_t n, std::uint32_t reg) {
    const auto& t = kTables;
    for (; n >= 16; p += 16, n -= 16) {
        const std::uint32_t a = Load32(p) ^ reg, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
        reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    }
    for (; n > 0; ++p, --n) reg = (reg >> 8) ^ t[0][(reg ^ *p) & 0xFF];
    return reg;
}

namespace paths {

const char* Name(Path p) { return p == Path::Vpclmul ? "vpclmul" : p == Path::Pclmul ? "pclmul" : "slice16"; }

bool Supported(Path p) { return p == Path::Vpclmul ? kVpclmul : p == Path::Pclmul ? kPclmul : true; }

Path Chosen() { return kChosen; }

std::uint32_t UpdateWith(Path p, const std::uint8_t* buf, std::size_t n, std::uint32_t reg) {
    if (p != Path::Slice16 && n >= 64) {
        const std::size_t whole = n & ~static_cast<std::size_t>(15);
        reg = p == Path::Vpclmul && whole >= 256 ? FoldVpclmul(buf, whole, reg) : FoldPclmul(buf, whole, reg);
        buf += whole;
        n -= whole;
    }
    return UpdateTables(buf, n, reg);
}

}  // namespace paths

const char* ImplementationName() { return paths::Name(kChosen); }

}  // namespace crc32

std::uint32_t Crc32Update(const std::uint8_t* buf, std::size_t n, std::uint32_t reg) {
    return crc32::paths::UpdateWith(crc32::kChosen, buf, n, reg);
}
