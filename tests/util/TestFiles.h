// Files for tests: a temporary folder that removes itself, whole-file bytes,
// fixed and seeded byte patterns, and comparisons that say where two
// contents part instead of printing both.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the temp folder, removed with everything in it.
class TempDir {
  public:
    explicit TempDir(const std::wstring& prefix = L"mvt_test_");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }
    std::wstring path;  // no trailing "\"; empty when no folder could be made
};

// The whole file; empty, with a test failure, when it cannot be read.
Bytes ReadBytes(const std::wstring& path);
// Creates or replaces the file; false, with a test failure, when it cannot.
bool WriteBytes(const std::wstring& path, const Bytes& bytes);
// The characters of the text as bytes, without a terminator.
Bytes AsBytes(std::string_view text);

// Seeded pseudo-random bytes: the same seed gives the same bytes.
Bytes PatternBytes(std::size_t n, std::uint32_t seed);
// Byte i is i * 7 + 3: a fixed content that no wipe pass writes.
Bytes StepBytes(std::size_t n);

// The file holds exactly these bytes; else the size or the first offset
// where they part.
testing::AssertionResult FileHolds(const std::wstring& path, const Bytes& want);
testing::AssertionResult SameFiles(const std::wstring& a, const std::wstring& b);

}  // namespace testutil
