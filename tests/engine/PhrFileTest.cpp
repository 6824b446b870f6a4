/*
 * Tests C_MVT_PHRFILE and the phrfile record helpers. It pins the 84-byte record in its plain and
 * scrambled forms and the refusal of malformed records. Its file tests cover create, load, store
 * and clear. A file is created with one channel and loaded by another object against a PAD check
 * value, and its channels change only while A or B is active. A write that fails leaves both the
 * channels in memory and the file unchanged. It also pins the active-channel text, the error
 * constants, and how system error codes map to file-error numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestUtil.h"
#include "engine/PhrFile.h"
#include "platform/File.h"

namespace {

using P = C_MVT_PHRFILE;
using phrfile::Check;

// Arbitrary distinct check values. Only equality with them matters.
const Check kPad = {1, 2, 3, 4, 5, 6, 7, 8};
const Check kOtherPad = {8, 7, 6, 5, 4, 3, 2, 1};
const Check kPhraseA = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
const Check kPhraseC = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8};

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) { s += d[p[i] >> 4]; s += d[p[i] & 15]; }
    return s;
}

// A file with channel A in use, made the way initialisation makes it.
void CreateWithA(P& f, const std::wstring& path) {
    // CreatePhraseFile stores whatever check value GetPhraseCheckBuffer currently holds in the
    // given channel and returns 0 on success.
    f.SetPhraseFileName(path);
    std::copy(kPhraseA.begin(), kPhraseA.end(), f.GetPhraseCheckBuffer());
    ASSERT_EQ(f.CreatePhraseFile(kPad.data(), P::PHR_SLOT_A()), 0);
}

}  // namespace

TEST(PhraseFileRecord, ScrambledLayoutIsFrozen) {
    phrfile::PhraseFileRecord r;
    r.seed = {0x11, 0x22, 0x33};
    r.padCheck = kPad;
    // 255 is PHR_SLOT_USED, as ConstantsAndErrorNumbers pins.
    r.states[0] = 255;
    r.checks[0] = kPhraseA;
    r.states[2] = 255;
    r.checks[2] = kPhraseC;
    r.checks[5] = kPhraseC;  // free: stored as zeros
    const auto b = phrfile::BuildPhraseFileRecord(r);
    // Byte 0 the form, 1..3 the seed, 4..11 the PAD check value, the state
    // bytes plain at 12 + 9i, free channels as eight zero bytes.
    EXPECT_EQ(Hex(b.data(), 12), "011122330102030405060708");
    // The state byte of channel i sits at 12 + 9i and is 255 only for A and C.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b[12 + 9 * i], i == 0 || i == 2 ? 255 : 0) << i;
    for (std::size_t i : {1u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE(std::all_of(b.begin() + 13 + 9 * i, b.begin() + 21 + 9 * i, [](auto v) { return v == 0; })) << i;
    // The scrambled check bytes of A (at 13) and C (at 31) are pinned and differ from the plain
    // values.
    EXPECT_EQ(Hex(b.data() + 13, 8), "148e78c7c1efea71");
    EXPECT_EQ(Hex(b.data() + 31, 8), "2e55b4c75731fd73");

    phrfile::PhraseFileRecord back;
    // Parsing reverses the scrambling and leaves the free channel as zeros.
    ASSERT_EQ(phrfile::ParsePhraseFileRecord(b, back), 0);
    EXPECT_EQ(back.checks[0], kPhraseA);
    EXPECT_EQ(back.checks[2], kPhraseC);
    EXPECT_EQ(back.checks[5], Check{});
    EXPECT_EQ(back.padCheck, kPad);
}

TEST(PhraseFileRecord, RefusedRecords) {
    // Form byte 0 and zero seed bytes make this the plain form.
    std::array<std::uint8_t, 84> plain{};
    plain[12] = 255;  // channel A, stored plain
    std::copy(kPhraseA.begin(), kPhraseA.end(), plain.begin() + 13);
    auto with = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b(plain.begin(), plain.end());
        b[at] = v;
        return b;
    };

    phrfile::PhraseFileRecord r;
    ASSERT_EQ(phrfile::ParsePhraseFileRecord(plain, r), 0);
    EXPECT_EQ(r.checks[0], kPhraseA);  // plain form: nothing unscrambled
    EXPECT_EQ(r.format, 0);

    // The size must be exactly 84, the plain form refuses a nonzero seed byte, form 2 is unknown,
    // and byte 30 (12 + 9 * 2) holds channel C's state, which may only be 0 or 255.
    const struct { const char* what; std::vector<std::uint8_t> bytes; int code; } kCases[] = {
        {"83 bytes", std::vector<std::uint8_t>(plain.begin(), plain.end() - 1), P::PHRERR_SIZE()},
        {"85 bytes", [&] { std::vector<std::uint8_t> v(plain.begin(), plain.end()); v.push_back(0); return v; }(),
         P::PHRERR_SIZE()},
        {"plain form with a seed byte", with(2, 7), P::PHRERR_PLAIN_FORMAT()},
        {"unknown form", with(0, 2), P::PHRERR_FORMAT()},
        {"channel C in state 17", with(30, 17), P::PHRERR_SLOT_STATE()},
    };
    for (const auto& c : kCases) EXPECT_EQ(phrfile::ParsePhraseFileRecord(c.bytes, r), c.code) << c.what;
}

TEST(PhraseFile, CreateLoadStoreClear) {
    TempDir dir;
    const std::wstring path = dir / L"mvt.phr";
    P f;
    CreateWithA(f, path);
    // The record is written as exactly 84 bytes.
    EXPECT_EQ(ReadBytes(path).size(), 84u);

    P g;
    g.SetPhraseFileName(path);
    // A PAD check value that does not match refuses the file and leaves it unloaded.
    EXPECT_EQ(g.LoadPhraseFile(kOtherPad.data()), P::PHRERR_PAD_MISMATCH());
    EXPECT_EQ(g.IsPhraseFileLoaded(), 0);
    ASSERT_EQ(g.LoadPhraseFile(kPad.data()), 0);
    EXPECT_EQ(g.IsPhraseFileLoaded(), 1);
    EXPECT_EQ(g.GetSlotState(P::PHR_SLOT_A()), 255);
    EXPECT_EQ(g.CountUsedSlots(), 1);
    EXPECT_EQ(g.FindSlot(kPhraseA.data()), P::PHR_SLOT_A());
    EXPECT_EQ(g.FindSlot(kPhraseC.data()), 0);
    // 64 and 73 lie just outside 65..72, so they read as state 0.
    EXPECT_EQ(g.GetSlotState(64), 0);
    EXPECT_EQ(g.GetSlotState(73), 0);

    // Only a master channel may change channels; the file stays untouched.
    const Bytes before = ReadBytes(path);
    g.SetActiveSlot(P::PHR_SLOT_C());
    EXPECT_EQ(g.IsMasterActive(), 0);
    EXPECT_EQ(g.StoreSlot(P::PHR_SLOT_D(), kPhraseC.data()), 0);
    EXPECT_EQ(g.ClearSlot(P::PHR_SLOT_A()), 0);
    EXPECT_EQ(ReadBytes(path), before);

    g.SetActiveSlot(P::PHR_SLOT_B());
    EXPECT_EQ(g.IsMasterActive(), 1);
    // Channel 73 is out of range, so the store fails without writing.
    EXPECT_EQ(g.StoreSlot(73, kPhraseC.data()), 0);
    // Unlike create and load, which return 0 on success, StoreSlot returns 1.
    ASSERT_EQ(g.StoreSlot(P::PHR_SLOT_C(), kPhraseC.data()), 1);
    // A second store rewrites the file; its seed bytes come from the clock,
    // so two writes within the same clock step may well be identical.
    ASSERT_EQ(g.StoreSlot(P::PHR_SLOT_C(), kPhraseC.data()), 1);

    P h;
    h.SetPhraseFileName(path);
    ASSERT_EQ(h.LoadPhraseFile(kPad.data()), 0);
    EXPECT_EQ(h.FindSlot(kPhraseC.data()), P::PHR_SLOT_C());
    // After a store the file is written in form 1, the scrambled form.
    EXPECT_EQ(h.GetPhraseFormat(), 1);

    ASSERT_EQ(g.ClearSlot(P::PHR_SLOT_A()), 1);
    ASSERT_EQ(g.ClearSlot(P::PHR_SLOT_C()), 1);
    EXPECT_EQ(g.FindSlot(Check{}.data()), 0);  // free channels never match
    // With no channel left in use, loading fails with PHRERR_NO_SLOT.
    EXPECT_EQ(h.LoadPhraseFile(kPad.data()), P::PHRERR_NO_SLOT());
    EXPECT_EQ(h.IsPhraseFileLoaded(), 0);
}

TEST(PhraseFile, NamesAndFailedWritesKeepTheOldState) {
    TempDir dir;
    P f;
    // Loading without a file name and loading a missing file each give their own code before any
    // size check.
    EXPECT_EQ(f.LoadPhraseFile(kPad.data()), P::kNoFileName);
    f.SetPhraseFileName(dir / L"missing.phr");
    EXPECT_EQ(f.LoadPhraseFile(kPad.data()), P::kFileMissing);
    WriteBytes(dir / L"short.phr", Bytes(83, 0));
    f.SetPhraseFileName(dir / L"short.phr");
    EXPECT_EQ(f.LoadPhraseFile(kPad.data()), P::PHRERR_SIZE());

    const std::wstring path = dir / L"mvt.phr";
    CreateWithA(f, path);
    ASSERT_EQ(f.LoadPhraseFile(kPad.data()), 0);
    f.SetActiveSlot(P::PHR_SLOT_A());
    const Bytes before = ReadBytes(path);

    // A write that cannot happen changes neither the channels nor the file.
    f.SetPhraseFileName(dir / L"no such folder" + L"\\mvt.phr");
    EXPECT_EQ(f.StoreSlot(P::PHR_SLOT_C(), kPhraseC.data()), 0);
    EXPECT_EQ(f.GetSlotState(P::PHR_SLOT_C()), 0);
    EXPECT_EQ(f.ClearSlot(P::PHR_SLOT_A()), 0);
    EXPECT_EQ(f.GetSlotState(P::PHR_SLOT_A()), 255);
    // UpdatePadCheck reports the failure as a positive file-error number.
    EXPECT_GT(f.UpdatePadCheck(kOtherPad.data()), 0);  // its file-error number
    EXPECT_EQ(ReadBytes(path), before);

    // The PAD check value is rewritten only when it changed.
    f.SetPhraseFileName(path);
    // The same value means nothing is written and 0 is returned.
    EXPECT_EQ(f.UpdatePadCheck(kPad.data()), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(f.UpdatePadCheck(kOtherPad.data()), 0);
    EXPECT_NE(ReadBytes(path), before);
    P g;
    g.SetPhraseFileName(path);
    // The rewritten file now loads only with the new PAD check value.
    EXPECT_EQ(g.LoadPhraseFile(kOtherPad.data()), 0);

    // Only A or B receives the current passphrase of a new file.
    P n;
    n.SetPhraseFileName(dir / L"new.phr");
    std::copy(kPhraseC.begin(), kPhraseC.end(), n.GetPhraseCheckBuffer());
    // Creating with channel C still succeeds, but no channel is used.
    ASSERT_EQ(n.CreatePhraseFile(kPad.data(), P::PHR_SLOT_C()), 0);
    EXPECT_EQ(n.CountUsedSlots(), 0);
    // Creating again with B overwrites the earlier file, and the check value lands in B.
    ASSERT_EQ(n.CreatePhraseFile(kPad.data(), P::PHR_SLOT_B()), 0);
    EXPECT_EQ(n.FindSlot(kPhraseC.data()), P::PHR_SLOT_B());
}

TEST(PhraseFile, ActiveChannelText) {
    P f;
    f.SetNoSlotText(L"no channel");
    // Each "##" is replaced by the channel letter. An argument of 8 adds ", 128 Bit", an argument
    // of 0 adds nothing.
    f.SetSlotLabel(L"##");
    EXPECT_EQ(f.GetActiveSlotText(8), L"no channel");
    f.SetActiveSlot(P::PHR_SLOT_B());
    EXPECT_EQ(f.GetActiveSlotText(8), L"B, 128 Bit");
    f.SetSlotLabel(L"Channel ## (##)");
    EXPECT_EQ(f.GetActiveSlotText(0), L"Channel B (B)");
    // A number outside the channels clears the active channel to 0, so the no-channel text is
    // shown.
    f.SetActiveSlot(99);
    EXPECT_EQ(f.GetActiveSlot(), 0);
    EXPECT_EQ(f.IsMasterActive(), 0);
    EXPECT_EQ(f.GetActiveSlotText(8), L"no channel");
}

TEST(PhraseFile, ConstantsAndErrorNumbers) {
    const int codes[] = {P::PHRERR_SIZE(), P::PHRERR_PLAIN_FORMAT(), P::PHRERR_FORMAT(), P::PHRERR_SLOT_STATE(),
                         P::PHRERR_PAD_MISMATCH(), P::PHRERR_NO_SLOT(), P::PHRERR_OK(), P::PHR_SLOT_USED(),
                         P::PHR_SLOT_A(), P::PHR_SLOT_H()};
    // Channel A is 65 and H is 72, the character codes of 'A' and 'H'.
    const int want[] = {-1, -2, -3, -4, -5, -6, 0, 255, 65, 72};
    EXPECT_TRUE(std::equal(std::begin(codes), std::end(codes), std::begin(want), std::end(want)));
    // Each entry maps a system error code, the win field, to a file-error number. Code 0 gives 0,
    // and the unlisted code 9999 gives 57.
    const struct { std::uint32_t win; int number; } kErrors[] = {
        {0, 0}, {2, 53}, {3, 76}, {5, 75}, {32, 70}, {112, 61}, {80, 58}, {183, 58}, {123, 64}, {9999, 57},
    };
    for (const auto& e : kErrors) EXPECT_EQ(phrfile::FileErrorNumber(e.win), e.number) << e.win;
}
