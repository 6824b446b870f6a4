// Whole encrypt and decrypt runs of one file, as the work loops drive the
// engine: for the tests that need a file written or read back with a key.
// The test program links the engine.
#pragma once
#include <cstdint>
#include <string>

#include "engine/ScEngine.h"
#include "platform/File.h"

namespace testutil {

// The first non-zero code of the run, else 0.
inline int RunEncrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target = {},
                      std::int64_t unit = 4096) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    platform::FileSize(source, size, err);
    e.InitHeader(8, 1);
    int r = e.EncryptOpen(source, target, size, unit);
    while (r == 0 && !e.IsCryptFinished()) r = e.EncryptStep();
    const int f = e.EncryptFinish(1);
    return r ? r : f;
}

inline int RunDecrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target = {}) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    platform::FileSize(source, size, err);
    int r = e.DecryptOpen(source, target, size);
    while (r == 0 && !e.IsCryptFinished()) r = e.DecryptStep();
    const int f = e.DecryptFinish(1);
    return r ? r : f;
}

}  // namespace testutil
