#include "EngineTestUtil.h"

#include <gtest/gtest.h>

#include "engine/KeyBlock.h"
#include "platform/File.h"

bool Exists(const std::wstring& path) { return platform::FileExists(path) || platform::DirectoryExists(path); }

void ActivatePhrase(C_MVT_SC_ENGINE& e, const std::wstring& phrase) {
    std::uint8_t check[8];
    SetEnginePassphrase(e, phrase);
    e.DerivePassphraseKey(check);
}

void PrepareEngine(C_MVT_SC_ENGINE& e, const std::wstring& pad, const std::wstring& phrase) {
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    std::uint8_t check[8];
    ASSERT_EQ(e.LoadPad(pad, check), 1);
    ActivatePhrase(e, phrase);
}

int RunEncrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target, std::int64_t unit) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    platform::FileSize(source, size, err);
    e.InitHeader(8, 1);
    int r = e.EncryptOpen(source, target, size, unit);
    while (r == 0 && !e.IsCryptFinished()) r = e.EncryptStep();
    const int f = e.EncryptFinish(1);
    return r ? r : f;
}

int RunDecrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    platform::FileSize(source, size, err);
    int r = e.DecryptOpen(source, target, size);
    while (r == 0 && !e.IsCryptFinished()) r = e.DecryptStep();
    const int f = e.DecryptFinish(1);
    return r ? r : f;
}

std::wstring GoldenDir() {
    const std::string dir = MVT_GOLDEN_DIR;
    return std::wstring(dir.begin(), dir.end());
}
