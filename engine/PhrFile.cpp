/*
 * Reads and writes the 84-byte passphrase file and keeps its contents in C_MVT_PHRFILE.
 * ParsePhraseFileRecord and BuildPhraseFileRecord convert between those bytes and a
 * PhraseFileRecord, XORing the channel check values with key bytes drawn from a generator seeded
 * by the record's first four bytes. ReadPhraseFile and WritePhraseFile move that record between
 * the disk and the members. LoadPhraseFile, UpdatePadCheck, CreatePhraseFile, StoreSlot and
 * ClearSlot are built on those two. A write always stores currentPadCheck_ and, once it succeeds,
 * copies it to filePadCheck_, so the two differ only while the file lags behind the PAD in use.
 */
#include "engine/PhrFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/Random.h"
#include "platform/File.h"
#include "platform/Memory.h"

namespace phrfile {

namespace {

// Key byte K[p] for every position 12..83, so that K[p] always belongs to p.
std::array<std::uint8_t, kRecordSize> ScrambleKey(const std::uint8_t head[4]) {
    // The four head bytes, format byte included, form a little-endian seed. The writer must have
    // bytes 0..3 final before calling, and the reader passes the record's own bytes, so both draw
    // the same key. Positions 0..11 stay zero.
    const std::uint32_t seed = static_cast<std::uint32_t>(head[0]) | static_cast<std::uint32_t>(head[1]) << 8 |
                               static_cast<std::uint32_t>(head[2]) << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    RandomGenerator g;
    g.SeedRandom(static_cast<double>(seed));
    std::array<std::uint8_t, kRecordSize> k{};
    for (std::size_t p = kOffSlots; p < kRecordSize; ++p) k[p] = static_cast<std::uint8_t>(g.RandomInRange(0, 255));
    return k;
}

// Channel 0's state byte is at 12 and channel 7's at 75, with channel 7's check value at 76..83,
// the record's last bytes.
std::size_t StateAt(std::size_t i) { return kOffSlots + kSlotStride * i; }

}  // namespace

int ParsePhraseFileRecord(std::span<const std::uint8_t> bytes, PhraseFileRecord& out) {
    // -1 for any length but 84, and out is left untouched then.
    if (bytes.size() != kRecordSize) return -1;
    std::array<std::uint8_t, kRecordSize> b;
    // Once unscrambled it holds the check values: wiped on every way out,
    // a refused record's too.
    const platform::WipeOnExit wipe(b.data(), b.size());
    std::copy(bytes.begin(), bytes.end(), b.begin());
    // From here on, out is filled as far as the record gets read, so a refused record still hands
    // back its format, seed, PAD check value and states.
    out = {};
    out.format = b[0];
    std::copy(b.begin() + 1, b.begin() + 4, out.seed.begin());
    std::copy(b.begin() + kOffPadCheck, b.begin() + kOffPadCheck + 8, out.padCheck.begin());
    // The states are taken before the XOR below, which also flips the state bytes, because states
    // are stored plain.
    for (std::size_t i = 0; i < kSlotCount; ++i) out.states[i] = b[StateAt(i)];
    if (b[0] == kPlain) {
        // A plain record must have zero seed bytes; otherwise it returns -2 with no check values
        // taken.
        if (b[1] || b[2] || b[3]) return -2;
    } else if (b[0] == kScrambled) {
        const auto k = ScrambleKey(b.data());
        for (std::size_t p = kOffSlots; p < kRecordSize; ++p) b[p] ^= k[p];
    } else {
        // -3 for any other format byte.
        return -3;
    }
    for (std::size_t i = 0; i < kSlotCount; ++i)
        std::copy(b.begin() + StateAt(i) + 1, b.begin() + StateAt(i) + 9, out.checks[i].begin());
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        // -4 when a state is neither free (0) nor used (255).
        if (out.states[i] != 0 && out.states[i] != 255) return -4;
        // A free channel's check value reads as eight zeros, whatever the file holds there.
        if (out.states[i] == 0) out.checks[i] = {};
    }
    return 0;
}

std::array<std::uint8_t, kRecordSize> BuildPhraseFileRecord(const PhraseFileRecord& r) {
    // The PAD check value at 4..11 stays plain, since the key covers only positions 12 onwards.
    std::array<std::uint8_t, kRecordSize> b{};
    b[0] = kScrambled;
    std::copy(r.seed.begin(), r.seed.end(), b.begin() + 1);
    std::copy(r.padCheck.begin(), r.padCheck.end(), b.begin() + kOffPadCheck);
    // The key is drawn only after format and seed are in place, from the same four bytes the
    // parser will see.
    const auto k = ScrambleKey(b.data());
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        const std::size_t at = StateAt(i);
        b[at] = r.states[i];  // states and free channels stay plain
        // A free channel keeps eight zero bytes, unscrambled.
        if (r.states[i] == 0) continue;
        for (std::size_t j = 0; j < 8; ++j) b[at + 1 + j] = r.checks[i][j] ^ k[at + 1 + j];
    }
    return b;
}

