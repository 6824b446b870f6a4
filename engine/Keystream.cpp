#include "engine/Keystream.h"

#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace keystream {

namespace {

// New state from the old one: every state byte j is the running XOR, started
// at the old S[31], of byte j of the 32 renewal streams.
void Renew(const std::uint8_t* tables, const Registers& regs) {
    std::uint8_t* s = regs.state;
    std::uint32_t* r = regs.renewal;
    for (std::size_t k = 0; k < kRenewalTables; ++k)
        r[k] = static_cast<std::uint32_t>(k * kTableSize + s[2 * k] * 256u + s[2 * k + 1]);

    __m128i x[kStateBytes / 16];
    for (auto& v : x) v = _mm_setzero_si128();
    for (std::size_t k = 0; k < kRenewalTables; ++k) {
        const std::uint8_t* p = tables + r[k];
        for (std::size_t v = 0; v < kStateBytes / 16; ++v)
            x[v] = _mm_xor_si128(x[v], _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * v)));
        r[k] += kStateBytes;
    }
    alignas(16) std::uint8_t col[kStateBytes];
    for (std::size_t v = 0; v < kStateBytes / 16; ++v)
        _mm_store_si128(reinterpret_cast<__m128i*>(col + 16 * v), x[v]);

    std::uint8_t f = s[31];
    for (std::size_t j = 0; j < kStateBytes; ++j) s[j] = f ^= col[j];

    std::uint32_t* o = regs.output;
    for (std::size_t k = 0; k < kOutputTables; ++k)
        o[k] = static_cast<std::uint32_t>(kOutputTablesOffset + k * kTableSize + s[64 + 2 * k] * 256u + s[65 + 2 * k]);
}

// Streams shorter than a vector, for the tail of a segment.
inline void XorTail(const std::uint8_t* const t[kOutputTables], std::uint8_t* d, std::size_t j, std::size_t len) {
    for (; j + 8 <= len; j += 8) {
        std::uint64_t acc, v;
        std::memcpy(&acc, d + j, 8);
        for (std::size_t k = 0; k < kOutputTables; ++k) {
            std::memcpy(&v, t[k] + j, 8);
            acc ^= v;
        }
        std::memcpy(d + j, &acc, 8);
    }
    for (; j < len; ++j) {
        std::uint8_t acc = d[j];
        for (std::size_t k = 0; k < kOutputTables; ++k) acc ^= t[k][j];
        d[j] = acc;
    }
}

inline std::size_t XorSse2(const std::uint8_t* const t[kOutputTables], std::uint8_t* d, std::size_t j, std::size_t len) {
    for (; j + 16 <= len; j += 16) {
        __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        for (std::size_t k = 0; k < kOutputTables; ++k)
            acc = _mm_xor_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t[k] + j)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), acc);
    }
    return j;
}

void SegmentSse2(const std::uint8_t* tables, const std::uint32_t* o, std::uint8_t* d, std::size_t len) {
    const std::uint8_t* t[kOutputTables];
    for (std::size_t k = 0; k < kOutputTables; ++k) t[k] = tables + o[k];
    XorTail(t, d, XorSse2(t, d, 0, len), len);
}

__attribute__((target("avx2")))
void SegmentAvx2(const std::uint8_t* tables, const std::uint32_t* o, std::uint8_t* d, std::size_t len) {
    const std::uint8_t* t[kOutputTables];
    for (std::size_t k = 0; k < kOutputTables; ++k) t[k] = tables + o[k];
    std::size_t j = 0;
    for (; j + 64 <= len; j += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j + 32));
        for (std::size_t k = 0; k < kOutputTables; ++k) {
            a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[k] + j)));
            b = _mm256_xor_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[k] + j + 32)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32), b);
    }
    XorTail(t, d, XorSse2(t, d, j, len), len);
}

using SegmentFn = void (*)(const std::uint8_t*, const std::uint32_t*, std::uint8_t*, std::size_t);

SegmentFn ChooseSegment() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SegmentAvx2 : SegmentSse2;
}

const SegmentFn kSegment = ChooseSegment();

}  // namespace

void Apply(const std::uint8_t* tables, const Registers& regs, std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kPeriod) {
        Renew(tables, regs);
        const std::size_t len = n - i < kPeriod ? n - i : kPeriod;
        kSegment(tables, regs.output, data + i, len);
        // Output positions advance one per byte served.
        for (std::size_t k = 0; k < kOutputTables; ++k) regs.output[k] += static_cast<std::uint32_t>(len);
    }
    std::memset(regs.renewal, 0, kRenewalTables * sizeof(std::uint32_t));
    std::memset(regs.output, 0, kOutputTables * sizeof(std::uint32_t));
}

const char* ImplementationName() { return kSegment == SegmentAvx2 ? "avx2" : "sse2"; }

}  // namespace keystream
