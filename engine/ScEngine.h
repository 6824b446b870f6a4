// The cipher engine: owner of every buffer that holds key material, the key
// tables and the keystream, and of the encrypt, decrypt and check file runs.
// One object per program, driven by one thread at a time. Between the steps
// of a large file two threads of its own read and encipher ahead; every call
// other than a step and the figures stops them first.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/BlockWorker.h"
#include "engine/FileFormat.h"
#include "engine/KeyBlock.h"
#include "engine/Keystream.h"
#include "engine/Random.h"
#include "platform/Clock.h"
#include "platform/File.h"

// Fixed seed of the built-in key tables and of the default PAD. Files
// encrypted with the default PAD depend on it: never change it.
inline constexpr std::uint32_t BuiltInSeed = 9437207;

class C_MVT_SC_ENGINE {
  public:
    static constexpr std::size_t kKeyTablesSize = 3375104;
    static constexpr std::size_t kDataBufferSize = 4259840;  // 4 MiB + 64 KiB
    static constexpr std::size_t kStagingBufferSize = 131072;
    static constexpr std::size_t kKeyStateSize = 64;
    static constexpr std::size_t kCipherStateSize = 96;
    static constexpr std::size_t kRenewalPointersSize = 128;
    static constexpr std::size_t kOutputPointersSize = 64;
    static constexpr std::uint8_t kStagingFill = 0xCC;
    static constexpr std::size_t kRunBlockSize = mvtformat::kBlockSize;
    static constexpr int kPadLoaded = 1, kPadMissing = -53, kPadUnreadable = -51;

    using Check = mvtformat::Check;

    C_MVT_SC_ENGINE() = default;
    ~C_MVT_SC_ENGINE();
    C_MVT_SC_ENGINE(const C_MVT_SC_ENGINE&) = delete;
    C_MVT_SC_ENGINE& operator=(const C_MVT_SC_ENGINE&) = delete;

    // Progress and results of the current run.
    const std::wstring& GetPadFileName() const { return padFileName_; }
    int GetKeyBits() const { return 16 * header_.keyLengthCode; }
    const std::wstring& GetTargetFileName() const { return targetName_; }
    // Where the run writes the target (mvtformat::RunTempName): a file
    // under the target's real name is always complete. Finish with the close
    // flag gives a complete target its name; a caller that closes it apart
    // checks it there first and then names or drops it (below). After
    // SCERR_LEFTOVER, the leftover that is in the way.
    const std::wstring& GetTargetTempName() const { return tempName_; }
    // How the open removes what an earlier run of the same target left
    // under a temporary name: true when it is gone, else false with the
    // system's error. It may hold plain data, so a caller that overwrites
    // the sources it deletes overwrites these too. Plain removal when empty.
    using LeftoverRemoval = std::function<bool(const std::wstring& path, std::uint32_t& err)>;
    void SetLeftoverRemoval(LeftoverRemoval remove) { removeLeftover_ = std::move(remove); }
    // The open source of an encrypt or decrypt run, kept open after the
    // finish so that the caller can overwrite it in place before closing.
    platform::File& GetSourceHandle();
    std::uint64_t GetCryptBytesDone() const { return bytesDone_; }
    int GetCryptProgressFlag() const { return progressFlag_ ? 1 : 0; }
    int GetCryptPercent() const;
    int IsCryptFinished() const { return finishedFlag_ ? 1 : 0; }
    std::uint64_t GetCryptBytesLeft() const { return bytesLeft_; }
    std::uint32_t GetDataCrc() const { return dataCrc_; }
    std::uint32_t GetPlainCrc() const { return plainCrc_; }
    std::uint32_t GetCheckCrc() const { return checkCrc_; }
    int GetCryptResult() const { return resultCode_; }
    std::uint32_t GetLastWinError() const { return lastWinError_; }
    // Whether the source opened by the last run had another size than the
    // caller gave; the run took the size of the open file.
    bool SourceSizeChanged() const { return sourceSizeChanged_; }

    // Key memory, PAD and passphrase.
    int AllocateKeyMemory();  // 1, or 0 with the error stored
    int FreeKeyMemory();      // 1, or 0 when a block could not be freed
    int LoadPad(const std::wstring& path, std::uint8_t padCheck[8]);
    int DerivePassphraseKey(std::uint8_t check[8]);
    int ComputePassphraseCheck(std::uint8_t check[8]);
    void SetPassphrase(const std::uint8_t* block, std::size_t length, int roundsBase);
    void SaveKeyState();
    void RestoreKeyState();
    int ComputeDataCheckValue(const std::uint8_t* buf, std::size_t n, std::uint8_t check[8]);
    void CryptBuffer(std::uint8_t* buf, std::size_t n, int keyLengthCode);
    int SetSalt(const std::uint8_t salt[8]);
    int NewSalt(std::uint8_t salt[8]);
    void ClearBuffers();

    // Encrypt run.
    void InitHeader(int keyLengthCode, int keepFileTimes);
    int EncryptOpen(const std::wstring& source, const std::wstring& target, std::uint64_t sourceSize,
                    std::int64_t paddingUnit);
    int EncryptStep();
    int EncryptFinish(int closeFiles);
    void EncryptCloseSource() { CloseSource(); }
    void EncryptCloseTarget() { DropAhead(); CloseTarget(); }
    void ResetBytesDone() { bytesDone_ = 0; }

