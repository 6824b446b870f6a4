/*
 * Implements the test file helpers over the platform file layer and reports faults as gtest
 * failures rather than exceptions, so a test goes on and learns of them from the return value.
 * ReadBytes feeds both comparisons, and both go through SameBytes, which reports a size mismatch
 * and the first differing offset.
 */
#include "util/TestFiles.h"

#include <algorithm>

#include "platform/File.h"

namespace testutil {

// An empty path marks the failure, and the destructor then removes nothing.
TempDir::TempDir(const std::wstring& prefix) : path(platform::MakeTempDirectory(prefix)) {
    EXPECT_FALSE(path.empty()) << "no temporary folder";
}

TempDir::~TempDir() {
    if (!path.empty()) platform::RemoveTree(path);
}

Bytes ReadBytes(const std::wstring& path) {
    Bytes out;
    std::uint32_t err = 0;
    EXPECT_TRUE(platform::ReadWholeFile(path, out, err)) << "reading failed with error " << err;
    return out;
}

bool WriteBytes(const std::wstring& path, const Bytes& bytes) {
    platform::File f;
    std::uint32_t err = 0;
    std::size_t written = 0;
    // CreateAlways truncates an existing file; an empty vector skips the write and leaves a
    // zero-length file.
    if (!f.Open(path, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                platform::kFlagNone, err) ||
        (!bytes.empty() && !f.Write(bytes.data(), bytes.size(), written, err))) {
        ADD_FAILURE() << "writing failed with error " << err;
        return false;
    }
    return true;
}

Bytes AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

Bytes PatternBytes(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    // The multiply spreads nearby seeds apart, and the added one makes seed 0 start at 1.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        // Each byte is the low byte of the state after three shift-and-xor steps, so the sequence
        // depends only on the seed.
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        v = static_cast<std::uint8_t>(x);
    }
    return b;
}

Bytes StepBytes(std::size_t n) {
    Bytes b(n);
    // The value wraps modulo 256: i = 37 gives 262, which is stored as 6.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

namespace {

testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
    const std::size_t n = std::min(got.size(), want.size());
    // Scans only the common length, so a shorter file can't be read past its end.
    std::size_t at = 0;
    while (at < n && got[at] == want[at]) ++at;
    // Equal only when the shared prefix matched and the sizes agree; {1,2} against {1,2,3} matches
    // both bytes and fails on size alone.
    if (at == n && got.size() == want.size()) return testing::AssertionSuccess();
    auto r = testing::AssertionFailure();
    if (got.size() != want.size()) r << got.size() << " bytes where " << want.size() << " were wanted; ";
    // Bytes print as ints, so the message reads "offset 1: 2 for 9" and not as raw characters.
    if (at < n) r << "first difference at offset " << at << ": " << int(got[at]) << " for " << int(want[at]);
    return r;
}

}  // namespace

testing::AssertionResult FileHolds(const std::wstring& path, const Bytes& want) {
    return SameBytes(ReadBytes(path), want);
}

testing::AssertionResult SameFiles(const std::wstring& a, const std::wstring& b) {
    return SameBytes(ReadBytes(a), ReadBytes(b));
}

}  // namespace testutil
