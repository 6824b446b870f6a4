/*
 * Implements the shared helpers: an existence check for files or folders, phrase activation, full
 * engine preparation, and the golden folder path.
 */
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

std::wstring GoldenDir() {
    // MVT_GOLDEN_DIR is a narrow string, and widening it one char at a time is right only for
    // ASCII paths.
    const std::string dir = MVT_GOLDEN_DIR;
    return std::wstring(dir.begin(), dir.end());
}