int FileErrorNumber(std::uint32_t winError) {
    namespace we = platform::winerr;
    switch (winError) {
        case we::kNone: return 0;
        case we::kFileNotFound: return 53;
        case we::kPathNotFound: return 76;
        case we::kAccessDenied: return 75;
        case we::kSharingViolation: case 33: return 70;  // locked by another process
        case we::kDiskFull: case we::kHandleDiskFull: return 61;
        case we::kFileExists: case we::kAlreadyExists: return 58;
        case 4: return 67;                                 // too many open files
        case 8: case 14: return 7;                         // out of memory
        case 15: return 68;                                // drive unavailable
        case 21: return 71;                                // drive not ready
        case 123: case 161: case 206: return 64;           // bad name
        case 17: return 74;                                // not the same device
        case 23: return 72;                                // data error (CRC)
        // Every code not listed gives 57.
        default: return 57;
    }
}

}  // namespace phrfile

// Wipes both PAD check values and the phrase check buffer before the object's memory is released.
C_MVT_PHRFILE::~C_MVT_PHRFILE() {
    platform::SecureWipe(filePadCheck_.data(), 8);
    platform::SecureWipe(currentPadCheck_.data(), 8);
    platform::SecureWipe(currentPhraseCheck_.data(), 8);
}

void C_MVT_PHRFILE::SetActiveSlot(int letter) {
    if (IsLetter(letter)) {
        activeSlot_ = letter;
        // Only A (65) and B (66) are master channels. Any value outside 65..72 leaves no channel
        // active and no master.
        masterActive_ = letter == PHR_SLOT_A() || letter == PHR_SLOT_B();
    } else {
        activeSlot_ = 0;
        masterActive_ = false;
    }
}

std::wstring C_MVT_PHRFILE::GetActiveSlotText(int keyLengthCode) const {
    if (!IsLetter(activeSlot_)) return noSlotText_;
    std::wstring text = slotLabel_;
    const std::wstring letter(1, static_cast<wchar_t>(activeSlot_));
    // Each "##" becomes the letter, and the search resumes after the inserted letter: a label
    // "Channel ##" with slot 67 gives "Channel C".
    for (std::size_t at = 0; (at = text.find(L"##", at)) != std::wstring::npos; at += letter.size())
        text.replace(at, 2, letter);
    // Each code unit counts 16 bits, so code 8 appends ", 128 Bit". Zero or a negative code
    // appends nothing.
    if (keyLengthCode > 0) text += L", " + std::to_wstring(16 * keyLengthCode) + L" Bit";
    return text;
}

// Index is letter - 65; anything outside 65..72 reads as free (0).
int C_MVT_PHRFILE::GetSlotState(int letter) const { return IsLetter(letter) ? slotStates_[letter - 65] : 0; }

int C_MVT_PHRFILE::CountUsedSlots() const {
    return static_cast<int>(std::count(slotStates_.begin(), slotStates_.end(), std::uint8_t{255}));
}

int C_MVT_PHRFILE::FindSlot(const std::uint8_t check[8]) const {
    for (std::size_t i = 0; i < phrfile::kSlotCount; ++i)
        if (slotStates_[i] == 255 && std::memcmp(slotChecks_[i].data(), check, 8) == 0) return static_cast<int>(65 + i);
    return 0;
}

int C_MVT_PHRFILE::ClearSlot(int letter) {
    // Works only while a master channel is active; any other letter returns 0.
    if (!masterActive_ || !IsLetter(letter)) return 0;
    const std::size_t i = static_cast<std::size_t>(letter - 65);
    const auto oldState = slotStates_[i];
    const auto oldCheck = slotChecks_[i];
    slotStates_[i] = 0;
    slotChecks_[i] = {};
    // A failed write restores the channel so the members keep matching the file on disk. The error
    // number is not passed on.
    if (WritePhraseFile() != 0) {
        slotStates_[i] = oldState;
        slotChecks_[i] = oldCheck;
        return 0;
    }
    return 1;
}

int C_MVT_PHRFILE::StoreSlot(int letter, const std::uint8_t check[8]) {
    if (!masterActive_ || !IsLetter(letter)) return 0;
    const std::size_t i = static_cast<std::size_t>(letter - 65);
    const auto oldState = slotStates_[i];
    const auto oldCheck = slotChecks_[i];
    slotStates_[i] = 255;
    std::memcpy(slotChecks_[i].data(), check, 8);
    if (WritePhraseFile() != 0) {
        slotStates_[i] = oldState;
        slotChecks_[i] = oldCheck;
        return 0;
    }
    return 1;
}

