/*
 * Computes an 8-byte check value for a file through the engine. A file shorter than one block is
 * valued in a single call; a longer file is valued block by block, and then the list of block
 * values gets a value of its own. Returns -1 on an I/O error or a work buffer that is too small, 0
 * for an empty file or a refusal by the engine, and 1 with out filled. Also formats a pad check
 * value as hex text for display and for comparing against the default pad.
 */
#include "engine/CheckSum.h"

#include <vector>

#include "engine/ScEngine.h"
#include "platform/File.h"

namespace {

// Reads exactly n bytes; false on an error or a file that ended early.
bool ReadFull(platform::File& f, std::uint8_t* buf, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        std::size_t got = 0;
        std::uint32_t err = 0;
        if (!f.Read(buf + done, n - done, got, err) || got == 0) return false;
        done += got;
    }
    return true;
}

}  // namespace

int CheckSumFile(C_MVT_SC_ENGINE& engine, std::span<std::uint8_t> workBuffer, const std::wstring& path,
                 std::uint8_t out[8]) {
    // The buffer must hold one whole block, since each read fills it with up to a block.
    if (workBuffer.size() < kCheckSumBlockSize) return -1;
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t length = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting,
                platform::kShareRead | platform::kShareWrite, platform::kFlagSequentialScan, err) ||
        !f.Size(length, err))
        return -1;
    if (length == 0) return 0;

    std::uint8_t value[8];
    if (length < kCheckSumBlockSize) {
        const auto n = static_cast<std::size_t>(length);
        if (!ReadFull(f, workBuffer.data(), n)) return -1;
        // out is written only on success; a 0 return leaves it as it was.
        if (engine.ComputeDataCheckValue(workBuffer.data(), n, value) != 1) return 0;
    } else {
        // One value per block, then the value of their list: the reading
        // stays within the work buffer whatever the file's size.
        std::vector<std::uint8_t> blockValues;
        for (std::uint64_t left = length; left > 0;) {
            // For example, a file of two blocks plus 5 bytes gives three values, and the final
            // call values their 24 bytes. A file of exactly one block still takes this path: one
            // value, then the value of those 8 bytes.
            const auto n = static_cast<std::size_t>(left < kCheckSumBlockSize ? left : kCheckSumBlockSize);
            if (!ReadFull(f, workBuffer.data(), n)) return -1;
            std::uint8_t block[8];
            if (engine.ComputeDataCheckValue(workBuffer.data(), n, block) != 1) return 0;
            blockValues.insert(blockValues.end(), block, block + 8);
            left -= n;
        }
        if (engine.ComputeDataCheckValue(blockValues.data(), blockValues.size(), value) != 1) return 0;
    }
    for (int i = 0; i < 8; ++i) out[i] = value[i];
    return 1;
}

std::wstring PadFingerprintText(const std::uint8_t check[8]) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    for (int i = 0; i < 8; ++i) {
        // A dash goes between the fourth and fifth byte: 01 23 45 67 89 AB CD EF becomes
        // 01234567-89ABCDEF.
        if (i == 4) text += L'-';
        text += kHex[check[i] >> 4];
        text += kHex[check[i] & 0x0F];
    }
    return text;
}

int IsDefaultPad(const std::uint8_t padCheck[8]) {
    // Compares the text form against kDefaultPadFingerprint, so the comparison uses the same
    // formatting as the display.
    return PadFingerprintText(padCheck) == kDefaultPadFingerprint ? 1 : 0;
}
