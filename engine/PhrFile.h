// The passphrase file mvt.phr: the PAD's check value and eight channels A to
// H, each free or holding the check value of one passphrase (never the
// passphrase). Channels A and B are master channels.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace phrfile {

constexpr std::size_t kRecordSize = 84;
constexpr std::size_t kSlotCount = 8;
constexpr std::size_t kOffPadCheck = 4;
constexpr std::size_t kOffSlots = 12;   // state byte of channel i at 12 + 9i
constexpr std::size_t kSlotStride = 9;  // check value at 13 + 9i
constexpr std::uint8_t kScrambled = 1, kPlain = 0;

using Check = std::array<std::uint8_t, 8>;

struct PhraseFileRecord {
    std::uint8_t format = kScrambled;
    std::array<std::uint8_t, 3> seed{};
    Check padCheck{};
    std::array<std::uint8_t, kSlotCount> states{};
    std::array<Check, kSlotCount> checks{};
};

// Reads the 84 bytes: 0 or a negative PHRERR code. Free channels read as
// eight zero bytes.
int ParsePhraseFileRecord(std::span<const std::uint8_t> bytes, PhraseFileRecord& out);
// The scrambled form of the record with its seed bytes.
std::array<std::uint8_t, kRecordSize> BuildPhraseFileRecord(const PhraseFileRecord& r);

// The file-error number of a failed file operation (the numbers the
// programs describe to the user).
int FileErrorNumber(std::uint32_t winError);

}  // namespace phrfile

class C_MVT_PHRFILE {
  public:
    static constexpr int PHRERR_SIZE() { return -1; }
    static constexpr int PHRERR_PLAIN_FORMAT() { return -2; }
    static constexpr int PHRERR_FORMAT() { return -3; }
    static constexpr int PHRERR_SLOT_STATE() { return -4; }
    static constexpr int PHRERR_PAD_MISMATCH() { return -5; }
    static constexpr int PHRERR_NO_SLOT() { return -6; }
    static constexpr int PHRERR_OK() { return 0; }
    static constexpr int PHR_SLOT_USED() { return 255; }
    static constexpr int PHR_SLOT_A() { return 65; }
    static constexpr int PHR_SLOT_B() { return 66; }
    static constexpr int PHR_SLOT_C() { return 67; }
    static constexpr int PHR_SLOT_D() { return 68; }
    static constexpr int PHR_SLOT_E() { return 69; }
    static constexpr int PHR_SLOT_F() { return 70; }
    static constexpr int PHR_SLOT_G() { return 71; }
    static constexpr int PHR_SLOT_H() { return 72; }
    static constexpr int kNoFileName = 52, kFileMissing = 53;

    C_MVT_PHRFILE() = default;
    ~C_MVT_PHRFILE();
    C_MVT_PHRFILE(const C_MVT_PHRFILE&) = delete;
    C_MVT_PHRFILE& operator=(const C_MVT_PHRFILE&) = delete;

    const std::wstring& GetPhraseFileName() const { return fileName_; }
    void SetPhraseFileName(const std::wstring& name) { fileName_ = name; }
    int GetPhraseReserved() const { return 0; }
    void SetPhraseReserved(int) {}
    int IsPhraseFileLoaded() const { return loaded_ ? 1 : 0; }
    std::uint8_t* GetPhraseCheckBuffer() { return currentPhraseCheck_.data(); }
    int IsMasterActive() const { return masterActive_ ? 1 : 0; }
    int GetActiveSlot() const { return activeSlot_; }
    void SetActiveSlot(int letter);
    const std::wstring& GetNoSlotText() const { return noSlotText_; }
    void SetNoSlotText(const std::wstring& t) { noSlotText_ = t; }
    const std::wstring& GetSlotLabel() const { return slotLabel_; }
    void SetSlotLabel(const std::wstring& t) { slotLabel_ = t; }
    std::wstring GetActiveSlotText(int keyLengthCode) const;
    int GetSlotState(int letter) const;
    int CountUsedSlots() const;
    int FindSlot(const std::uint8_t check[8]) const;
    int ClearSlot(int letter);
    int StoreSlot(int letter, const std::uint8_t check[8]);
    int LoadPhraseFile(const std::uint8_t padCheck[8]);
    int UpdatePadCheck(const std::uint8_t padCheck[8]);
    int CreatePhraseFile(const std::uint8_t padCheck[8], int letter);
    std::uint8_t GetPhraseFormat() const { return format_; }

  private:
    int ReadPhraseFile();
    int WritePhraseFile();
    static bool IsLetter(int letter) { return letter >= 65 && letter <= 72; }

    std::wstring fileName_;
    bool loaded_ = false;
    std::uint8_t format_ = 0;
    phrfile::Check filePadCheck_{};
    phrfile::Check currentPadCheck_{};
    phrfile::Check currentPhraseCheck_{};
    std::array<phrfile::Check, phrfile::kSlotCount> slotChecks_{};
    std::array<std::uint8_t, phrfile::kSlotCount> slotStates_{};
    int activeSlot_ = 0;
    bool masterActive_ = false;
    std::wstring noSlotText_;
    std::wstring slotLabel_;
};
