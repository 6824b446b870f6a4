// SHA-256 against the published vectors, fed whole and in pieces, and every
// compression path the processor can run against the portable one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Sha256.h"
#include "engine/Sha256Paths.h"

namespace {

// Hashes the whole string in one call and returns the digest as hex.
std::string HexOf(const std::string& text) { return sha256::ToHex(sha256::Of(text.data(), text.size())); }

TEST(Sha256, PublishedVectorsAndPaddingAroundTheBlockEnd) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: padding in a second block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
    std::vector<std::uint8_t> data(70000);
    // The i >> 9 term keeps the pattern from repeating every 256 bytes, so misplaced pieces change
    // the digest.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    // The sizes straddle the 55/56 and 63/64/65 padding edges and the 32768 boundary, and size 0
    // never calls Update.
    for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 32767u, 32768u, 32769u, 70000u}) {
        const sha256::Digest whole = sha256::Of(data.data(), size);
        for (std::size_t piece : {1u, 7u, 64u, 100u, 32768u}) {
            sha256::Hasher h;
            // min shortens the last piece, so the pieces add up to exactly size bytes.
            for (std::size_t at = 0; at < size; at += piece) h.Update(data.data() + at, std::min(piece, size - at));
            EXPECT_EQ(h.Finish(), whole) << size << " bytes in pieces of " << piece;
        }
    }
    // Finish leaves the hasher ready for the next input.
    sha256::Hasher h;
    h.Update("xyz", 3);
    (void)h.Finish();
    h.Update("abc", 3);
    EXPECT_EQ(sha256::ToHex(h.Finish()), HexOf("abc"));
}

TEST(Sha256, EveryPathTheProcessorRunsMatchesThePortableOne) {
    using sha256::paths::Path;
    std::vector<std::uint8_t> data(64 * 37);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    // A path the processor lacks is reported and skipped, so the test still passes on older
    // hardware.
    for (Path p : {Path::Portable, Path::ShaExtensions}) {
        if (!sha256::paths::Supported(p)) {
            std::printf("path %s not supported here\n", sha256::paths::Name(p));
            continue;
        }
        for (std::size_t blocks : {1u, 2u, 37u}) {
            // Both arrays start from a chaining state other than the SHA-256 initial values, and
            // the 0xFFFFFFFF word forces the 32-bit additions to wrap.
            std::uint32_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};
            std::uint32_t got[8] = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};
            sha256::paths::CompressWith(Path::Portable, expected, data.data(), blocks);
            sha256::paths::CompressWith(p, got, data.data(), blocks);
            EXPECT_EQ(std::vector<std::uint32_t>(got, got + 8), std::vector<std::uint32_t>(expected, expected + 8))
                << sha256::paths::Name(p) << ", " << blocks << " blocks";
        }
    }
    // A null digest pointer gives an empty string.
    EXPECT_EQ(sha256::ToHex(nullptr), "");
}

}  // namespace
