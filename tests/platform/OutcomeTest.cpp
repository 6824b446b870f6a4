#include <gtest/gtest.h>

#include "platform/Outcome.h"
#include "platform/WorkerThread.h"

namespace {

// A worker that threw or never started once read as "cancelled" (the run
// then ended quietly): its end must stay a failure of its own, with the
// system's error where there is one.
TEST(Outcome, AWorkerEndIsNeverReadAsACancelOrASuccess) {
    const struct {
        platform::WorkerEnd end;
        std::uint32_t win32;
        platform::Ending want;
        std::uint32_t system;
    } cases[] = {
        {platform::WorkerEnd::Finished, 0, platform::Ending::Done, 0},
        {platform::WorkerEnd::Threw, 0, platform::Ending::WorkerFailed, 0},
        {platform::WorkerEnd::NotStarted, 8, platform::Ending::WorkerFailed, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        const platform::Outcome o = platform::ToOutcome({c.end, c.win32});
        EXPECT_EQ(o.Is(), c.want);
        EXPECT_EQ(o.Ok(), c.want == platform::Ending::Done);
        EXPECT_EQ(o.System().code, c.system);
    }
}

}  // namespace
