// The engine's fixed values and result codes by name. Callers compare engine
// results with these instead of writing the numbers themselves.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/FileFormat.h"
#include "engine/Keystream.h"

class C_MVT_SC_ENGINE_CONST {
  public:
    using Magic = std::array<std::uint8_t, 12>;

    static std::string GetEngineVersion() { return "02060128"; }
    static std::string GetEncryptedExt() { return ".mvt"; }
    static std::string GetEncryptedExt2() { return ".mv2"; }
    static constexpr Magic GetFileMagic() {
        return {0x79, 0xFC, 0x2E, 0x31, 0x32, 0x25, 0x39, 0x69, 0x64, 0x66, 0x37, 0x20};
    }
    static constexpr std::uint32_t GetHeaderSize() { return static_cast<std::uint32_t>(mvtformat::kHeaderSize); }
    static constexpr std::uint32_t GetWorkingSetSize() { return 7897088; }
    static constexpr std::uint32_t GetKeyLenCodeMin() { return mvtformat::kKeyLengthCode; }  // 128 bit
    static constexpr std::uint32_t GetKeyLenCodeMax() { return mvtformat::kKeyLengthCode; }
    static constexpr std::uint32_t GetPaddingUnit() { return 65536; }
    // A PAD is the keystream's tables, every one whole, as they are loaded.
    static constexpr std::uint32_t GetPadSize() {
        return static_cast<std::uint32_t>(keystream::kTableCount * keystream::kTableSize);
    }
    static constexpr std::uint32_t GetOutputTablesOffset() {
        return static_cast<std::uint32_t>(keystream::kOutputTablesOffset);
    }
};

class C_MVT_SC_ENGINE_ERROR {
  public:
    static constexpr int SCERR_OK() { return 0; }
    static constexpr int SCERR_GENERAL() { return -1; }
    static constexpr int SCERR_DISK_FULL() { return -2; }
    static constexpr int SCERR_SETUP() { return -3; }
    static constexpr int SCERR_READ() { return -4; }
    static constexpr int SCERR_WRITE() { return -5; }
    static constexpr int SCERR_VERIFY() { return -20; }  // set by the work loops, never by the engine
    static constexpr int SCERR_SOURCE_PATH_LONG() { return -6; }
    static constexpr int SCERR_TARGET_PATH_LONG() { return -7; }
    static constexpr int SCERR_SOURCE_NOT_FOUND() { return -8; }
    static constexpr int SCERR_TARGET_EXISTS() { return -9; }
    static constexpr int SCERR_SOURCE_ACCESS() { return -10; }
    static constexpr int SCERR_TARGET_ACCESS() { return -11; }
    static constexpr int SCERR_CRC() { return -12; }
    static constexpr int SCERR_HEADER() { return -13; }
    static constexpr int SCERR_WRONG_PAD() { return -14; }
    static constexpr int SCERR_WRONG_PHRASE() { return -15; }
    static constexpr int SCERR_TOO_SHORT() { return -16; }
    static constexpr int SCERR_NOT_ENCRYPTED() { return -17; }
    static constexpr int SCERR_ALREADY_ENCRYPTED() { return -18; }
    static constexpr int SCERR_NON_ANSI_NAME() { return -19; }
    // Carries the magic but ends inside its header or stored extension, or
    // short of its data: a damaged encrypted file, never a plain one.
    static constexpr int SCERR_DAMAGED() { return -21; }
    // What an earlier run of the same target left under its temporary name
    // cannot be removed (read-only, held by another program): the engine's
    // GetTargetTempName names it and GetLastWinError says why.
    static constexpr int SCERR_LEFTOVER() { return -22; }
};
