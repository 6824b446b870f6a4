// The cipher engine: owner of every buffer that holds key material, the key
// tables and the keystream. One object per program, driven by one thread at
// a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Keystream.h"

// Fixed seed of the built-in key tables and of the default PAD. Files
// encrypted with the default PAD depend on it: never change it.
inline constexpr std::uint32_t BuiltInSeed = 9437207;

class C_MVT_SC_ENGINE {
  public:
    static constexpr std::size_t kKeyTablesSize = 3375104;
    static constexpr std::size_t kDataBufferSize = 4259840;  // 4 MiB + 64 KiB
    static constexpr std::size_t kStagingBufferSize = 131072;
    static constexpr std::size_t kKeyStateSize = 64;
    static constexpr std::size_t kCipherStateSize = 96;
    static constexpr std::size_t kRenewalPointersSize = 128;
    static constexpr std::size_t kOutputPointersSize = 64;
    static constexpr std::uint8_t kStagingFill = 0xCC;

    C_MVT_SC_ENGINE() = default;
    ~C_MVT_SC_ENGINE();
    C_MVT_SC_ENGINE(const C_MVT_SC_ENGINE&) = delete;
    C_MVT_SC_ENGINE& operator=(const C_MVT_SC_ENGINE&) = delete;

    int AllocateKeyMemory();  // 1, or 0 with the error stored
    int FreeKeyMemory();      // 1, or 0 when a block could not be freed
    void ClearBuffers();
    std::uint32_t GetLastWinError() const { return lastWinError_; }

  private:
    friend struct EngineTestAccess;

    void ApplyKeystream(std::size_t n) { ApplyKeystreamTo(dataBuffer_, n); }
    void ApplyKeystreamTo(std::uint8_t* data, std::size_t n);
    std::uint32_t GeneratePad();

    std::uint8_t* keyTables_ = nullptr;
    std::uint8_t* dataBuffer_ = nullptr;
    std::uint8_t* stagingBuffer_ = nullptr;
    std::uint8_t* keyState_ = nullptr;
    std::uint8_t* keyStateSave_ = nullptr;
    std::uint8_t* cipherState_ = nullptr;
    std::uint32_t* renewalPointers_ = nullptr;
    std::uint32_t* outputPointers_ = nullptr;
    std::uint32_t lastWinError_ = 0;
};
