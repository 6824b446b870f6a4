#include "engine/Keystream.h"

#include "engine/KeystreamPaths.h"

#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace keystream {

namespace {

// Big-endian 16-bit positions of 8 byte pairs, widened to 32 bits.
inline void Positions(__m128i pairs, __m128i baseLo, __m128i baseHi, std::uint32_t* out) {
    const __m128i be = _mm_or_si128(_mm_slli_epi16(pairs, 8), _mm_srli_epi16(pairs, 8));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(_mm_unpacklo_epi16(be, zero), baseLo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_add_epi32(_mm_unpackhi_epi16(be, zero), baseHi));
}

inline __m128i TableBases(std::size_t first) {
    return _mm_setr_epi32(static_cast<int>(first * kTableSize), static_cast<int>((first + 1) * kTableSize),
                          static_cast<int>((first + 2) * kTableSize), static_cast<int>((first + 3) * kTableSize));
}

// XOR of all bytes up to each position inside one vector.
inline __m128i PrefixXor(__m128i v) {
    v = _mm_xor_si128(v, _mm_slli_si128(v, 1));
    v = _mm_xor_si128(v, _mm_slli_si128(v, 2));
    v = _mm_xor_si128(v, _mm_slli_si128(v, 4));
    return _mm_xor_si128(v, _mm_slli_si128(v, 8));
}

// A renewal in three steps, so that its table reads can be spread over the
// XOR work of the segment before it: every state byte j becomes the running
// XOR, started at the old S[31], of byte j of the 32 renewal streams.
struct Renewal {
    const std::uint8_t* rows[kRenewalTables];
    __m128i acc[5];
    bool finished;  // the segment finished it already
};

inline void StartRenewal(const std::uint8_t* tables, const Registers& regs, Renewal& rn) {
    std::uint32_t* r = regs.renewal;
    for (std::size_t q = 0; q < 4; ++q) {
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(regs.state + 16 * q));
        Positions(pairs, TableBases(8 * q), TableBases(8 * q + 4), r + 8 * q);
    }
    // The rows are read once: fetch them past the second-level cache, which
    // is better kept for the output tables that every byte reads.
    for (std::size_t k = 0; k < kRenewalTables; ++k) {
        rn.rows[k] = tables + r[k];
        const char* p = reinterpret_cast<const char*>(rn.rows[k]);
        _mm_prefetch(p, _MM_HINT_NTA);
        _mm_prefetch(p + 64, _MM_HINT_NTA);
        _mm_prefetch(p + kStateBytes - 1, _MM_HINT_NTA);
    }
    for (auto& a : rn.acc) a = _mm_setzero_si128();
    rn.finished = false;
}

inline void AccumulateRow(Renewal& rn, std::size_t k) {
    const std::uint8_t* p = rn.rows[k];
    for (std::size_t v = 0; v < 5; ++v)
        rn.acc[v] = _mm_xor_si128(rn.acc[v], _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * v)));
}

inline void FinishRenewal(Renewal& rn, const Registers& regs) {
    std::uint8_t* s = regs.state;
    __m128i carry = _mm_set1_epi8(static_cast<char>(s[31]));
    for (std::size_t v = 0; v < 5; ++v) {
        const __m128i x = _mm_xor_si128(PrefixXor(rn.acc[v]), carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 16 * v), x);
        carry = _mm_set1_epi8(static_cast<char>(s[16 * v + 15]));
    }
    const __m128i outPairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 64));
    const __m128i off = _mm_set1_epi32(static_cast<int>(kOutputTablesOffset));
    Positions(outPairs, _mm_add_epi32(TableBases(0), off), _mm_add_epi32(TableBases(4), off), regs.output);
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

