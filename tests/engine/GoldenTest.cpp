// Golden files made once by this engine: they freeze the encrypted-file
// format, the PAD check value and the passphrase file. The files in data/
// were written by DISABLED_WriteGoldenFiles and must never be remade.
#include <gtest/gtest.h>

#include <memory>

#include "EngineTestAccess.h"
#include "EngineTestUtil.h"
#include "engine/FileFormat.h"
#include "engine/KeyBlock.h"
#include "engine/PhrFile.h"
#include "engine/Random.h"
#include "platform/File.h"

namespace {

using A = EngineTestAccess;
using Check = std::array<std::uint8_t, 8>;

// Reencrypt sets all three times of each source to this value, and the decrypt test expects both
// header times to equal it.
constexpr std::uint64_t kTime = 133500000000000000ull;  // 2024-01-20, both times of every source
const wchar_t* const kOwnPad = L"own.pad";              // RandomGenerator seeded with 20261214
const std::wstring kLatin1Phrase = L"Gr\u00FC\u00DFe, \u00C4rger!";
const std::wstring kLongPhrase = L"0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

// Together, salt and at fix the salt written into the header, so a run of the same entry gives the
// same bytes.
struct Golden {
    std::wstring name;    // plaintext; the encrypted file is name + ".mvt"
    std::size_t size;
    bool ownPad;
    std::wstring phrase;
    keyblock::SaltCounters salt;  // the counters the salt was made with
    platform::LocalDateTime at;
};

// Every c1 is at least 1, because Reencrypt stores c1 - 1 before the run. The writer made
// plaintexts with seeds 1, 2, ... in table order.
const Golden kGolden[] = {
    {L"empty.txt", 0, false, L"secret", {1, 0}, {2026, 12, 14, 9, 0, 0}},
    {L"one.bin", 1, true, kLatin1Phrase, {2, 0}, {2026, 12, 14, 9, 0, 1}},
    {L"s3073", 3073, false, kLongPhrase, {255, 0}, {2026, 12, 31, 23, 59, 59}},
    {L"s3074.d\u00E4t", 3074, true, L"correct horse battery staple", {1, 1}, {2027, 1, 1, 0, 0, 0}},
    {L"two-blocks.dat", 2097152 + 4321, false, L"secret", {9, 3}, {2026, 6, 1, 12, 30, 15}},
};

// The time every engine reads after SetClock. Reencrypt sets it before each run, so the salt's
// time part comes from the table.
platform::LocalDateTime gNow;
platform::LocalDateTime FakeNow() { return gNow; }

std::wstring GoldenPath(const std::wstring& name) { return GoldenDir() + L"\\" + name; }

// Each of the two engines is made on first use and kept for all later tests: index 0 uses the
// built-in tables and index 1 uses own.pad. Phrase and salt counters carry over between calls, so
// each caller activates its own phrase, and Reencrypt resets the counters.
C_MVT_SC_ENGINE& EngineFor(bool ownPad) {
    static std::unique_ptr<C_MVT_SC_ENGINE> engines[2];
    auto& e = engines[ownPad];
    if (!e) {
        e = std::make_unique<C_MVT_SC_ENGINE>();
        PrepareEngine(*e, ownPad ? GoldenPath(kOwnPad) : L"", L"secret");
        A::SetClock(*e, FakeNow);
    }
    return *e;
}

// Opens the file with no sharing and sets all three times to t, so the times the run records are
// fixed.
void SetTimes(const std::wstring& path, std::uint64_t t) {
    platform::File f;
    std::uint32_t err = 0;
    ASSERT_TRUE(f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                       err));
    ASSERT_TRUE(f.SetTimes({t, t, t}, err));
}

// Encrypts a copy of the plaintext with the recorded salt and times.
Bytes Reencrypt(const Golden& g, const TempDir& dir) {
    C_MVT_SC_ENGINE& e = EngineFor(g.ownPad);
    ActivatePhrase(e, g.phrase);
    const std::wstring source = dir / g.name;
    WriteBytes(source, ReadBytes(GoldenPath(g.name)));
    SetTimes(source, kTime);
    // For example, recorded counters {2, 0} are stored as {1, 0}, and the single advance before
    // the salt brings them back to {2, 0}.
    A::SaltCounters(e) = {g.salt.c1 - 1, g.salt.c2};  // advanced once per salt
    gNow = g.at;
    EXPECT_EQ(RunEncrypt(e, source), 0);
    return ReadBytes(source + L".mvt");
}

}  // namespace

