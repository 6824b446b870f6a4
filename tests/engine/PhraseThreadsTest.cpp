#include <gtest/gtest.h>

#include <array>
#include <string>

#include "EngineTestUtil.h"
#include "engine/PhrFile.h"
#include "engine/PhraseThreads.h"

namespace {

using Check = std::array<std::uint8_t, 8>;

// Longer than any small-string buffer, so the text lives on the heap.
const std::wstring kMaster = L"Master passphrase of channel A, long enough";
const std::wstring kChannelC = L"Channel C: another passphrase";
const std::wstring kWrong = L"Master passphrase of channel A, long enougH";

// A real mvt.phr: master channel A and channel C, written by the passphrase
// file object and loaded again by a fresh one, as the program does.
class PhraseThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(engine_.AllocateKeyMemory(), 1);
        ASSERT_EQ(engine_.LoadPad(L"", pad_.data()), 1);
        const std::wstring phrPath = dir_ / L"mvt.phr";

        C_MVT_PHRFILE writer;
        writer.SetPhraseFileName(phrPath);
        std::wstring text = kMaster;
        ASSERT_EQ(RunPhraseCheck(engine_, text, nullptr, 0, writer.GetPhraseCheckBuffer()), 1);
        ASSERT_EQ(writer.CreatePhraseFile(pad_.data(), C_MVT_PHRFILE::PHR_SLOT_A()), 0);
        ASSERT_EQ(writer.LoadPhraseFile(pad_.data()), 0);
        writer.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());
        text = kChannelC;
        Check c{};
        ASSERT_EQ(RunPhraseCheck(engine_, text, nullptr, 0, c.data()), 1);
        ASSERT_EQ(writer.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_C(), c.data()), 1);

        phr_.SetPhraseFileName(phrPath);
        ASSERT_EQ(phr_.LoadPhraseFile(pad_.data()), 0);
        ASSERT_EQ(phr_.CountUsedSlots(), 2);
    }

    // The channel whose passphrase the text is, as the activation finds it.
    int ChannelOf(const std::wstring& phrase) {
        std::wstring text = phrase;
        Check check{};
        EXPECT_EQ(RunPhraseCheck(engine_, text, nullptr, 1, check.data(), 0), 1);
        return phr_.FindSlot(check.data());
    }

    // Fingerprint of the key state: changes exactly when the key does.
    Check KeyFingerprint() {
        static const std::uint8_t data[] = "key state probe";
        Check v{};
        engine_.ComputeDataCheckValue(data, sizeof data, v.data());
        return v;
    }

    TempDir dir_;
    C_MVT_SC_ENGINE engine_;
    C_MVT_PHRFILE phr_;
    Check pad_{};
};

TEST_F(PhraseThreads, RightPassphrasesFindTheirChannelsAWrongOneNone) {
    EXPECT_EQ(ChannelOf(kMaster), C_MVT_PHRFILE::PHR_SLOT_A());
    EXPECT_EQ(ChannelOf(kChannelC), C_MVT_PHRFILE::PHR_SLOT_C());
    EXPECT_EQ(ChannelOf(kWrong), 0);
    EXPECT_EQ(ChannelOf(L""), 0);

    phr_.SetActiveSlot(ChannelOf(kMaster));
    EXPECT_EQ(phr_.IsMasterActive(), 1);
    phr_.SetActiveSlot(ChannelOf(kChannelC));
    EXPECT_EQ(phr_.IsMasterActive(), 0);
}

// The activation's sequence: check without overwriting, then derive with
// the same text; both give the same value, and only the derivation keys
// the engine.
TEST_F(PhraseThreads, CheckKeepsTheKeyInitDerivesItWithTheSameValue) {
    const Check keyBefore = KeyFingerprint();
    std::wstring text = kChannelC;
    Check checked{}, derived{};
    ASSERT_EQ(RunPhraseCheck(engine_, text, nullptr, 1, checked.data(), 0), 1);
    EXPECT_EQ(text, kChannelC);  // overwrite flag 0: the text stays for the derivation
    EXPECT_EQ(KeyFingerprint(), keyBefore);

    ASSERT_EQ(RunPhraseInit(engine_, text, nullptr, 1, derived.data()), 1);
    EXPECT_EQ(derived, checked);
    EXPECT_NE(KeyFingerprint(), keyBefore);
    EXPECT_EQ(phr_.FindSlot(derived.data()), C_MVT_PHRFILE::PHR_SLOT_C());

    // The same key as a direct derivation on this thread.
    C_MVT_SC_ENGINE other;
    PrepareEngine(other, L"", kChannelC);
    static const std::uint8_t data[] = "key state probe";
    Check direct{};
    other.ComputeDataCheckValue(data, sizeof data, direct.data());
    EXPECT_EQ(KeyFingerprint(), direct);
}

// The passphrase is overwritten in the string's own buffer: read back
// through the address the text had before the thread ran.
TEST_F(PhraseThreads, TheTextIsOverwrittenInItsOwnBuffer) {
    struct Case {
        const char* name;
        bool init;
        int overwrite;
    };
    for (const Case c : {Case{"check, default", false, 1}, Case{"init", true, 1}}) {
        SCOPED_TRACE(c.name);
        std::wstring text = kMaster;
        const wchar_t* buffer = text.data();
        Check hash{};
        ASSERT_EQ(c.init ? RunPhraseInit(engine_, text, nullptr, 0, hash.data())
                         : RunPhraseCheck(engine_, text, nullptr, 0, hash.data()),
                  1);
        ASSERT_EQ(text.data(), buffer);
        ASSERT_EQ(text.size(), kMaster.size());
        int same = 0;
        for (std::size_t i = 0; i < kMaster.size(); ++i) {
            EXPECT_NE(buffer[i], L'\0');
            same += buffer[i] == kMaster[i];
        }
        EXPECT_LE(same, 1);  // random codes 1..65534: a match is chance
        EXPECT_EQ(phr_.FindSlot(hash.data()), C_MVT_PHRFILE::PHR_SLOT_A());  // computed before the wipe
    }
}

TEST(WipePassphrase, KeepsTheLengthAndAnEmptyTextStaysEmpty) {
    std::wstring text = L"abc";
    WipePassphrase(text);
    EXPECT_EQ(text.size(), 3u);
    for (wchar_t c : text) {
        EXPECT_GE(static_cast<std::uint32_t>(c), 1u);
        EXPECT_LE(static_cast<std::uint32_t>(c), 65534u);
    }
    std::wstring empty;
    WipePassphrase(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(HasNonAnsiText, OnlyCodeUnitsAboveFF) {
    EXPECT_EQ(HasNonAnsiText(std::wstring(L"caf\u00E9 \u00FF")), 0);
    EXPECT_EQ(HasNonAnsiText(std::wstring(L"a\u0100b")), 1);
    EXPECT_EQ(HasNonAnsiText(std::wstring()), 0);

    // The raw form reads UTF-16 code units whatever the size of wchar_t.
    const std::uint16_t latin[] = {0x61, 0xFF};
    const std::uint16_t wide[] = {0x61, 0x100};
    EXPECT_EQ(HasNonAnsiText(latin, 2, 2), 0);
    EXPECT_EQ(HasNonAnsiText(wide, 2, 2), 1);
    EXPECT_EQ(HasNonAnsiText(wide, 1, 2), 0);  // only the given length counts
    EXPECT_EQ(HasNonAnsiText(wide, 2, 1), 0);  // element size other than 2
    EXPECT_EQ(HasNonAnsiText(wide, 0, 2), 0);
    EXPECT_EQ(HasNonAnsiText(wide, -1, 2), 0);
}

}  // namespace