    // Whether finishing a target puts it on the disk first. Needed only when
    // the source goes afterwards; a kept source is the copy that survives a
    // crash, and the flush costs more than the whole run. On by default and
    // again after every target; set it before the open.
    void SetFlushOnFinish(bool flush) { flushOnFinish_ = flush; }
    std::uint64_t GetFlushedTargets() const { return flushedTargets_.load(); }
    // A target that a run completed and closed apart waits under its
    // temporary name for one of the three below, each given the target's
    // real name. They touch nothing of the current run, so they may run on
    // another thread while the engine works on the next file.
    // Puts it on the disk, when the run finished it without its flush: 0, or
    // the code a flush at the finish would have given.
    int FlushCompletedTarget(const std::wstring& target);
    // Gives it its real name by a rename that never replaces a file: 0, or
    // SCERR_TARGET_EXISTS for a name taken meanwhile (or another code), and
    // then the temporary file is gone. throughToDisk: the name is on the disk
    // when it returns.
    int NameCompletedTarget(const std::wstring& target, bool throughToDisk);
    // Removes it: it failed its check, or the run stopped.
    void DropCompletedTarget(const std::wstring& target);

    // Decrypt run.
    int DecryptOpen(const std::wstring& source, const std::wstring& target, std::uint64_t sourceSize);
    int DecryptStep();
    int DecryptFinish(int closeFiles);
    void DecryptCloseSource() { CloseSource(); }
    void DecryptCloseTarget() { DropAhead(); CloseTarget(); }
    void GetFilePhraseCheck(std::uint8_t check[8]) const;

    static int HasNonAnsiFileName(const std::wstring& path);
    static int IsEncryptedFile(const std::wstring& path);
    static int IsNotEncryptedFile(const std::wstring& path) { return 1 - IsEncryptedFile(path); }

    // Check run over a file just written.
    int CheckOpen(const std::wstring& path, int wholeFile);
    int CheckStep();
    void CheckClose() { check_.Close(); }

  private:
    friend struct EngineTestAccess;

    void ApplyKeystream(std::size_t n) { ApplyKeystreamTo(dataBuffer_, n); }
    void ApplyKeystreamTo(std::uint8_t* data, std::size_t n);
    std::uint32_t GeneratePad();
    std::uint32_t ReadPadFile(const std::wstring& path, int& failure);
    int ComputePadCheckValue();
    int MakeSalt();
    int StartFileState();
    bool Allocated() const { return keyTables_ != nullptr; }

    int Fail(int code) { return resultCode_ = code; }
    int FailOpen(std::uint32_t err, bool target, const std::wstring& name);
    int OpenSource(const std::wstring& source, std::uint64_t scannedSize);
    int FailWrite(std::uint32_t err);
    // Creates the target of the run under its temporary name.
    int CreateTarget(platform::Access access);
    // The temporary name a target waits under; empty when none waits.
    std::wstring WaitingTemp(const std::wstring& target);
    bool IsWaitingTemp(const std::wstring& temp);
    void StopWaiting(const std::wstring& target);
    void StartRun();
    void CountProgress(std::uint64_t n);
    // Closes the target; a target this run created and did not complete is
    // removed, so a failed or cancelled run never leaves a short file. A
    // complete one waits for its name.
    void CloseTarget();
    // The close of a finish with the close flag: a complete target gets its
    // name, or the run the code of the failed rename.
    void CloseAndNameTarget();
    bool FlushTarget();
    void CloseSource();

    // One block on its way from the source to the target, with the run's
    // CRCs up to and including it.
    struct RunBlock {
        std::uint8_t* data = nullptr;
        std::size_t n = 0;  // bytes read
        std::size_t w = 0;  // bytes to write
        bool readOk = false;
        std::uint32_t err = 0;
        std::uint32_t dataCrc = 0, plainCrc = 0;
    };
    void EncipherBlock(RunBlock& b, const std::uint8_t* previous);
    void DecipherBlock(RunBlock& b);
    void CipherBlock(RunBlock& b, bool encrypt, const std::uint8_t* previous);
    void ReadBlock(RunBlock& b, std::size_t size, bool encrypt, const std::uint8_t* previous);
    // The read-ahead of a large file; see "Blocks of a run".
    void StartAhead(const RunBlock& current, std::size_t size, bool encrypt);
    bool ResumeAhead();
    void ReaderLoop();
    void HelperLoop();
    bool TakeAhead(RunBlock& b);
    void ReleaseHeld();
    std::uint8_t* FreeBuffer(const std::uint8_t* a, const std::uint8_t* b) const;
    // Stops both threads at their next block boundary; what they hold stays
    // for the next step.
    void WaitAhead();
    // Stops them and forgets what they hold: the run it served ends.
    void DropAhead();

    struct ZeroedBlock { std::uint8_t** ptr; std::size_t size; };
    struct LockedBlock { void** ptr; std::size_t size; };
    std::array<ZeroedBlock, 4> ZeroedBlocks();
    std::array<LockedBlock, 5> LockedBlocks();