// Runs only when asked for. It rewrites own.pad, every plaintext, every .mvt file and mvt.phr. The
// phrase file is created for own.pad's check value, with slot A holding the Latin-1 phrase and
// slot C the horse phrase.
TEST(Golden, DISABLED_WriteGoldenFiles) {
    Bytes pad(3293184);
    RandomGenerator g;
    g.SeedRandom(20261214);
    for (auto& b : pad) b = static_cast<std::uint8_t>(g.RandomInRange(0, 255));
    WriteBytes(GoldenPath(kOwnPad), pad);
    TempDir dir;
    std::uint32_t seed = 1;
    for (const auto& c : kGolden) {
        WriteBytes(GoldenPath(c.name), PatternBytes(c.size, seed++));
        const Bytes enc = Reencrypt(c, dir);
        WriteBytes(GoldenPath(c.name + L".mvt"), enc);
    }
    C_MVT_SC_ENGINE& own = EngineFor(true);
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(GoldenPath(L"mvt.phr"));
    SetEnginePassphrase(own, kLatin1Phrase);
    own.ComputePassphraseCheck(phr.GetPhraseCheckBuffer());
    // The file is tied to own.pad's check value, and loading it back with the same value must
    // succeed before a slot is stored.
    ASSERT_EQ(phr.CreatePhraseFile(A::PadCheck(own).data(), C_MVT_PHRFILE::PHR_SLOT_A()), 0);
    ASSERT_EQ(phr.LoadPhraseFile(A::PadCheck(own).data()), 0);
    phr.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());
    Check c{};
    SetEnginePassphrase(own, L"correct horse battery staple");
    own.ComputePassphraseCheck(c.data());
    ASSERT_EQ(phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_C(), c.data()), 1);
}

// The header's salt must equal ComputeSalt of the table's counters and time, which ties each
// golden file back to its table row.
TEST(Golden, FilesDecryptToTheirPlaintexts) {
    for (const auto& g : kGolden) {
        SCOPED_TRACE(g.size);
        TempDir dir;
        const std::wstring enc = dir / (g.name + L".mvt");
        WriteBytes(enc, ReadBytes(GoldenPath(g.name + L".mvt")));
        C_MVT_SC_ENGINE& e = EngineFor(g.ownPad);
        ActivatePhrase(e, g.phrase);
        ASSERT_EQ(RunDecrypt(e, enc), 0);
        EXPECT_EQ(e.GetTargetFileName(), dir / g.name);  // the stored extension, Latin-1 included
        EXPECT_TRUE(testutil::SameFiles(dir / g.name, GoldenPath(g.name)));
        const Bytes head = ReadBytes(enc);
        const auto h = mvtformat::LoadHeader(head.data());
        EXPECT_EQ(h.salt, keyblock::ComputeSalt(g.salt, g.at));
        EXPECT_EQ(h.creationTime, kTime);
        EXPECT_EQ(h.lastWriteTime, kTime);
    }
}

// Identical bytes require the output to be fully fixed by salt counters, clock and file times. Any
// change in how a file is encrypted breaks this test.
TEST(Golden, ReencryptionGivesTheSameBytes) {
    for (const auto& g : kGolden) {
        SCOPED_TRACE(g.size);
        TempDir dir;
        EXPECT_EQ(Reencrypt(g, dir), ReadBytes(GoldenPath(g.name + L".mvt")));
    }
}

// Loading with own.pad's check value must find each phrase in its slot. Loading with the built-in
// tables' check value must report a PAD mismatch.
TEST(Golden, OwnPadAndPassphraseFile) {
    C_MVT_SC_ENGINE& own = EngineFor(true);
    EXPECT_EQ(A::PadCheck(own), (Check{0x8C, 0xAD, 0x3C, 0xDB, 0xDA, 0xFB, 0x99, 0xAE}));
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(GoldenPath(L"mvt.phr"));
    ASSERT_EQ(phr.LoadPhraseFile(A::PadCheck(own).data()), 0);
    EXPECT_EQ(phr.CountUsedSlots(), 2);
    Check c{};
    SetEnginePassphrase(own, kLatin1Phrase);
    own.ComputePassphraseCheck(c.data());
    EXPECT_EQ(phr.FindSlot(c.data()), C_MVT_PHRFILE::PHR_SLOT_A());
    SetEnginePassphrase(own, L"correct horse battery staple");
    own.ComputePassphraseCheck(c.data());
    EXPECT_EQ(phr.FindSlot(c.data()), C_MVT_PHRFILE::PHR_SLOT_C());
    // Under the built-in tables the same passphrase has another check value.
    EXPECT_EQ(phr.LoadPhraseFile(A::PadCheck(EngineFor(false)).data()), C_MVT_PHRFILE::PHRERR_PAD_MISMATCH());
}
