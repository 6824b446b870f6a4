// SHA-256 of files and buffers as the programs use it: digests of files
// around the read chunk and of a few MiB against sha256sum, the list's
// errors, counters and cancel, and buffers hashed one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/FileSha256.h"
#include "util/TestFiles.h"

namespace {

using testutil::Bytes;

std::string BufferHex(C_BUFFER_SHA256& b, const std::string& text) {
    std::uint8_t d[32];
    b.ResetHash();
    b.HashBuffer(text.data(), text.size(), d);
    return C_BUFFER_SHA256::DigestToHex(d);
}

TEST(BufferSha256, PublishedVectorsOneAfterAnother) {
    const struct {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    C_BUFFER_SHA256 b;  // one object for all: each hash starts afresh
    for (const auto& c : cases) EXPECT_EQ(BufferHex(b, c.input), c.hex) << c.input.size() << " bytes";
    EXPECT_EQ(C_BUFFER_SHA256::DigestToHex(nullptr), "");
}

class FileSha256 : public testing::Test {
  protected:
    std::wstring Make(const std::wstring& name, const Bytes& bytes) {
        const std::wstring path = dir_ / name;
        testutil::WriteBytes(path, bytes);
        return path;
    }
    testutil::TempDir dir_{L"mvt_sha_"};
};

// Sizes around the 32 KiB read chunk and a file of several MiB, with
// digests taken by sha256sum of the same bytes; a missing file and an
// entry marked beforehand are handled without stopping the list.
TEST_F(FileSha256, ListOfFilesAgainstSha256sum) {
    const struct {
        std::size_t size;
        std::uint32_t seed;
        const char* hex;
    } cases[] = {
        {0, 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {32767, 2, "7be6af5f8c61f183ff1e33026e266ea033753bc0092eeab9c5355f85dae3b3a5"},
        {32768, 3, "8fd13d77528591f8db7a882e484914e5a467c39743174356f41ebfc1c2bba9d7"},
        {32769, 4, "d6d096852eb8db2b3ced998e52547403aedcefe43d40c9427049bce3bb0762fc"},
        {5 * 1048576 + 3, 5, "25f1436945d23a8535af61ce15459b6e88ee9c8a766878e2aa1ef545d93a629b"},
    };
    // Entry 0 is a blank, as the programs keep it; 1 is missing; then the
    // files; the last is marked beforehand and must stay as it is.
    std::vector<std::wstring> files = {L"", dir_ / L"missing"};
    std::int64_t total = 0;
    for (const auto& c : cases) {
        files.push_back(Make(std::to_wstring(c.size), testutil::PatternBytes(c.size, c.seed)));
        total += static_cast<std::int64_t>(c.size);
    }
    files.push_back(Make(L"marked", testutil::AsBytes("x")));
    const int last = static_cast<int>(files.size()) - 1;
    std::vector<std::string> hashes(files.size());
    std::vector<std::int32_t> errors(files.size(), 0);
    hashes[last] = "kept";
    errors[last] = 99;

    C_FILE_SHA256_DATA data;
    ASSERT_TRUE(data.DIMAT(files, hashes, errors, 1, last));
    C_FILE_SHA256_MAIN hasher;
    hasher.P_DATA(&data);
    hasher.P_STATUS_TOTAL(total);
    EXPECT_EQ(hasher.P_STATUS_INDEX(), -1);
    hasher.Run();

    EXPECT_EQ(errors[1], 2);  // the system's "file not found"
    EXPECT_EQ(hashes[1], "");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(errors[i + 2], 0) << cases[i].size;
        EXPECT_EQ(hashes[i + 2], cases[i].hex) << cases[i].size;
    }
    EXPECT_EQ(hashes[last], "kept");
    EXPECT_EQ(errors[last], 99);
    EXPECT_EQ(hasher.P_STATUS_COUNT(), static_cast<int>(std::size(cases)) + 1);
    EXPECT_EQ(hasher.P_STATUS_INDEX(), last - 1);
    EXPECT_EQ(hasher.P_STATUS_BYTES(), total);
    EXPECT_EQ(hasher.P_STATUS_PERCENT(), 100);
}

// A cancel stops the list after the file in work; a second object hashes
// at once afterwards (the process-wide lock was let go on every path).
TEST_F(FileSha256, CancelStopsBetweenFiles) {
    std::vector<std::wstring> files = {Make(L"a", testutil::AsBytes("abc")), Make(L"b", testutil::AsBytes("abc"))};
    std::vector<std::string> hashes(2);
    std::vector<std::int32_t> errors(2, 0);
    C_FILE_SHA256_DATA data;
    ASSERT_TRUE(data.DIMAT(files, hashes, errors, 0, 1));
    C_FILE_SHA256_MAIN hasher;
    hasher.P_DATA(&data);
    hasher.P_STATUS_TOTAL(6);
    hasher.P_CANCEL(1);
    hasher.Run();
    EXPECT_EQ(hasher.P_CANCEL(), 1);
    EXPECT_EQ(hashes[0], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hashes[1], "");
    EXPECT_EQ(hasher.P_STATUS_COUNT(), 1);
    EXPECT_EQ(hasher.P_STATUS_PERCENT(), 50);  // half the bytes expected, and never 100 after a cancel

    C_FILE_SHA256_MAIN again;
    std::string hex;
    EXPECT_EQ(again.HashFile(dir_ / L"nothing", hex), 2u);
    EXPECT_EQ(again.HashFile(files[1], hex), 0u);
    EXPECT_EQ(hex, hashes[0]);
}

// The bytes of the object, searched for a marker that the hashed input
// holds: a PAD that was hashed must leave nothing of itself behind.
template <class T>
bool HoldsMarker(const T& object, const Bytes& marker) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&object);
    return std::search(p, p + sizeof(T), marker.begin(), marker.end()) != p + sizeof(T);
}

Bytes Repeated(const Bytes& unit, std::size_t n) {
    Bytes out;
    while (out.size() < n) out.insert(out.end(), unit.begin(), unit.end());
    out.resize(n);
    return out;
}

// A file (a whole chunk and a tail that waits in the hasher) and a buffer
// leave none of their bytes in the object that hashed them.
TEST_F(FileSha256, NothingHashedStaysInTheObject) {
    const Bytes marker = testutil::AsBytes("PAD bytes 16 b!\x7f");
    const Bytes content = Repeated(marker, C_FILE_SHA256_MAIN::kChunkSize + 40);
    const std::wstring path = Make(L"pad", content);
    C_FILE_SHA256_MAIN hasher;
    std::string hex;
    EXPECT_EQ(hasher.HashFile(path, hex), 0u);
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_FALSE(HoldsMarker(hasher, marker));

    C_BUFFER_SHA256 buffer;
    std::uint8_t d[32];
    buffer.ResetHash();
    buffer.HashBuffer(content.data(), 40, d);
    EXPECT_FALSE(HoldsMarker(buffer, marker));
}

TEST(FileSha256Data, RefusesArraysShorterThanTheBounds) {
    std::vector<std::wstring> files(3);
    std::vector<std::string> hashes(2);
    std::vector<std::int32_t> errors(3);
    C_FILE_SHA256_DATA data;
    EXPECT_FALSE(data.DIMAT(files, hashes, errors, 0, 2));
    EXPECT_TRUE(data.Empty());
    EXPECT_FALSE(data.DIMAT(files, hashes, errors, 2, 1));
    EXPECT_TRUE(data.DIMAT(files, hashes, errors, 1, 1));
    EXPECT_EQ(data.P_LBOUND(), 1);
    EXPECT_EQ(data.P_UBOUND(), 1);
}

}  // namespace
