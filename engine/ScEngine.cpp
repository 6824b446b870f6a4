#include "engine/ScEngine.h"

#include <cstring>

#include "engine/Random.h"
#include "engine/ScEngineConst.h"
#include "platform/Memory.h"

namespace {

struct ZeroedBlock { std::uint8_t** ptr; std::size_t size; };
struct LockedBlock { void** ptr; std::size_t size; };

}  // namespace

C_MVT_SC_ENGINE::~C_MVT_SC_ENGINE() { FreeKeyMemory(); }

int C_MVT_SC_ENGINE::AllocateKeyMemory() {
    const ZeroedBlock zeroed[] = {
        {&keyTables_, kKeyTablesSize}, {&dataBuffer_, kDataBufferSize}, {&stagingBuffer_, kStagingBufferSize}};
    for (const auto& b : zeroed) {
        if (*b.ptr) continue;
        std::uint32_t err = 0;
        *b.ptr = static_cast<std::uint8_t*>(platform::AllocZeroed(b.size, err));
        if (!*b.ptr) { lastWinError_ = 1; return 0; }
    }
    std::memset(stagingBuffer_, kStagingFill, kStagingBufferSize);

    const LockedBlock locked[] = {
        {reinterpret_cast<void**>(&keyState_), kKeyStateSize},
        {reinterpret_cast<void**>(&keyStateSave_), kKeyStateSize},
        {reinterpret_cast<void**>(&cipherState_), kCipherStateSize},
        {reinterpret_cast<void**>(&renewalPointers_), kRenewalPointersSize},
        {reinterpret_cast<void**>(&outputPointers_), kOutputPointersSize}};
    for (const auto& b : locked) {
        if (*b.ptr) continue;
        std::uint32_t err = 0;
        *b.ptr = platform::AllocLocked(b.size, err);
        if (!*b.ptr) { lastWinError_ = err; return 0; }
    }
    return 1;
}

int C_MVT_SC_ENGINE::FreeKeyMemory() {
    int result = 1;
    const ZeroedBlock zeroed[] = {
        {&keyTables_, kKeyTablesSize}, {&dataBuffer_, kDataBufferSize}, {&stagingBuffer_, kStagingBufferSize}};
    for (const auto& b : zeroed) {
        std::uint32_t err = 0;
        if (*b.ptr && !platform::FreeZeroed(*b.ptr, b.size, err)) { lastWinError_ = 1; result = 0; }
        *b.ptr = nullptr;
    }
    const LockedBlock locked[] = {
        {reinterpret_cast<void**>(&keyState_), kKeyStateSize},
        {reinterpret_cast<void**>(&keyStateSave_), kKeyStateSize},
        {reinterpret_cast<void**>(&cipherState_), kCipherStateSize},
        {reinterpret_cast<void**>(&renewalPointers_), kRenewalPointersSize},
        {reinterpret_cast<void**>(&outputPointers_), kOutputPointersSize}};
    for (const auto& b : locked) {
        std::uint32_t err = 0;
        if (*b.ptr && !platform::FreeLocked(*b.ptr, b.size, err)) { lastWinError_ = err; result = 0; }
        *b.ptr = nullptr;
    }
    return result;
}

void C_MVT_SC_ENGINE::ClearBuffers() {
    platform::SecureWipe(dataBuffer_, dataBuffer_ ? kDataBufferSize : 0);
    platform::SecureWipe(cipherState_, cipherState_ ? kCipherStateSize : 0);
    platform::SecureWipe(renewalPointers_, renewalPointers_ ? kRenewalPointersSize : 0);
    platform::SecureWipe(outputPointers_, outputPointers_ ? kOutputPointersSize : 0);
}

void C_MVT_SC_ENGINE::ApplyKeystreamTo(std::uint8_t* data, std::size_t n) {
    keystream::Apply(keyTables_, {cipherState_, renewalPointers_, outputPointers_}, data, n);
}

std::uint32_t C_MVT_SC_ENGINE::GeneratePad() {
    constexpr std::uint32_t n = C_MVT_SC_ENGINE_CONST::GetPadSize();
    std::uint8_t* t = keyTables_;
    RandomGenerator& rng = TheRandomGenerator();
    rng.SeedRandom(BuiltInSeed);
    for (std::uint32_t i = 0; i < n; ++i) t[i] = static_cast<std::uint8_t>(rng.RandomInRange(0, 255));

    // Mixing pass. Positions past the end restart at 0 rather than wrap.
    std::uint32_t c = 0, p = 90, q = 13;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (++p > n - 1) p = 0;
        if (++q > n - 1) q = 0;
        t[i] = static_cast<std::uint8_t>(t[p] * t[i] + t[q]);
        if (++c > 733) { c = 0; ++p; q += 5; }
    }
    return n;
}