    std::uint8_t* keyTables_ = nullptr;
    std::uint8_t* dataBuffer_ = nullptr;
    std::uint8_t* stagingBuffer_ = nullptr;
    std::uint8_t* spareBuffer_ = nullptr;  // the third block in flight of a large file
    std::uint8_t* keyState_ = nullptr;
    std::uint8_t* keyStateSave_ = nullptr;
    std::uint8_t* cipherState_ = nullptr;
    std::uint32_t* renewalPointers_ = nullptr;
    std::uint32_t* outputPointers_ = nullptr;
    std::uint32_t lastWinError_ = 0;

    // Key material. The check value of the active key is kept apart from the
    // last one computed: checking another passphrase never changes which key
    // new headers name or decryption accepts.
    Check padCheckValue_{};
    Check passphraseCheckValue_{};
    Check activePhraseCheck_{};
    Check activePhraseCheckSave_{};
    Check dataCheckValue_{};
    Check fileSalt_{};
    Check filePhraseCheck_{};
    int roundsBase_ = 0;
    bool padLoaded_ = false;
    std::wstring padFileName_;
    platform::LocalDateTime (*localDateTime_)() = platform::LocalDateAndTime;
    // The engine's own: it draws only on the thread that drives it.
    RandomGenerator random_;
    // Two files in the same second still get different salts.
    keyblock::SaltCounters saltCounters_;

    // The current run.
    mvtformat::EncryptedFileHeader header_{};
    bool headerReady_ = false;
    bool keepFileTimes_ = false;
    std::wstring targetName_, tempName_;
    platform::File source_, target_, check_;
    bool targetCreated_ = false;
    bool sourceSizeChanged_ = false;
    bool targetComplete_ = false;
    bool flushOnFinish_ = true;
    bool targetFlushed_ = false;
    std::atomic<std::uint64_t> flushedTargets_{0};
    // Targets this engine created that are neither named nor removed yet,
    // by their real names in upper case, with their temporary names; and
    // those names in upper case: such a file is never taken for what a
    // killed run left.
    std::mutex waitingMutex_;
    std::map<std::wstring, std::wstring> waitingTargets_;
    std::set<std::wstring> waitingTemps_;
    LeftoverRemoval removeLeftover_;
    std::uint64_t totalSize_ = 0, targetSize_ = 0, bytesDone_ = 0, bytesLeft_ = 0;
    std::uint64_t percentStep_ = 0, percentAccumulator_ = 0;
    bool progressFlag_ = false, finishedFlag_ = false, firstBlockPending_ = false;
    std::uint32_t firstReadCount_ = 0, paddingCount_ = 0;
    std::uint32_t dataCrc_ = 0, plainCrc_ = 0, checkCrc_ = 0;
    std::size_t runBlockSize_ = kRunBlockSize;
    int resultCode_ = 0;

    // Large files go through both halves of the data buffer and the spare
    // in turn: the reader fills one, the helper enciphers the next, the
    // driver writes the third.
    static constexpr std::size_t kHalfBuffer = kDataBufferSize / 2;
    // Smaller blocks would pay more for the hand-over than they gain.
    static constexpr std::size_t kMinAheadBlock = 1048576;
    static constexpr std::size_t kAheadSlots = 3;
    // Where the last block lay: a short last block is padded with what lay
    // behind it there, as when one buffer served every block.
    const std::uint8_t* lastBlock_ = nullptr;
    // Block j after the one the read-ahead started beside lies in slot
    // (j + 1) % kAheadSlots; each slot passes from the reader (Free to Read)
    // to the helper (Read to Ready) to the driver (Ready to Held, Held to
    // Free once written).
    enum class SlotState : std::uint8_t { Free, Read, Ready, Held };
    struct AheadSlot {
        std::uint8_t* data = nullptr;
        SlotState state = SlotState::Free;
        RunBlock block;
    };
    static constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};
    std::mutex aheadMutex_;  // guards the slots' states and the counters below
    std::condition_variable aheadCv_;
    std::array<AheadSlot, kAheadSlots> slots_{};
    std::uint64_t readSeq_ = 0, cipherSeq_ = 0, takeSeq_ = 0;  // the next block of each thread
    std::uint64_t readEnd_ = kNoEnd;  // the blocks the reader brings, once it knows
    bool aheadPause_ = false;         // the threads return at their next block boundary
    // The driver's own.
    bool aheadActive_ = false;   // the current run has a read-ahead
    bool aheadRunning_ = false;  // its threads were started and not yet waited for
    int heldSlot_ = -1;
    std::size_t aheadSize_ = 0;
    bool aheadEncrypt_ = false;
    // The reader's and the helper's own while they run.
    std::uint64_t readLeft_ = 0;  // bytes the reader may still read
    std::uint32_t aheadDataCrc_ = 0, aheadPlainCrc_ = 0;
    const std::uint8_t* aheadPrevious_ = nullptr;
    BlockWorker worker_;  // last: joined before the files and buffers go
    BlockWorker reader_;
};