// XORs one segment with its 8 output streams; when next is given, reads the
// rows of the next renewal on the way, two every step of the main loop.
void SegmentSse2(const std::uint8_t* tables, const Registers& regs, std::uint8_t* d, std::size_t len, Renewal* next) {
    const std::uint32_t* o = regs.output;
    const std::uint8_t* t[kOutputTables];
    for (std::size_t k = 0; k < kOutputTables; ++k) t[k] = tables + o[k];
    std::size_t j = 0, row = 0;
    for (; j + 64 <= len; j += 64) {
        for (std::size_t h = 0; h < 64; h += 16) {
            __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j + h));
            for (std::size_t k = 0; k < kOutputTables; ++k)
                acc = _mm_xor_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t[k] + j + h)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + h), acc);
        }
        if (next && row < kRenewalTables) { AccumulateRow(*next, row); AccumulateRow(*next, row + 1); row += 2; }
    }
    XorTail(t, d, XorSse2(t, d, j, len), len);
    if (next)
        for (; row < kRenewalTables; ++row) AccumulateRow(*next, row);
}

__attribute__((target("avx2")))
void SegmentAvx2(const std::uint8_t* tables, const Registers& regs, std::uint8_t* d, std::size_t len, Renewal* next) {
    const std::uint32_t* o = regs.output;
    const std::uint8_t* t[kOutputTables];
    for (std::size_t k = 0; k < kOutputTables; ++k) t[k] = tables + o[k];
    std::size_t j = 0, row = 0;
    for (; j + 64 <= len; j += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(d + j + 512), _MM_HINT_NTA);
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j + 32));
        for (std::size_t k = 0; k < kOutputTables; ++k) {
            a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[k] + j)));
            b = _mm256_xor_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[k] + j + 32)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32), b);
        if (next && row < kRenewalTables) { AccumulateRow(*next, row); AccumulateRow(*next, row + 1); row += 2; }
    }
    XorTail(t, d, XorSse2(t, d, j, len), len);
    if (next)
        for (; row < kRenewalTables; ++row) AccumulateRow(*next, row);
}

__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline))
inline void FoldRow512(const std::uint8_t* p, __m512i& lo, __m128i& hi) {
    lo = _mm512_xor_si512(lo, _mm512_loadu_si512(p));
    hi = _mm_xor_si128(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64)));
}

// One 64-byte vector per output stream and step, the tail of a segment in
// one masked step. The next renewal's 80-byte rows fold into two registers,
// one row a step, which spreads their reads over more of the segment. The
// renewal then finishes a few steps before the segment ends, and those
// steps fetch the first lines of the next segment's output streams, which
// would otherwise all miss at once when it begins.
__attribute__((target("avx512f,avx512bw,avx512vl")))
void SegmentAvx512(const std::uint8_t* tables, const Registers& regs, std::uint8_t* d, std::size_t len, Renewal* next) {
    const std::uint8_t* t[kOutputTables];
    for (std::size_t k = 0; k < kOutputTables; ++k) t[k] = tables + regs.output[k];
    __m512i accLo = _mm512_setzero_si512();
    __m128i accHi = _mm_setzero_si128();
    std::size_t j = 0, row = 0, fetched = 0;
    // The rows were only just asked for: fold them into later steps, by
    // when they have arrived, but early enough to leave kLead steps for
    // the fetches. The figures are the fastest of those measured.
    constexpr std::size_t kLead = 12;
    constexpr std::size_t kLinesAhead = 4;     // of each output stream
    constexpr std::size_t kFetchesPerStep = 4;
    const std::size_t steps = len / 64;
    const std::size_t firstFold = steps > kRenewalTables + kLead ? steps - kRenewalTables - kLead
                                  : steps > kRenewalTables       ? steps - kRenewalTables
                                                                 : 0;
    const std::uint8_t* ahead[kOutputTables] = {};
    for (std::size_t step = 0; j + 64 <= len; j += 64, ++step) {
        _mm_prefetch(reinterpret_cast<const char*>(d + j + 512), _MM_HINT_NTA);
        __m512i a = _mm512_loadu_si512(d + j);
        // Three-way XORs halve the vector operations beside the loads.
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kOutputTables; k += 2)
            a = _mm512_ternarylogic_epi64(a, _mm512_loadu_si512(t[k] + j), _mm512_loadu_si512(t[k + 1] + j), 0x96);
        _mm512_storeu_si512(d + j, a);
        if (!next || step < firstFold) continue;
        if (row < kRenewalTables) {
            FoldRow512(next->rows[row++], accLo, accHi);
            if (row == kRenewalTables) {
                _mm512_storeu_si512(&next->acc[0], accLo);
                next->acc[4] = accHi;
                FinishRenewal(*next, regs);
                next->finished = true;
                for (std::size_t k = 0; k < kOutputTables; ++k) ahead[k] = tables + regs.output[k];
            }
        } else if (next->finished && fetched < kOutputTables * kLinesAhead) {
            for (std::size_t q = 0; q < kFetchesPerStep && fetched < kOutputTables * kLinesAhead; ++q, ++fetched) {
                const std::uint8_t* line = ahead[fetched % kOutputTables] + 64 * (fetched / kOutputTables);
                _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
            }
        }
    }
    if (j < len) {
        // Masked lanes are neither read nor written, so the tail never
        // touches a byte past the data.
        const __mmask64 m = (std::uint64_t{1} << (len - j)) - 1;
        __m512i a = _mm512_maskz_loadu_epi8(m, d + j);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kOutputTables; k += 2)
            a = _mm512_ternarylogic_epi64(a, _mm512_maskz_loadu_epi8(m, t[k] + j),
                                          _mm512_maskz_loadu_epi8(m, t[k + 1] + j), 0x96);
        _mm512_mask_storeu_epi8(d + j, m, a);
    }
    if (next && !next->finished) {
        for (; row < kRenewalTables; ++row) FoldRow512(next->rows[row], accLo, accHi);
        // The other paths keep the sums as five 16-byte vectors; the
        // renewal finishes the same way for all.
        _mm512_storeu_si512(&next->acc[0], accLo);
        next->acc[4] = accHi;
    }
}