int C_MVT_PHRFILE::ReadPhraseFile() {
    // Returns 52 without a name and 53 without a file. File errors come back as FileErrorNumber's
    // numbers, record errors as negative PHRERR codes.
    if (fileName_.empty()) return kNoFileName;
    if (!platform::FileExists(fileName_)) return kFileMissing;
    platform::File f;
    std::uint32_t err = 0;
    std::uint64_t size = 0;
    std::uint8_t bytes[phrfile::kRecordSize];
    const platform::WipeOnExit wipe(bytes, sizeof bytes);  // a read that fails part-way too
    std::size_t got = 0;
    if (!f.Open(fileName_, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead,
                platform::kFlagNone, err) ||
        !f.Size(size, err))
        return phrfile::FileErrorNumber(err);
    if (size != phrfile::kRecordSize) return PHRERR_SIZE();
    if (!f.Read(bytes, sizeof bytes, got, err)) return phrfile::FileErrorNumber(err);
    f.Close();
    // A short read is refused like a wrong size.
    if (got != sizeof bytes) return PHRERR_SIZE();

    phrfile::PhraseFileRecord r;
    const int code = phrfile::ParsePhraseFileRecord(bytes, r);
    // The PAD check value, the states and the format are taken even from a
    // record refused later on, as the file shows them.
    filePadCheck_ = r.padCheck;
    format_ = r.format;
    slotStates_ = r.states;
    // The channel check values change only for an accepted record; otherwise the earlier ones
    // stay.
    if (code == 0) slotChecks_ = r.checks;
    platform::SecureWipe(r.checks.data(), sizeof r.checks);
    return code;
}

int C_MVT_PHRFILE::WritePhraseFile() {
    if (fileName_.empty()) return kNoFileName;
    // Three seed bytes from the clock, with short pauses so they differ.
    RandomGenerator g;
    phrfile::PhraseFileRecord r;
    g.SeedRandomFromClock();
    // Seed bytes range over 1..255, never zero.
    r.seed[0] = static_cast<std::uint8_t>(g.RandomInRange(1, 255));
    std::this_thread::sleep_for(std::chrono::milliseconds(g.RandomInRange(0, 15)));
    g.SeedRandomFromClock();
    r.seed[1] = static_cast<std::uint8_t>(g.RandomInRange(1, 255));
    std::this_thread::sleep_for(std::chrono::milliseconds(g.RandomInRange(0, 20)));
    g.SeedRandomFromClock();
    r.seed[2] = static_cast<std::uint8_t>(g.RandomInRange(1, 255));
    // The file gets the PAD check value now in use, not the one last read.
    r.padCheck = currentPadCheck_;
    r.states = slotStates_;
    r.checks = slotChecks_;
    auto bytes = phrfile::BuildPhraseFileRecord(r);
    platform::SecureWipe(r.checks.data(), sizeof r.checks);

    // Whole or not at all: a pulled stick or a full disk keeps the old file.
    std::uint32_t err = 0;
    const bool ok = platform::WriteFileAtomic(fileName_, bytes, err);
    platform::SecureWipe(bytes.data(), bytes.size());
    // A failure without an error code is reported as a full disk.
    if (!ok) return phrfile::FileErrorNumber(err ? err : platform::winerr::kDiskFull);
    filePadCheck_ = currentPadCheck_;
    return 0;
}

int C_MVT_PHRFILE::LoadPhraseFile(const std::uint8_t padCheck[8]) {
    // loaded_ turns true only when the file is read, its PAD check value matches, and at least one
    // channel is used, tested in that order.
    loaded_ = false;
    if (const int code = ReadPhraseFile(); code != 0) return code;
    // A read failure returns before this, leaving currentPadCheck_ unchanged.
    std::memcpy(currentPadCheck_.data(), padCheck, 8);
    if (filePadCheck_ != currentPadCheck_) return PHRERR_PAD_MISMATCH();
    if (CountUsedSlots() == 0) return PHRERR_NO_SLOT();
    loaded_ = true;
    return 0;
}

int C_MVT_PHRFILE::UpdatePadCheck(const std::uint8_t padCheck[8]) {
    std::memcpy(currentPadCheck_.data(), padCheck, 8);
    // Writes only when the file's PAD check value differs. An equal one costs no disk access and
    // returns 0.
    return filePadCheck_ != currentPadCheck_ ? WritePhraseFile() : 0;
}

int C_MVT_PHRFILE::CreatePhraseFile(const std::uint8_t padCheck[8], int letter) {
    slotStates_ = {};
    for (auto& c : slotChecks_) c = {};
    // A phrase check buffer of eight zero bytes counts as no passphrase.
    const bool havePhrase = std::any_of(currentPhraseCheck_.begin(), currentPhraseCheck_.end(), [](auto b) { return b != 0; });
    // Only master A or B takes the current check value; any other letter writes a file with every
    // channel free.
    if (havePhrase && (letter == PHR_SLOT_A() || letter == PHR_SLOT_B())) {
        slotStates_[letter - 65] = 255;
        slotChecks_[letter - 65] = currentPhraseCheck_;
    }
    std::memcpy(currentPadCheck_.data(), padCheck, 8);
    return WritePhraseFile();
}
