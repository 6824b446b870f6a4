/*
 * Checks the engine's key handling against byte-at-a-time reference models and against frozen
 * values. One engine loaded with the built-in tables is shared by most tests, and the tests set
 * the passphrase they need through the test helpers before reading key state. ReferenceRenew and
 * ReferenceCheck restate the renewal and the two-pass check loop, and CheckValues holds the
 * engine's passphrase, data and PAD check values to them. The other tests pin the 64-byte
 * passphrase block layout, the Latin-1 mapping, the rounds-base clamp, save and restore of the key
 * state, and salts built from counters and local time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "EngineTestAccess.h"
#include "EngineTestUtil.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngine.h"

namespace {

using A = EngineTestAccess;
using Check = std::array<std::uint8_t, 8>;

// Always takes exactly 64 bytes, zero bytes included, so trailing zeros in a block take part in
// the comparison.
std::string BlockText(const std::uint8_t* b) { return std::string(reinterpret_cast<const char*>(b), 64); }

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    // Lower-case, high nibble first: the byte 0xFC becomes "fc".
    for (std::size_t i = 0; i < n; ++i) { s += d[p[i] >> 4]; s += d[p[i] & 15]; }
    return s;
}

// One engine over the built-in tables for the whole suite: loading them is slow under sanitizers.
C_MVT_SC_ENGINE& BuiltInEngine() {
    // Built once on first use and never deleted, so the engine outlives every test. The empty path
    // selects the built-in tables, and the returned PAD check value is dropped.
    static C_MVT_SC_ENGINE* e = [] {
        auto* engine = new C_MVT_SC_ENGINE;
        std::uint8_t pad[8];
        engine->AllocateKeyMemory();
        engine->LoadPad(L"", pad);
        return engine;
    }();
    return *e;
}

// The computed check value leaves the key state untouched, as
// DeriveKeepsTheKeyAndComputeLeavesItAlone shows, so this helper can run between other steps
// without changing the active key.
Check PhraseCheck(C_MVT_SC_ENGINE& e, const std::wstring& phrase) {
    Check c{};
    SetEnginePassphrase(e, phrase);
    e.ComputePassphraseCheck(c.data());
    return c;
}

// The renewal and the check-value passes written out byte by byte, as
// plainly as they are defined, to hold the engine's loops to.
void ReferenceRenew(const std::uint8_t* t, std::uint8_t* s, std::size_t m) {
    std::uint32_t r[32];
    // Renewal table k starts at k * 68608, and the offset inside it is the big-endian pair s[2k],
    // s[2k+1], so at most 65535. For example, s[0]=1 and s[1]=2 give r[0]=258. All 32 positions
    // are read from s[0..63] before the loop below overwrites s.
    for (unsigned k = 0; k < 32; ++k) r[k] = k * 68608 + s[2 * k] * 256u + s[2 * k + 1];
    // The running XOR is seeded from s[31] before s[31] can be overwritten.
    std::uint8_t f = s[31];
    for (std::size_t j = 0; j < m; ++j) {
        // Each output byte XORs one byte from each of the 32 tables and moves every position on by
        // one, so consecutive bytes read consecutive table bytes.
        for (unsigned k = 0; k < 32; ++k) f ^= t[r[k]++];
        s[j] = f;
    }
}

// Runs two passes, each with four fresh sums, and writes the low byte of each sum into out[4*pass
// .. 4*pass+3]. The state s carries over, so the second pass renews from where the first one
// ended.
Check ReferenceCheck(const std::uint8_t* t, std::uint8_t* s, const std::uint8_t* data, std::size_t n, unsigned lim,
                     unsigned window) {
    Check out{};
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t a[4] = {};
        std::uint32_t o[8] = {};
        // Starting at lim makes the first byte trigger a renewal.
        unsigned c = lim;
        for (std::size_t x = 0; x < n; ++x) {
            // A renewal happens every lim + 1 bytes. With lim 3072 that is before bytes 0, 3073
            // and 6146.
            if (++c > lim) {
                c = 0;
                // Renewing 80 bytes refreshes s[64..79], the bytes the eight output positions are
                // read from.
                ReferenceRenew(t, s, 80);
                // The output tables begin at 2195456 = 32 * 68608, right after the renewal tables,
                // and lie window bytes apart.
                for (unsigned k = 0; k < 8; ++k) o[k] = 2195456 + k * window + s[64 + 2 * k] * 256u + s[65 + 2 * k];
            }
            // A null data pointer makes the tables themselves the data, which is how the PAD check
            // value is formed.
            std::uint32_t e = (data ? data[x] : t[x]) ^ t[o[0]] ^ t[o[1]];
            // The XOR builds up, so a[i] takes the data byte mixed with 2 * (i + 1) table bytes.
            a[0] += e;
            e ^= t[o[2]] ^ t[o[3]];
            a[1] += e;
            e ^= t[o[4]] ^ t[o[5]];
            a[2] += e;
            e ^= t[o[6]] ^ t[o[7]];
            a[3] += e;
            for (auto& v : o) ++v;
        }
        for (int i = 0; i < 4; ++i) out[4 * pass + i] = static_cast<std::uint8_t>(a[i]);
    }
    return out;
}

}  // namespace

TEST(CheckValues, AgreeWithTheByteModel) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    const std::uint8_t* t = A::KeyTables(e).data();

    // Passphrase setup: (L + 4) renewals of 96 bytes from the block.
    for (const std::wstring phrase : {L"", L"secret", L"a rather longer passphrase of some 40 chars"}) {
        // For "secret" the block length is 6, so the state is renewed 10 times over its full 96
        // bytes.
        std::uint8_t s[96] = {};
        const int len = keyblock::BuildPassphraseBlock(phrase, s);
        for (int i = 0; i < len + 4; ++i) ReferenceRenew(t, s, 96);
        Check want{};
        // Folds s[64..95] into 8 bytes by XOR-ing four groups of 8.
        for (int i = 0; i < 8; ++i) want[i] = s[64 + i] ^ s[72 + i] ^ s[80 + i] ^ s[88 + i];
        EXPECT_EQ(PhraseCheck(e, phrase), want);
    }

    // Data check value over lengths around the 3,073-byte state.
    ActivatePhrase(e, L"secret");
    // A copy is taken once, so every length starts from the same key state.
    const Bytes key(A::KeyState(e).begin(), A::KeyState(e).end());
    const Bytes data = PatternBytes(9300, 9);
    // With lim 3072 one state serves 3073 bytes, so 3072, 3073 and 3074 lie on either side of the
    // first renewal.
    for (std::size_t n : {1u, 3072u, 3073u, 3074u, 9300u}) {
        std::uint8_t s[96] = {};
        std::copy(key.begin(), key.end(), s);
        Check got{};
        e.ComputeDataCheckValue(data.data(), n, got.data());
        EXPECT_EQ(got, ReferenceCheck(t, s, data.data(), n, 3072, 68608)) << n;
    }

    // PAD check value: 64 running-XOR slices, then 8,097 bytes per state.
    std::uint8_t s[96] = {};
    // 64 slices of 51456 bytes cover 3293184 bytes. The running XOR starts at t[31] and carries on
    // from one slice into the next.
    std::uint8_t f = t[31];
    for (std::size_t i = 0; i < 64; ++i) {
        for (std::size_t j = 0; j < 51456; ++j) f ^= t[i * 51456 + j];
        s[i] = f;
    }
    Check pad{};
    ASSERT_EQ(e.LoadPad(L"", pad.data()), 1);
    // Runs over the full 3293184 table bytes as data, renewing every 8097 bytes, with output
    // tables 73632 apart.
    EXPECT_EQ(pad, ReferenceCheck(A::KeyTables(e).data(), s, nullptr, 3293184, 8096, 73632));
    // Puts "secret" back as the active phrase for the later tests that share this engine.
    ActivatePhrase(e, L"secret");
}

TEST(PassphraseBlock, LayoutOfLengthDigitsAndRepetition) {
    const std::string a62(62, 'a'), a63(63, 'a'), a64(64, 'a');
    // A block holds the phrase bytes, then its length as two upper-case hex digits, then the
    // phrase repeated until 64 bytes are filled. An empty phrase leaves "00" followed by zeros,
    // and the returned length never exceeds 64.
    const struct { std::wstring phrase; int len; std::string block; } kCases[] = {
        {L"", 0, std::string("00") + std::string(62, '\0')},
        {L"secret", 6, "secret06secretsecretsecretsecretsecretsecretsecretsecretsecretse"},
        {std::wstring(62, L'a'), 62, a62 + "3E"},
        {std::wstring(63, L'a'), 63, a63 + "3"},   // only the first digit fits
        {std::wstring(64, L'a'), 64, a64},         // no digits, no repetition
        {std::wstring(64, L'a') + L"bcdef", 64, a64},  // cut to 64 bytes
        {L"ab", 2, "ab02abababababababababababababababababababababababababababababab"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.len);
        std::uint8_t block[64];
        EXPECT_EQ(keyblock::BuildPassphraseBlock(c.phrase, block), c.len);
        EXPECT_EQ(BlockText(block), c.block);
    }
}

TEST(PassphraseBlock, CharactersMapAsLatin1) {
    // The same bytes on every code page: U+00FC is 0xFC, U+00DF is 0xDF; a
    // character beyond Latin-1 becomes one '?'.
    std::uint8_t block[64];
    EXPECT_EQ(keyblock::BuildPassphraseBlock(L"Gr\u00FC\u00DFe", block), 5);
    // "Grüße" gives 47 72 fc df 65, then the digits "05" as 30 35, then the repetition begins
    // again with 47.
    EXPECT_EQ(Hex(block, 8), "4772fcdf65303547");
    EXPECT_EQ(keyblock::BuildPassphraseBlock(L"x\u20ACy", block), 3);
    // The euro sign becomes a single 0x3f, so the length is 3 and the digits read "03".
    EXPECT_EQ(Hex(block, 5), "783f793033");
}

TEST(PassphraseKey, CheckValuesAreFrozen) {
    // Frozen over the built-in tables: stored files and passphrase files
    // depend on them, natively and under Wine alike.
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    const struct { std::wstring phrase; const char* check; } kCases[] = {
        {L"", "02f17324989a1fff"},
        {L"secret", "2ad79513eb473fc7"},
        {L"Gr\u00FC\u00DFe, \u00C4rger!", "bddd1c7aa009e4b6"},
        {std::wstring(70, L'z'), "a01127d124dc7715"},
    };
    // The 70-character case also exercises the cut to 64 bytes.
    for (const auto& c : kCases) {
        const Check got = PhraseCheck(e, c.phrase);
        EXPECT_EQ(Hex(got.data(), 8), c.check);
    }
}

TEST(PassphraseKey, RoundsBaseOutsideItsRangeBecomes64) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    std::uint8_t block[64] = {1, 2, 3};
    // Pairs are (requested, stored): values outside 0..64 become 64, while 0, 10 and 64 are kept.
    for (const auto& c : std::initializer_list<std::pair<int, int>>{{-1, 64}, {65, 64}, {0, 0}, {64, 64}, {10, 10}}) {
        e.SetPassphrase(block, 64, c.first);
        EXPECT_EQ(A::RoundsBase(e), c.second) << c.first;
    }
    // 64 rounds and an explicit 64 give the same check value; 63 does not.
    Check a{}, b{}, d{};
    e.SetPassphrase(block, 64, 100);
    e.ComputePassphraseCheck(a.data());
    e.SetPassphrase(block, 64, 64);
    e.ComputePassphraseCheck(b.data());
    e.SetPassphrase(block, 64, 63);
    e.ComputePassphraseCheck(d.data());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, d);
}

TEST(PassphraseKey, DeriveKeepsTheKeyAndComputeLeavesItAlone) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    Check derived{}, computed{};
    SetEnginePassphrase(e, L"first phrase");
    // Derivation leaves the key in the key state and records its check value as the active one.
    e.DerivePassphraseKey(derived.data());
    const Bytes key(A::KeyState(e).begin(), A::KeyState(e).end());
    EXPECT_TRUE(std::any_of(key.begin(), key.end(), [](auto v) { return v != 0; }));

    // The same phrase is set again so that the computed value starts from the same inputs as the
    // derivation.
    SetEnginePassphrase(e, L"first phrase");
    e.ComputePassphraseCheck(computed.data());
    EXPECT_EQ(computed, derived);
    EXPECT_EQ(PhraseCheck(e, L"another"), PhraseCheck(e, L"another"));
    EXPECT_NE(PhraseCheck(e, L"another"), derived);
    // The calls to ComputePassphraseCheck since the derivation left the derived key unchanged.
    EXPECT_EQ(Bytes(A::KeyState(e).begin(), A::KeyState(e).end()), key);
    EXPECT_EQ(A::ActivePhraseCheck(e), derived);
    // The work areas are left zeroed.
    for (auto b : A::CipherState(e)) ASSERT_EQ(b, 0);
    for (auto r : A::RenewalPointers(e)) ASSERT_EQ(r, 0u);
}

TEST(PassphraseKey, SaveAndRestoreCarryKeyAndActiveCheck) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    ActivatePhrase(e, L"kept");
    const Bytes key(A::KeyState(e).begin(), A::KeyState(e).end());
    const Check active = A::ActivePhraseCheck(e);
    // Saving empties the live key and the active check value, and restoring brings both back and
    // empties the save area.
    e.SaveKeyState();
    for (auto b : A::KeyState(e)) ASSERT_EQ(b, 0);
    EXPECT_EQ(A::ActivePhraseCheck(e), Check{});
    e.RestoreKeyState();
    EXPECT_EQ(Bytes(A::KeyState(e).begin(), A::KeyState(e).end()), key);
    EXPECT_EQ(A::ActivePhraseCheck(e), active);
    for (auto b : A::KeyStateSave(e)) ASSERT_EQ(b, 0);
}

TEST(PassphraseKey, AnotherPadGivesAnotherCheckValue) {
    TempDir dir;
    // The pattern has exactly the size of the table area.
    WriteBytes(dir / L"PAD", PatternBytes(3293184, 77));
    C_MVT_SC_ENGINE other;
    PrepareEngine(other, dir / L"PAD", L"secret");
    EXPECT_NE(PhraseCheck(other, L"secret"), PhraseCheck(BuiltInEngine(), L"secret"));
}

TEST(DataCheckValue, FrozenAndSensitiveToEveryByte) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    ActivatePhrase(e, L"secret");
    Check c{};
    // With no bytes every sum stays 0, so the check value is all zeros.
    e.ComputeDataCheckValue(nullptr, 0, c.data());
    EXPECT_EQ(c, Check{});

    Bytes data = PatternBytes(10000, 5);
    e.ComputeDataCheckValue(data.data(), data.size(), c.data());
    EXPECT_EQ(Hex(c.data(), 8), "ae603664502f334e");
    Check again{};
    // Byte 3073 is the first byte served by the second state, after the first renewal.
    data[3073] ^= 1;
    e.ComputeDataCheckValue(data.data(), data.size(), again.data());
    EXPECT_NE(again, c);
}

TEST(PadCheckValue, BuiltInTablesAndChangedBytes) {
    C_MVT_SC_ENGINE e;
    // Uses a fresh engine so that loading the PAD does not disturb the shared one.
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    Check a{}, b{};
    ASSERT_EQ(e.LoadPad(L"", a.data()), 1);
    ASSERT_EQ(e.LoadPad(L"", b.data()), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Hex(a.data(), 8), "81da0378324fa840");

    TempDir dir;
    Bytes pad = PatternBytes(3293184, 1);
    WriteBytes(dir / L"PAD", pad);
    ASSERT_EQ(e.LoadPad(dir / L"PAD", a.data()), 1);
    // The positions are the first byte, the start of the second 51456-byte slice and the last
    // byte. Each one is flipped, written and compared, then restored.
    for (std::size_t at : {std::size_t{0}, std::size_t{51456}, std::size_t{3293183}}) {
        pad[at] ^= 0x80;
        WriteBytes(dir / L"PAD", pad);
        ASSERT_EQ(e.LoadPad(dir / L"PAD", b.data()), 1);
        EXPECT_NE(a, b) << at;
        pad[at] ^= 0x80;
    }
}

TEST(Salt, FromCountersAndLocalTime) {
    const struct { keyblock::SaltCounters c; platform::LocalDateTime t; Check salt; } kCases[] = {
        {{1, 0}, {2026, 12, 14, 15, 30, 45}, {0x01, 0x00, 0x25, 0x3F, 0xFF, 0x32, 0x42, 0x38}},
        {{255, 7}, {1999, 1, 1, 0, 0, 0}, {0xFF, 0x07, 0x00, 0x9F, 0xC3, 0xBA, 0xAC, 0x49}},
        {{3, 0}, {2000, 2, 29, 23, 59, 59}, {0x03, 0x00, 0xFF, 0x49, 0x79, 0x00, 0x00, 0x4C}},
    };
    // In each case the first two salt bytes are c1 and c2, and the remaining six come from the
    // date and time.
    for (const auto& c : kCases) EXPECT_EQ(keyblock::ComputeSalt(c.c, c.t), c.salt);
}

TEST(Salt, CountersRunThroughTheirRange) {
    keyblock::SaltCounters c;
    c.Advance();
    EXPECT_EQ(c.c1, 1);  // the first salt of a run
    EXPECT_EQ(c.c2, 0);
    // 254 further steps bring c1 from 1 to 255.
    for (int i = 2; i <= 255; ++i) c.Advance();
    EXPECT_EQ(c.c1, 255);
    EXPECT_EQ(c.c2, 0);
    // Once c1 passes 255 it starts again at 1 and c2 goes up by one. From {255, 255}, c2 wraps to
    // 0.
    c.Advance();
    EXPECT_EQ(c.c1, 1);
    EXPECT_EQ(c.c2, 1);
    c = {255, 255};
    c.Advance();
    EXPECT_EQ(c.c1, 1);
    EXPECT_EQ(c.c2, 0);
}

TEST(Salt, SameSaltSameStateAndNewSaltsDiffer) {
    C_MVT_SC_ENGINE& e = BuiltInEngine();
    ActivatePhrase(e, L"secret");
    Check s1{}, s2{};
    ASSERT_EQ(e.NewSalt(s1.data()), 1);
    // The first 64 bytes of the cipher state are captured after the first salt.
    const Bytes state1(A::CipherState(e).begin(), A::CipherState(e).begin() + 64);
    ASSERT_EQ(e.NewSalt(s2.data()), 1);
    EXPECT_NE(s1, s2);  // same second, other counter
    // Setting the first salt again rebuilds the same state and resets the CRC to 0xFFFFFFFF.
    ASSERT_EQ(e.SetSalt(s1.data()), 1);
    EXPECT_EQ(Bytes(A::CipherState(e).begin(), A::CipherState(e).begin() + 64), state1);
    EXPECT_EQ(e.GetDataCrc(), 0xFFFFFFFFu);
}
