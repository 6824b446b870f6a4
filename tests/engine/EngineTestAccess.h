// Reaches the engine's private keystream, tables and run state for tests.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "engine/ScEngine.h"
#include "platform/File.h"

// Each span's length comes from the engine's own size constant, except the renewal and output
// pointer tables, whose lengths 32 and 16 are written here and must match the engine's arrays. The
// members read here are private to the engine, so this struct compiles only while the engine
// grants it access.
struct EngineTestAccess {
    static std::span<std::uint8_t> KeyTables(C_MVT_SC_ENGINE& e) { return {e.keyTables_, e.kKeyTablesSize}; }
    static std::span<std::uint8_t> DataBuffer(C_MVT_SC_ENGINE& e) { return {e.dataBuffer_, e.kDataBufferSize}; }
    static std::span<std::uint8_t> Staging(C_MVT_SC_ENGINE& e) { return {e.stagingBuffer_, e.kStagingBufferSize}; }
    static std::span<std::uint8_t> CipherState(C_MVT_SC_ENGINE& e) { return {e.cipherState_, e.kCipherStateSize}; }
    static std::span<std::uint32_t> RenewalPointers(C_MVT_SC_ENGINE& e) { return {e.renewalPointers_, 32}; }
    static std::span<std::uint32_t> OutputPointers(C_MVT_SC_ENGINE& e) { return {e.outputPointers_, 16}; }
    // Both key-state buffers must exist before a test uses KeyState or KeyStateSave, since those
    // spans are built from the same pointers with a nonzero length.
    static bool KeyStateAllocated(C_MVT_SC_ENGINE& e) { return e.keyState_ && e.keyStateSave_; }
    static std::span<std::uint8_t> KeyState(C_MVT_SC_ENGINE& e) { return {e.keyState_, e.kKeyStateSize}; }
    static std::span<std::uint8_t> KeyStateSave(C_MVT_SC_ENGINE& e) { return {e.keyStateSave_, e.kKeyStateSize}; }
    static void ApplyKeystream(C_MVT_SC_ENGINE& e, std::size_t n) { e.ApplyKeystream(n); }
    static void ApplyKeystreamTo(C_MVT_SC_ENGINE& e, std::uint8_t* d, std::size_t n) { e.ApplyKeystreamTo(d, n); }
    static std::uint32_t GeneratePad(C_MVT_SC_ENGINE& e) { return e.GeneratePad(); }
    // After this call, whatever the engine derives from the local date and time comes from clock,
    // so runs that depend on it become repeatable.
    static void SetClock(C_MVT_SC_ENGINE& e, platform::LocalDateTime (*clock)()) { e.localDateTime_ = clock; }
    static const mvtformat::Check& FileSalt(C_MVT_SC_ENGINE& e) { return e.fileSalt_; }
    static const mvtformat::Check& ActivePhraseCheck(C_MVT_SC_ENGINE& e) { return e.activePhraseCheck_; }
    static int RoundsBase(C_MVT_SC_ENGINE& e) { return e.roundsBase_; }
    static std::uint32_t PaddingCount(C_MVT_SC_ENGINE& e) { return e.paddingCount_; }
    static const mvtformat::Check& PadCheck(C_MVT_SC_ENGINE& e) { return e.padCheckValue_; }
    static RandomGenerator& Random(C_MVT_SC_ENGINE& e) { return e.random_; }
    static keyblock::SaltCounters& SaltCounters(C_MVT_SC_ENGINE& e) { return e.saltCounters_; }
    // Puts f in place of the run's source or target, once nothing reads
    // ahead any more; f receives the engine's handle.
    static void SwapSource(C_MVT_SC_ENGINE& e, platform::File& f) { e.WaitAhead(); std::swap(e.source_, f); }
    // As with SwapSource, WaitAhead runs before std::swap, so the target handle is not exchanged
    // while a read ahead may still be in progress.
    static void SwapTarget(C_MVT_SC_ENGINE& e, platform::File& f) { e.WaitAhead(); std::swap(e.target_, f); }
};
