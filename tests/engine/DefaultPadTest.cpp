// The PAD file the initialisation program writes is the engine's built-in
// PAD: generated into a buffer (with its progress told), written out and
// loaded, it has the default PAD's fingerprint.
#include <gtest/gtest.h>

#include <vector>

#include "engine/CheckSum.h"
#include "engine/DefaultPad.h"
#include "engine/Random.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "util/TestFiles.h"

namespace {

TEST(DefaultPad, GeneratedBytesAreTheBuiltInPad) {
    const std::uint32_t n = C_MVT_SC_ENGINE_CONST::GetPadSize();
    std::vector<std::uint8_t> pad(n);
    RandomGenerator random;
    std::uint32_t lastDone[3] = {0, 0, 0};
    int calls = 0;
    EXPECT_EQ(GenerateDefaultPad(pad, random, [&](int pass, std::uint32_t done) {
                  ASSERT_TRUE(pass == 1 || pass == 2);
                  EXPECT_GT(done, lastDone[pass]);
                  if (pass == 2) {
                      EXPECT_EQ(lastDone[1], n);  // the mixing follows the whole fill
                  }
                  lastDone[pass] = done;
                  ++calls;
              }),
              n);
    EXPECT_EQ(lastDone[1], n);
    EXPECT_EQ(lastDone[2], n);
    EXPECT_GT(calls, 2);

    testutil::TempDir dir;
    testutil::WriteBytes(dir / L"PAD", pad);
    C_MVT_SC_ENGINE engine;
    ASSERT_EQ(engine.AllocateKeyMemory(), 1);
    std::uint8_t check[8];
    ASSERT_EQ(engine.LoadPad(dir / L"PAD", check), 1);
    EXPECT_EQ(PadFingerprintText(check), kDefaultPadFingerprint);
}

}  // namespace
