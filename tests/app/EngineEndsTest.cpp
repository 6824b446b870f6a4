// The edge where the engine's codes become outcomes: what each failure
// carries decides what the start and the dialogs say.
#include <gtest/gtest.h>

#include <array>

#include "app/EngineEnds.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "util/TestFiles.h"

namespace {

using platform::Ending;
using testutil::PatternBytes;
using testutil::TempDir;
using testutil::WriteBytes;

TEST(EngineEnds, PadLoadsCarryThePathAndNoErrorOfTheSystemForAFaultyPad) {
    TempDir dir;
    const std::wstring pad = dir.path + L"\\PAD", shortPad = dir.path + L"\\short", missing = dir.path + L"\\none";
    const std::size_t size = C_MVT_SC_ENGINE_CONST::GetPadSize();
    ASSERT_TRUE(WriteBytes(pad, PatternBytes(size, 3)));
    ASSERT_TRUE(WriteBytes(shortPad, PatternBytes(size - 1, 3)));

    C_MVT_SC_ENGINE engine;
    std::array<std::uint8_t, 8> check{};
    // Without key memory: the engine's code is kept for the message that shows it.
    const auto early = engineends::LoadPad(engine, pad, check.data());
    EXPECT_EQ(early.Ended().Is(), Ending::Failed);
    EXPECT_EQ(early.Value().number, C_MVT_SC_ENGINE::kPadUnreadable);
    ASSERT_TRUE(engineends::AllocateKeyMemory(engine).Ok());

    EXPECT_TRUE(engineends::LoadPad(engine, pad, check.data()).Ok());
    EXPECT_TRUE(engineends::LoadPad(engine, L"", check.data()).Ok());  // the built-in PAD
    for (const std::wstring& path : {shortPad, missing}) {
        SCOPED_TRACE(testing::PrintToString(path));
        const auto r = engineends::LoadPad(engine, path, check.data());
        EXPECT_EQ(r.Ended().Is(), Ending::Failed);
        EXPECT_EQ(r.Ended().Path(), path);
        // A faulty or missing PAD is "couldn't be loaded", never a system error.
        EXPECT_EQ(r.Ended().System(), platform::SystemError{});
        EXPECT_EQ(r.Ended().Shown(), 0);
    }
}

TEST(EngineEnds, APassphraseFileOfAnotherPadIsRefusedAndOthersFail) {
    TempDir dir;
    const std::array<std::uint8_t, 8> written{1, 2, 3, 4, 5, 6, 7, 8}, other{8, 7, 6, 5, 4, 3, 2, 1};
    C_MVT_PHRFILE phrases;
    phrases.SetPhraseFileName(dir.path + L"\\mvt.phr");
    const auto none = engineends::LoadPhraseFile(phrases, written.data());
    EXPECT_EQ(none.Ended().Is(), Ending::Failed);
    EXPECT_EQ(none.Ended().Path(), dir.path + L"\\mvt.phr");
    EXPECT_EQ(none.Value(), 53);  // said as "File not found."

    ASSERT_EQ(phrases.CreatePhraseFile(written.data(), 0), 0);
    EXPECT_EQ(engineends::LoadPhraseFile(phrases, other.data()).Ended().Is(), Ending::Refused);
    // A file without a stored channel is faulty: a negative number.
    const auto empty = engineends::LoadPhraseFile(phrases, written.data());
    EXPECT_EQ(empty.Ended().Is(), Ending::Failed);
    EXPECT_LT(empty.Value(), 0);
}

TEST(EngineEnds, APhraseStepIsDoneOnlyWhenItsWorkerRanAndSaidSo) {
    EXPECT_TRUE(engineends::PhraseStep(1).Ok());
    EXPECT_EQ(engineends::PhraseStep(0).Is(), Ending::Failed);
    EXPECT_EQ(engineends::PhraseStep(platform::Outcome::Done(), -1).Is(), Ending::Failed);
    // A worker that did not run says nothing to trust, whatever its field holds.
    EXPECT_EQ(engineends::PhraseStep(platform::Outcome::WorkerFailed(), 1).Is(), Ending::WorkerFailed);
}

}  // namespace