using SegmentFn = void (*)(const std::uint8_t*, const Registers&, std::uint8_t*, std::size_t, Renewal*);

bool HaveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HaveAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

const paths::Path kChosen = HaveAvx512() ? paths::Path::Avx512 : HaveAvx2() ? paths::Path::Avx2 : paths::Path::Sse2;

}  // namespace

namespace paths {

const char* Name(Path p) {
    switch (p) {
        case Path::Avx512: return "avx512";
        case Path::Avx2: return "avx2";
        case Path::Sse2: break;
    }
    return "sse2";
}

bool Supported(Path p) {
    switch (p) {
        case Path::Avx512: return HaveAvx512();
        case Path::Avx2: return HaveAvx2();
        case Path::Sse2: break;
    }
    return true;
}

Path Chosen() { return kChosen; }

void ApplyWith(Path p, const std::uint8_t* tables, const Registers& regs, std::uint8_t* data, std::size_t n) {
    if (n == 0) return;
    const SegmentFn segment = p == Path::Avx512 ? SegmentAvx512 : p == Path::Avx2 ? SegmentAvx2 : SegmentSse2;
    // Renewals form a chain of dependent table reads; the reads of the next
    // renewal ride along with the XOR work of the current segment, so that
    // their latency hides behind it.
    Renewal rn;
    StartRenewal(tables, regs, rn);
    for (std::size_t k = 0; k < kRenewalTables; ++k) AccumulateRow(rn, k);
    FinishRenewal(rn, regs);
    for (std::size_t i = 0;;) {
        const std::size_t len = n - i < kPeriod ? n - i : kPeriod;
        const bool more = len < n - i;
        if (more) StartRenewal(tables, regs, rn);
        segment(tables, regs, data + i, len, more ? &rn : nullptr);
        if (!more) break;
        if (!rn.finished) FinishRenewal(rn, regs);
        i += len;
    }
    std::memset(&rn, 0, sizeof rn);
    __asm__ __volatile__("" : : "r"(&rn) : "memory");
    std::memset(regs.renewal, 0, kRenewalTables * sizeof(std::uint32_t));
    std::memset(regs.output, 0, kOutputTables * sizeof(std::uint32_t));
}

}  // namespace paths

void Apply(const std::uint8_t* tables, const Registers& regs, std::uint8_t* data, std::size_t n) {
    paths::ApplyWith(kChosen, tables, regs, data, n);
}

const char* ImplementationName() { return paths::Name(kChosen); }

}  // namespace keystream
