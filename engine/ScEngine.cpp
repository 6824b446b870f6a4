#include "engine/ScEngine.h"

#include <cstring>

#include "engine/Crc32.h"
#include "engine/DefaultPad.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngineConst.h"
#include "platform/Memory.h"
#include "platform/Path.h"


C_MVT_SC_ENGINE::~C_MVT_SC_ENGINE() {
    DropAhead();
    FreeKeyMemory();
}

// The PAD is loaded into the key tables; a block is read into one half of
// the data buffer.
static_assert(C_MVT_SC_ENGINE::kKeyTablesSize >= C_MVT_SC_ENGINE_CONST::GetPadSize());
static_assert(C_MVT_SC_ENGINE::kRunBlockSize <= C_MVT_SC_ENGINE::kDataBufferSize / 2);

// The engine's buffers in the order they are allocated and released.
std::array<C_MVT_SC_ENGINE::ZeroedBlock, 4> C_MVT_SC_ENGINE::ZeroedBlocks() {
    return {{{&keyTables_, kKeyTablesSize},
             {&dataBuffer_, kDataBufferSize},
             {&stagingBuffer_, kStagingBufferSize},
             {&spareBuffer_, kHalfBuffer}}};
}

std::array<C_MVT_SC_ENGINE::LockedBlock, 5> C_MVT_SC_ENGINE::LockedBlocks() {
    return {{{reinterpret_cast<void**>(&keyState_), kKeyStateSize},
             {reinterpret_cast<void**>(&keyStateSave_), kKeyStateSize},
             {reinterpret_cast<void**>(&cipherState_), kCipherStateSize},
             {reinterpret_cast<void**>(&renewalPointers_), kRenewalPointersSize},
             {reinterpret_cast<void**>(&outputPointers_), kOutputPointersSize}}};
}

int C_MVT_SC_ENGINE::AllocateKeyMemory() {
    const auto zeroed = ZeroedBlocks();
    for (const auto& b : zeroed) {
        if (*b.ptr) continue;
        std::uint32_t err = 0;
        *b.ptr = static_cast<std::uint8_t*>(platform::AllocZeroed(b.size, err));
        if (!*b.ptr) { lastWinError_ = 1; return 0; }
    }
    std::memset(stagingBuffer_, kStagingFill, kStagingBufferSize);

    const auto locked = LockedBlocks();
    for (const auto& b : locked) {
        if (*b.ptr) continue;
        std::uint32_t err = 0;
        *b.ptr = platform::AllocLocked(b.size, err);
        if (!*b.ptr) { lastWinError_ = err; return 0; }
    }
    return 1;
}

int C_MVT_SC_ENGINE::FreeKeyMemory() {
    DropAhead();
    int result = 1;
    padLoaded_ = false;
    padCheckValue_ = {};
    activePhraseCheck_ = activePhraseCheckSave_ = passphraseCheckValue_ = {};
    const auto zeroed = ZeroedBlocks();
    for (const auto& b : zeroed) {
        std::uint32_t err = 0;
        if (*b.ptr && !platform::FreeZeroed(*b.ptr, b.size, err)) { lastWinError_ = 1; result = 0; }
        *b.ptr = nullptr;
    }
    const auto locked = LockedBlocks();
    for (const auto& b : locked) {
        std::uint32_t err = 0;
        if (*b.ptr && !platform::FreeLocked(*b.ptr, b.size, err)) { lastWinError_ = err; result = 0; }
        *b.ptr = nullptr;
    }
    return result;
}

void C_MVT_SC_ENGINE::ClearBuffers() {
    WaitAhead();
    platform::SecureWipe(dataBuffer_, dataBuffer_ ? kDataBufferSize : 0);
    platform::SecureWipe(spareBuffer_, spareBuffer_ ? kHalfBuffer : 0);
    platform::SecureWipe(cipherState_, cipherState_ ? kCipherStateSize : 0);
    platform::SecureWipe(renewalPointers_, renewalPointers_ ? kRenewalPointersSize : 0);
    platform::SecureWipe(outputPointers_, outputPointers_ ? kOutputPointersSize : 0);
}

void C_MVT_SC_ENGINE::ApplyKeystreamTo(std::uint8_t* data, std::size_t n) {
    keystream::Apply(keyTables_, {cipherState_, renewalPointers_, outputPointers_}, data, n);
}

std::uint32_t C_MVT_SC_ENGINE::GeneratePad() {
    return GenerateDefaultPad({keyTables_, C_MVT_SC_ENGINE_CONST::GetPadSize()}, random_);
}

/// PAD ///

int C_MVT_SC_ENGINE::LoadPad(const std::wstring& path, std::uint8_t padCheck[8]) {
    constexpr std::uint32_t kPadSize = C_MVT_SC_ENGINE_CONST::GetPadSize();
    WaitAhead();
    padFileName_ = path;
    // Until the new tables are complete nothing may use the old check value.
    padLoaded_ = false;
    padCheckValue_ = {};
    if (!Allocated()) return kPadUnreadable;

    int failure = 0;
    const std::uint32_t got = path.empty() ? GeneratePad() : ReadPadFile(path, failure);
    int r = failure ? failure : got == kPadSize ? static_cast<int>(kPadSize) : C_MVT_SC_ENGINE_ERROR::SCERR_WRITE();
    if (r == static_cast<int>(kPadSize)) r = ComputePadCheckValue();
    if (r == kPadLoaded) {
        padLoaded_ = true;
        std::memcpy(padCheck, padCheckValue_.data(), 8);
    } else {
        platform::SecureWipe(keyTables_, kKeyTablesSize);
    }
    return r;
}

std::uint32_t C_MVT_SC_ENGINE::ReadPadFile(const std::wstring& path, int& failure) {
    if (!platform::FileExists(path)) {
        failure = kPadMissing;
        return 0;
    }
    platform::File f;
    std::uint32_t err = 0;
    std::size_t got = 0;
    // Other readers (a backup tool, a scanner) may stay; nobody may write
    // it while the tables are read.
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead,
                platform::kFlagSequentialScan, err) ||
        !f.Read(keyTables_, C_MVT_SC_ENGINE_CONST::GetPadSize(), got, err)) {
        lastWinError_ = err;
        failure = kPadUnreadable;
        return 0;
    }
    return static_cast<std::uint32_t>(got);
}

int C_MVT_SC_ENGINE::ComputePadCheckValue() {
    keyblock::PadCheckValue({keyTables_, cipherState_, renewalPointers_, outputPointers_},
                            C_MVT_SC_ENGINE_CONST::GetPadSize(), padCheckValue_.data());
    return 1;
}

/// Passphrase, key state and check values ///

void C_MVT_SC_ENGINE::SetPassphrase(const std::uint8_t* block, std::size_t length, int roundsBase) {
    WaitAhead();
    roundsBase_ = roundsBase < 0 || roundsBase > keyblock::kMaxRoundsBase ? keyblock::kMaxRoundsBase : roundsBase;
    std::memset(cipherState_, 0, kCipherStateSize);
    std::memcpy(cipherState_, block, length < 64 ? length : 64);
}

int C_MVT_SC_ENGINE::DerivePassphraseKey(std::uint8_t check[8]) {
    WaitAhead();
    keyblock::PassphraseSetup({keyTables_, cipherState_, renewalPointers_, outputPointers_}, roundsBase_,
                              passphraseCheckValue_.data(), keyState_);
    activePhraseCheck_ = passphraseCheckValue_;
    std::memcpy(check, passphraseCheckValue_.data(), 8);
    return 1;
}

int C_MVT_SC_ENGINE::ComputePassphraseCheck(std::uint8_t check[8]) {
    WaitAhead();
    keyblock::PassphraseSetup({keyTables_, cipherState_, renewalPointers_, outputPointers_}, roundsBase_,
                              passphraseCheckValue_.data(), nullptr);
    std::memcpy(check, passphraseCheckValue_.data(), 8);
    return 1;
}

void C_MVT_SC_ENGINE::SaveKeyState() {
    std::memcpy(keyStateSave_, keyState_, kKeyStateSize);
    platform::SecureWipe(keyState_, kKeyStateSize);
    activePhraseCheckSave_ = activePhraseCheck_;
    activePhraseCheck_ = {};
}

void C_MVT_SC_ENGINE::RestoreKeyState() {
    std::memcpy(keyState_, keyStateSave_, kKeyStateSize);
    platform::SecureWipe(keyStateSave_, kKeyStateSize);
    activePhraseCheck_ = activePhraseCheckSave_;
    activePhraseCheckSave_ = {};
}

int C_MVT_SC_ENGINE::ComputeDataCheckValue(const std::uint8_t* buf, std::size_t n, std::uint8_t check[8]) {
    WaitAhead();
    keyblock::DataCheckValue({keyTables_, cipherState_, renewalPointers_, outputPointers_}, keyState_, buf, n,
                             dataCheckValue_.data());
    std::memcpy(check, dataCheckValue_.data(), 8);
    return 1;
}

void C_MVT_SC_ENGINE::CryptBuffer(std::uint8_t* buf, std::size_t n, int keyLengthCode) {
    WaitAhead();
    if (keyLengthCode == mvtformat::kKeyLengthCode) ApplyKeystreamTo(buf, n);
}

int C_MVT_SC_ENGINE::MakeSalt() {
    fileSalt_ = {};
    saltCounters_.Advance();
    fileSalt_ = keyblock::ComputeSalt(saltCounters_, localDateTime_());
    return StartFileState();
}

int C_MVT_SC_ENGINE::StartFileState() {
    keyblock::StartFileState({keyTables_, cipherState_, renewalPointers_, outputPointers_}, fileSalt_.data(),
                             keyState_);
    return 1;
}

int C_MVT_SC_ENGINE::SetSalt(const std::uint8_t salt[8]) {
    WaitAhead();
    dataCrc_ = kCrc32Start;
    std::memcpy(fileSalt_.data(), salt, 8);
    return StartFileState();
}

int C_MVT_SC_ENGINE::NewSalt(std::uint8_t salt[8]) {
    WaitAhead();
    dataCrc_ = kCrc32Start;
    const int r = MakeSalt();
    if (r == 1) std::memcpy(salt, fileSalt_.data(), 8);
    return r;
}

void C_MVT_SC_ENGINE::GetFilePhraseCheck(std::uint8_t check[8]) const {
    std::memcpy(check, filePhraseCheck_.data(), 8);
}

/// File runs ///

namespace {

using E = C_MVT_SC_ENGINE_ERROR;
constexpr std::uint32_t kHeaderSize = C_MVT_SC_ENGINE_CONST::GetHeaderSize();

bool IsDiskFull(std::uint32_t err) { return err == platform::winerr::kDiskFull || err == platform::winerr::kHandleDiskFull; }

// Blocks go to the target in pieces. A 2 MiB write at a 2 MiB boundary, as
// every block of a decrypt run is, gets one huge page in the page cache, and
// on some machines filling such pages costs the kernel several times the copy
// itself; pieces of this size get small pages, as a plain copy's writes do.
constexpr std::size_t kWritePiece = 256 * 1024;

bool WriteInPieces(platform::File& f, const std::uint8_t* data, std::size_t n, std::size_t& written,
                   std::uint32_t& err) {
    written = 0;
    while (written < n) {
        std::size_t done = 0;
        const bool ok = f.Write(data + written, n - written < kWritePiece ? n - written : kWritePiece, done, err);
        written += done;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int C_MVT_SC_ENGINE::GetCryptPercent() const {
    if (totalSize_ == 0) return 100;
    const std::uint64_t done = totalSize_ > bytesLeft_ ? totalSize_ - bytesLeft_ : 0;
    return static_cast<int>((done * 200 + totalSize_) / (2 * totalSize_));
}

void C_MVT_SC_ENGINE::InitHeader(int keyLengthCode, int keepFileTimes) {
    header_ = mvtformat::NewHeader(static_cast<std::uint8_t>(keyLengthCode));
    header_.padCheck = padCheckValue_;
    header_.phraseCheck = activePhraseCheck_;
    headerReady_ = true;
    keepFileTimes_ = keepFileTimes != 0;
    bytesDone_ = 0;
}

int C_MVT_SC_ENGINE::FailOpen(std::uint32_t err, bool target, const std::wstring& name) {
    lastWinError_ = err;
    if (!target) {
        if (err == platform::winerr::kFileNotFound) return Fail(E::SCERR_SOURCE_NOT_FOUND());
        if (err == platform::winerr::kAccessDenied || err == platform::winerr::kSharingViolation)
            return Fail(E::SCERR_SOURCE_ACCESS());
        return Fail(E::SCERR_GENERAL());
    }
    if (err == platform::winerr::kFileExists) return Fail(E::SCERR_TARGET_EXISTS());
    if (err == platform::winerr::kAccessDenied)
        return Fail(platform::FileExists(name) || platform::DirectoryExists(name) ? E::SCERR_TARGET_EXISTS()
                                                                                  : E::SCERR_TARGET_ACCESS());
    return Fail(E::SCERR_GENERAL());
}

int C_MVT_SC_ENGINE::FailWrite(std::uint32_t err) {
    lastWinError_ = err;
    return Fail(IsDiskFull(err) ? E::SCERR_DISK_FULL() : E::SCERR_WRITE());
}

void C_MVT_SC_ENGINE::StartRun() {
    DropAhead();
    lastWinError_ = 0;
    resultCode_ = 0;
    sourceSizeChanged_ = false;
    source_.Close();
    CloseTarget();
    targetName_.clear();
    tempName_.clear();
    finishedFlag_ = false;
    progressFlag_ = false;
}

void C_MVT_SC_ENGINE::CloseTarget() {
    target_.Close();
    if (targetCreated_ && !targetComplete_) {
        std::uint32_t ignored = 0;
        platform::RemoveFile(tempName_, ignored);
        StopWaiting(targetName_);
    }
    // A choice against the flush holds for one target only.
    if (targetCreated_) flushOnFinish_ = true;
    targetCreated_ = false;
    targetComplete_ = false;
    targetFlushed_ = false;
}

void C_MVT_SC_ENGINE::CloseAndNameTarget() {
    const bool complete = targetCreated_ && targetComplete_;
    const bool flushed = targetFlushed_;
    CloseTarget();
    if (!complete) return;
    if (const int r = NameCompletedTarget(targetName_, flushed); r != 0) Fail(r);
}

// The target is written under a temporary name and gets its real name only
// once it is complete, so that a killed run never leaves a cut-off file
// under a name the user takes for done. The temporary name is made new: a
// file of any other name, the user's own, is never touched.
int C_MVT_SC_ENGINE::CreateTarget(platform::Access access) {
    std::uint32_t err = 0;
    // Nothing is written for a name that is taken already; the rename at the
    // end refuses a name taken meanwhile. Another target of the same name
    // that waits for its flush and its name takes it too.
    if (platform::FileExists(targetName_) || platform::DirectoryExists(targetName_) ||
        !WaitingTemp(targetName_).empty()) {
        lastWinError_ = platform::winerr::kFileExists;
        return Fail(E::SCERR_TARGET_EXISTS());
    }
    for (int attempt = 0; attempt < mvtformat::kTempTries; ++attempt) {
        const std::wstring temp = mvtformat::RunTempName(targetName_, mvtformat::TempKind::Target, attempt);
        // Another target of this engine with the same tag, on its way: the
        // next try. A folder of that name is nobody's leftover.
        if (IsWaitingTemp(temp) || platform::DirectoryExists(temp)) continue;
        // What an earlier run of this target left when it was broken off:
        // never the only copy of anything, since a source goes only after
        // its target has its real name; but maybe plain data.
        if (platform::FileExists(temp)) {
            const bool removed = removeLeftover_ ? removeLeftover_(temp, err) : platform::RemoveFile(temp, err);
            if (!removed && platform::FileExists(temp)) {
                tempName_ = temp;
                lastWinError_ = err;
                return Fail(E::SCERR_LEFTOVER());
            }
        }
        if (target_.Open(temp, access, platform::Disposition::CreateNew, platform::kShareNone, platform::kFlagNone,
                         err)) {
            tempName_ = temp;
            targetCreated_ = true;
            std::lock_guard<std::mutex> lock(waitingMutex_);
            waitingTargets_[UpperPath(targetName_)] = temp;
            waitingTemps_.insert(UpperPath(temp));
            return 0;
        }
        // Made by someone else since the look above: the next try.
        if (err == platform::winerr::kFileExists || err == platform::winerr::kAlreadyExists) continue;
        tempName_ = temp;
        return FailOpen(err, true, temp);
    }
    lastWinError_ = platform::winerr::kFileExists;
    return Fail(E::SCERR_GENERAL());
}

std::wstring C_MVT_SC_ENGINE::WaitingTemp(const std::wstring& target) {
    std::lock_guard<std::mutex> lock(waitingMutex_);
    const auto it = waitingTargets_.find(UpperPath(target));
    return it == waitingTargets_.end() ? std::wstring() : it->second;
}

bool C_MVT_SC_ENGINE::IsWaitingTemp(const std::wstring& temp) {
    std::lock_guard<std::mutex> lock(waitingMutex_);
    return waitingTemps_.count(UpperPath(temp)) != 0;
}

void C_MVT_SC_ENGINE::StopWaiting(const std::wstring& target) {
    std::lock_guard<std::mutex> lock(waitingMutex_);
    const auto it = waitingTargets_.find(UpperPath(target));
    if (it == waitingTargets_.end()) return;
    waitingTemps_.erase(UpperPath(it->second));
    waitingTargets_.erase(it);
}

int C_MVT_SC_ENGINE::NameCompletedTarget(const std::wstring& target, bool throughToDisk) {
    const std::wstring temp = WaitingTemp(target);
    if (temp.empty()) return E::SCERR_GENERAL();
    std::uint32_t err = 0;
    int r = 0;
    if (!platform::RenameNoReplace(temp, target, throughToDisk, err)) {
        if (err == platform::winerr::kFileExists || err == platform::winerr::kAlreadyExists ||
            platform::FileExists(target) || platform::DirectoryExists(target))
            r = E::SCERR_TARGET_EXISTS();
        else
            r = err == platform::winerr::kAccessDenied ? E::SCERR_TARGET_ACCESS()
                : IsDiskFull(err)                      ? E::SCERR_DISK_FULL()
                                                       : E::SCERR_WRITE();
        std::uint32_t ignored = 0;
        platform::RemoveFile(temp, ignored);
    }
    // Only now: until the rename is over, no run may take the file for a
    // leftover of a killed one.
    StopWaiting(target);
    return r;
}

void C_MVT_SC_ENGINE::DropCompletedTarget(const std::wstring& target) {
    const std::wstring temp = WaitingTemp(target);
    if (temp.empty()) return;
    std::uint32_t ignored = 0;
    platform::RemoveFile(temp, ignored);
    StopWaiting(target);
}

void C_MVT_SC_ENGINE::CountProgress(std::uint64_t n) {
    bytesDone_ += n;
    bytesLeft_ = bytesLeft_ > n ? bytesLeft_ - n : 0;
    percentAccumulator_ += n;
    progressFlag_ = percentAccumulator_ > percentStep_;
    if (progressFlag_) percentAccumulator_ = 0;
    if (bytesLeft_ < 1) finishedFlag_ = true;
}

// Opens the source alone and takes the size of the file held open, not the
// scan's: a source that grew since would otherwise be cut, pass the check
// and be wiped. Nobody can change it while the run holds it unshared.
int C_MVT_SC_ENGINE::OpenSource(const std::wstring& source, std::uint64_t scannedSize) {
    std::uint32_t err = 0;
    if (!source_.Open(source, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone,
                      platform::kFlagSequentialScan, err))
        return FailOpen(err, false, source);
    totalSize_ = scannedSize;
    std::uint64_t actual = 0;
    if (!source_.Size(actual, err)) {
        lastWinError_ = err;
        return Fail(E::SCERR_READ());
    }
    sourceSizeChanged_ = actual != scannedSize;
    totalSize_ = actual;
    return 0;
}

int C_MVT_SC_ENGINE::EncryptOpen(const std::wstring& source, const std::wstring& target, std::uint64_t sourceSize,
                                 std::int64_t paddingUnit) {
    StartRun();
    firstReadCount_ = 0;
    targetName_ = target.empty() ? source + L".mvt" : target;
    // Only a complete header over a loaded PAD names the key the data is
    // enciphered with; anything else would write a file nobody can open.
    if (!Allocated() || !padLoaded_ || !headerReady_ || header_.keyLengthCode != mvtformat::kKeyLengthCode)
        return Fail(E::SCERR_SETUP());
    if (source.size() > mvtformat::kMaxPath) return Fail(E::SCERR_SOURCE_PATH_LONG());
    if (targetName_.size() > mvtformat::kMaxPath) return Fail(E::SCERR_TARGET_PATH_LONG());
    if (HasNonAnsiFileName(source)) return Fail(E::SCERR_NON_ANSI_NAME());

    std::uint32_t err = 0;
    if (const int r = OpenSource(source, sourceSize); r != 0) return r;

    std::size_t got = 0;
    if (!source_.Read(dataBuffer_, runBlockSize_, got, err)) {
        lastWinError_ = err;
        return Fail(E::SCERR_READ());
    }
    firstReadCount_ = static_cast<std::uint32_t>(got);
    // A file cut inside its header still carries the magic: it is no plain file.
    if (mvtformat::HasMagic(dataBuffer_, got)) return Fail(E::SCERR_ALREADY_ENCRYPTED());

    // No write-through: the target is flushed whole when it is finished,
    // before anyone may wipe the source (see FlushTarget).
    if (const int r = CreateTarget(platform::Access::Write); r != 0) return r;

    if (MakeSalt() != 1) return Fail(E::SCERR_SETUP());
    // The header names the key in use now, whatever was active at InitHeader.
    header_.padCheck = padCheckValue_;
    header_.phraseCheck = activePhraseCheck_;
    header_.salt = fileSalt_;
    platform::FileTimes times;
    if (!source_.GetTimes(times, err)) times = {};
    header_.creationTime = times.creation;
    header_.lastWriteTime = times.lastWrite;

    const std::vector<std::uint8_t> ext = mvtformat::StoredExtensionOf(source);
    header_.extensionLength = static_cast<std::uint8_t>(ext.size());
    mvtformat::StoreHeader(header_, stagingBuffer_);
    if (!ext.empty()) std::memcpy(stagingBuffer_ + kHeaderSize, ext.data(), ext.size());
    const std::size_t headLen = kHeaderSize + ext.size();
    std::size_t written = 0;
    const bool ok = target_.Write(stagingBuffer_, headLen, written, err);
    std::memset(stagingBuffer_, kStagingFill, headLen);
    if (!ok) return FailWrite(err);
    if (written != headLen) return Fail(E::SCERR_WRITE());

    targetSize_ = totalSize_ + headLen;
    const std::uint64_t unit = paddingUnit < 1 || paddingUnit > C_MVT_SC_ENGINE_CONST::GetPaddingUnit()
                                   ? C_MVT_SC_ENGINE_CONST::GetPaddingUnit()
                                   : static_cast<std::uint64_t>(paddingUnit);
    paddingCount_ = static_cast<std::uint32_t>(unit - targetSize_ % unit);

    dataCrc_ = kCrc32Start;
    bytesLeft_ = totalSize_;
    percentStep_ = (totalSize_ + 50) / 100;
    percentAccumulator_ = 0;
    firstBlockPending_ = true;
    return resultCode_;
}

/// Blocks of a run ///

// Reading, cipher work and writing overlap for files of more than one block,
// each on its own thread and in its own buffer. The reader reads blocks into
// free buffers as far ahead as there are buffers, the helper applies the
// keystream and the CRCs to each block as soon as it is read, and the driver
// writes each as soon as it is enciphered; each thread waits only for the
// block it needs next or for a buffer to come free, never for a step of
// another thread. Blocks are enciphered strictly in order, and each step
// still reports the read and the write of its own block, so codes, progress
// and the bytes written are those of one block after the other. Nothing of
// the threads' outlives a finish, a close or the next open.

// The last block is written up to the padding unit; finish cuts it back.
void C_MVT_SC_ENGINE::EncipherBlock(RunBlock& b, const std::uint8_t* previous) {
    b.w = b.n;
    if (b.n != runBlockSize_) b.w = b.n + paddingCount_ < runBlockSize_ ? b.n + paddingCount_ : runBlockSize_;
    if (b.w > b.n && previous && previous != b.data) std::memcpy(b.data + b.n, previous + b.n, b.w - b.n);
    if (header_.keyLengthCode == mvtformat::kKeyLengthCode) ApplyKeystreamTo(b.data, b.w);
    if (b.n > 0) b.dataCrc = Crc32Update(b.data, b.n, b.dataCrc);
}

void C_MVT_SC_ENGINE::DecipherBlock(RunBlock& b) {
    b.w = b.n;
    if (header_.crcFlag == 1) b.dataCrc = Crc32Update(b.data, b.n, b.dataCrc);
    ApplyKeystreamTo(b.data, b.n);  // the header test admits code 8 only
    b.plainCrc = Crc32Update(b.data, b.n, b.plainCrc);
}

void C_MVT_SC_ENGINE::CipherBlock(RunBlock& b, bool encrypt, const std::uint8_t* previous) {
    if (!b.readOk || b.n == 0) return;  // an empty read ends the run: nothing to encipher
    if (encrypt)
        EncipherBlock(b, previous);
    else
        DecipherBlock(b);
}

void C_MVT_SC_ENGINE::ReadBlock(RunBlock& b, std::size_t size, bool encrypt, const std::uint8_t* previous) {
    b.readOk = source_.Read(b.data, size, b.n, b.err);
    CipherBlock(b, encrypt, previous);
}

// The buffer that holds neither of two blocks in flight: both halves of the
// data buffer and the spare take turns.
std::uint8_t* C_MVT_SC_ENGINE::FreeBuffer(const std::uint8_t* a, const std::uint8_t* b) const {
    std::uint8_t* const all[3] = {dataBuffer_, dataBuffer_ + kHalfBuffer, spareBuffer_};
    for (std::uint8_t* p : all)
        if (p != a && p != b) return p;
    return nullptr;
}

// Starts the read-ahead beside the current block, which the driver holds in
// slot 0 until it is written, for the bytes that follow it.
void C_MVT_SC_ENGINE::StartAhead(const RunBlock& current, std::size_t size, bool encrypt) {
    if (aheadActive_ || size < kMinAheadBlock || size > kHalfBuffer) return;
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        slots_[0] = {const_cast<std::uint8_t*>(current.data), SlotState::Held, {}};
        slots_[1] = {FreeBuffer(current.data, nullptr), SlotState::Free, {}};
        slots_[2] = {FreeBuffer(current.data, slots_[1].data), SlotState::Free, {}};
        readSeq_ = cipherSeq_ = takeSeq_ = 0;
        readEnd_ = kNoEnd;
    }
    heldSlot_ = 0;
    aheadSize_ = size;
    aheadEncrypt_ = encrypt;
    readLeft_ = bytesLeft_ - current.n;
    aheadDataCrc_ = current.dataCrc;
    aheadPlainCrc_ = current.plainCrc;
    aheadPrevious_ = current.data;
    aheadActive_ = true;
    ResumeAhead();
}

// Starts the threads of an active read-ahead that are not running: true when
// they run. The helper goes first: alone it does nothing, while a reader
// without a helper would read blocks no one enciphers. When no thread can be
// started before anything was read ahead, the read-ahead ends and the run
// goes on one block after the other.
bool C_MVT_SC_ENGINE::ResumeAhead() {
    if (!aheadActive_ || aheadRunning_) return aheadActive_;
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        aheadPause_ = false;
    }
    const bool helper = worker_.Start([this] { HelperLoop(); });
    if (helper && reader_.Start([this] { ReaderLoop(); })) {
        aheadRunning_ = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        aheadPause_ = true;
    }
    aheadCv_.notify_all();
    worker_.Wait();
    if (readSeq_ == 0) {
        aheadActive_ = false;
        heldSlot_ = -1;
    }
    return false;
}

void C_MVT_SC_ENGINE::ReaderLoop() {
    std::unique_lock<std::mutex> lock(aheadMutex_);
    for (;;) {
        AheadSlot& slot = slots_[(readSeq_ + 1) % kAheadSlots];
        aheadCv_.wait(lock, [&] { return aheadPause_ || slot.state == SlotState::Free; });
        if (aheadPause_) return;
        lock.unlock();
        RunBlock b;
        b.data = slot.data;
        b.readOk = source_.Read(b.data, aheadSize_, b.n, b.err);
        // A failed read, a short block or the last byte ends the reading: a
        // short block is the last, so nothing is read while its padding is
        // copied from the block before it.
        const bool last = !b.readOk || b.n != aheadSize_ || b.n >= readLeft_;
        readLeft_ = last ? 0 : readLeft_ - b.n;
        lock.lock();
        slot.block = b;
        slot.state = SlotState::Read;
        ++readSeq_;
        if (last) readEnd_ = readSeq_;
        aheadCv_.notify_all();
        if (last) return;
    }
}

void C_MVT_SC_ENGINE::HelperLoop() {
    std::unique_lock<std::mutex> lock(aheadMutex_);
    for (;;) {
        AheadSlot& slot = slots_[(cipherSeq_ + 1) % kAheadSlots];
        aheadCv_.wait(lock, [&] { return aheadPause_ || slot.state == SlotState::Read || cipherSeq_ >= readEnd_; });
        if (aheadPause_ || slot.state != SlotState::Read) return;
        lock.unlock();
        RunBlock& b = slot.block;  // the helper's alone while Read
        b.dataCrc = aheadDataCrc_;
        b.plainCrc = aheadPlainCrc_;
        CipherBlock(b, aheadEncrypt_, aheadPrevious_);
        aheadDataCrc_ = b.dataCrc;
        aheadPlainCrc_ = b.plainCrc;
        aheadPrevious_ = b.data;
        lock.lock();
        slot.state = SlotState::Ready;
        ++cipherSeq_;
        aheadCv_.notify_all();
    }
}

// The next block from the read-ahead; false when there is none (no read-ahead,
// or the reader stopped before this block: the size given at open was
// reached), and the step reads the block itself.
bool C_MVT_SC_ENGINE::TakeAhead(RunBlock& b) {
    ReleaseHeld();
    if (!aheadActive_) return false;
    if (!ResumeAhead()) {
        if (!aheadActive_) return false;
        // Blocks were read ahead and no thread can go on with them: the
        // source cannot be read on from here.
        DropAhead();
        b = RunBlock{};
        return true;
    }
    std::unique_lock<std::mutex> lock(aheadMutex_);
    AheadSlot& slot = slots_[(takeSeq_ + 1) % kAheadSlots];
    aheadCv_.wait(lock, [&] { return slot.state == SlotState::Ready || takeSeq_ >= readEnd_; });
    if (slot.state != SlotState::Ready) {
        lock.unlock();
        DropAhead();
        return false;
    }
    slot.state = SlotState::Held;
    heldSlot_ = static_cast<int>(&slot - slots_.data());
    ++takeSeq_;
    b = slot.block;
    return true;
}

// The block the driver held is written: its buffer is the reader's again.
// Given back when the next step begins, so that the reader stays at most two
// blocks ahead of the last block a step wrote.
void C_MVT_SC_ENGINE::ReleaseHeld() {
    if (heldSlot_ < 0) return;
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        slots_[heldSlot_].state = SlotState::Free;
    }
    heldSlot_ = -1;
    aheadCv_.notify_all();
}

void C_MVT_SC_ENGINE::WaitAhead() {
    if (!aheadRunning_) return;
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        aheadPause_ = true;
    }
    aheadCv_.notify_all();
    reader_.Wait();
    worker_.Wait();
    aheadRunning_ = false;
}

// Blocks read or enciphered ahead for a run that ends now are never written.
void C_MVT_SC_ENGINE::DropAhead() {
    WaitAhead();
    aheadActive_ = false;
    heldSlot_ = -1;
}

platform::File& C_MVT_SC_ENGINE::GetSourceHandle() {
    WaitAhead();
    return source_;
}

void C_MVT_SC_ENGINE::CloseSource() {
    DropAhead();
    source_.Close();
}

int C_MVT_SC_ENGINE::EncryptStep() {
    RunBlock b;
    const bool first = firstBlockPending_;
    if (first) {
        firstBlockPending_ = false;
        b.data = dataBuffer_;
        b.n = firstReadCount_;
        b.readOk = true;
        b.dataCrc = dataCrc_;
        EncipherBlock(b, lastBlock_);
    } else if (!TakeAhead(b)) {
        b.data = dataBuffer_;
        b.dataCrc = dataCrc_;
        ReadBlock(b, runBlockSize_, true, lastBlock_);
    }
    lastBlock_ = b.data;
    if (!b.readOk) {
        lastWinError_ = b.err;
        return Fail(E::SCERR_READ());
    }
    if (b.n == 0 && !first) {  // the source ended before the size given at open
        finishedFlag_ = true;
        return resultCode_;
    }
    dataCrc_ = b.dataCrc;
    if (bytesLeft_ > b.n) StartAhead(b, runBlockSize_, true);

    std::size_t written = 0;
    std::uint32_t err = 0;
    if (!WriteInPieces(target_, b.data, b.w, written, err)) return FailWrite(err);
    if (written != b.w) return Fail(E::SCERR_WRITE());
    CountProgress(b.n);
    return resultCode_;
}

// A finished target is on the disk before the run reports success, so a
// source wiped afterwards is never the only copy. One flush at the end costs
// far less than writing every block through.
bool C_MVT_SC_ENGINE::FlushTarget() {
    if (!flushOnFinish_) return true;
    std::uint32_t err = 0;
    if (target_.Flush(err)) {
        ++flushedTargets_;
        targetFlushed_ = true;
        return true;
    }
    lastWinError_ = err;
    Fail(IsDiskFull(err) ? E::SCERR_DISK_FULL() : E::SCERR_WRITE());
    return false;
}

int C_MVT_SC_ENGINE::FlushCompletedTarget(const std::wstring& target) {
    platform::File f;
    std::uint32_t err = 0;
    const std::wstring temp = WaitingTemp(target);
    if (temp.empty()) return E::SCERR_WRITE();
    if (!f.Open(temp, platform::Access::Write, platform::Disposition::OpenExisting, platform::kShareNone,
                platform::kFlagNone, err) ||
        !f.Flush(err))
        return IsDiskFull(err) ? E::SCERR_DISK_FULL() : E::SCERR_WRITE();
    ++flushedTargets_;
    return 0;
}

int C_MVT_SC_ENGINE::EncryptFinish(int closeFiles) {
    DropAhead();
    if (resultCode_ == 0 && finishedFlag_ && target_.IsOpen()) {
        std::uint32_t err = 0;
        if (paddingCount_ > 0 && (!target_.Seek(targetSize_, err) || !target_.SetEnd(err))) {
            lastWinError_ = err;
            Fail(E::SCERR_WRITE());
        }
        if (resultCode_ == 0) {
            header_.dataCrc = dataCrc_;
            std::uint8_t head[kHeaderSize];
            mvtformat::StoreHeader(header_, head);
            std::size_t written = 0;
            if (!target_.Seek(0, err) || !target_.Write(head, kHeaderSize, written, err) || written != kHeaderSize) {
                lastWinError_ = err;
                Fail(E::SCERR_WRITE());
            }
        }
        if (resultCode_ == 0) {
            if (keepFileTimes_ && header_.creationTime && header_.lastWriteTime)
                target_.SetTimes({header_.creationTime, header_.lastWriteTime, header_.lastWriteTime}, err);
            if (FlushTarget()) targetComplete_ = true;
        }
    }
    if (closeFiles) {
        source_.Close();
        CloseAndNameTarget();
    }
    return resultCode_;
}

int C_MVT_SC_ENGINE::DecryptOpen(const std::wstring& source, const std::wstring& target, std::uint64_t sourceSize) {
    StartRun();
    if (!Allocated() || !padLoaded_) return Fail(E::SCERR_SETUP());
    if (source.size() > mvtformat::kMaxPath) return Fail(E::SCERR_SOURCE_PATH_LONG());

    std::uint32_t err = 0;
    if (const int r = OpenSource(source, sourceSize); r != 0) return r;

    std::uint8_t head[kHeaderSize];
    std::size_t got = 0;
    if (!source_.Read(head, kHeaderSize, got, err)) {
        lastWinError_ = err;
        return Fail(E::SCERR_READ());
    }
    // With the magic, a file cut inside its header is a damaged encrypted
    // one: calling it plain would let a run count it done and delete it.
    if (got != kHeaderSize) return Fail(mvtformat::HasMagic(head, got) ? E::SCERR_DAMAGED() : E::SCERR_TOO_SHORT());
    header_ = mvtformat::LoadHeader(head);
    headerReady_ = false;  // an encrypt run needs its own InitHeader again
    if (const int r = mvtformat::CheckHeaderFormat(header_); r != 0) return Fail(r);
    if (header_.padCheck != padCheckValue_) return Fail(E::SCERR_WRONG_PAD());
    if (header_.phraseCheck != activePhraseCheck_) {
        filePhraseCheck_ = header_.phraseCheck;
        return Fail(E::SCERR_WRONG_PHRASE());
    }

    const std::size_t extLen = header_.extensionLength;
    if (totalSize_ < kHeaderSize + extLen) return Fail(E::SCERR_DAMAGED());
    std::uint8_t extBytes[mvtformat::kMaxExtension];
    if (!source_.Read(extBytes, extLen, got, err)) {
        lastWinError_ = err;
        return Fail(E::SCERR_READ());
    }
    if (got != extLen) return Fail(E::SCERR_DAMAGED());
    std::wstring ext;
    if (!mvtformat::AcceptStoredExtension(extBytes, extLen, ext)) return Fail(E::SCERR_HEADER());

    if (!target.empty()) {
        targetName_ = target;
    } else {
        targetName_ = mvtformat::DecryptTargetName(source, ext);
        const std::wstring_view name = mvtformat::FileNamePart(targetName_);
        if (name.empty() || mvtformat::IsReservedDeviceName(name)) return Fail(E::SCERR_TARGET_ACCESS());
    }
    if (targetName_.size() > mvtformat::kMaxPath) return Fail(E::SCERR_TARGET_PATH_LONG());

    if (const int r = CreateTarget(platform::Access::ReadWrite); r != 0) return r;

    fileSalt_ = header_.salt;
    if (StartFileState() != 1) return Fail(E::SCERR_SETUP());

    targetSize_ = bytesLeft_ = totalSize_ - kHeaderSize - extLen;
    plainCrc_ = dataCrc_ = kCrc32Start;
    percentStep_ = (totalSize_ + 50) / 100;
    percentAccumulator_ = 0;
    return resultCode_;
}

int C_MVT_SC_ENGINE::DecryptStep() {
    RunBlock b;
    if (!TakeAhead(b)) {
        b.data = dataBuffer_;
        b.dataCrc = dataCrc_;
        b.plainCrc = plainCrc_;
        ReadBlock(b, header_.blockSize, false, nullptr);
    }
    lastBlock_ = b.data;
    if (!b.readOk) {
        lastWinError_ = b.err;
        return Fail(E::SCERR_READ());
    }
    if (b.n == 0) {
        finishedFlag_ = true;
        return resultCode_;
    }
    dataCrc_ = b.dataCrc;
    plainCrc_ = b.plainCrc;
    if (bytesLeft_ > b.n) StartAhead(b, header_.blockSize, false);

    std::size_t written = 0;
    std::uint32_t err = 0;
    if (!WriteInPieces(target_, b.data, b.n, written, err)) return FailWrite(err);
    if (written != b.n) return Fail(E::SCERR_WRITE());
    CountProgress(b.n);
    return resultCode_;
}

int C_MVT_SC_ENGINE::DecryptFinish(int closeFiles) {
    DropAhead();
    if (resultCode_ == 0 && finishedFlag_ && target_.IsOpen()) {
        // A file cut short after open, or one whose data was cut off (even to
        // nothing), must not pass as a complete file.
        if (bytesLeft_ > 0) {
            Fail(E::SCERR_DAMAGED());
        } else if (header_.crcFlag == 1 && dataCrc_ != header_.dataCrc) {
            Fail(E::SCERR_CRC());
        } else {
            std::uint32_t err = 0;
            if (header_.creationTime && header_.lastWriteTime)
                target_.SetTimes({header_.creationTime, header_.lastWriteTime, header_.lastWriteTime}, err);
            if (FlushTarget()) targetComplete_ = true;
        }
    }
    if (closeFiles) {
        CloseAndNameTarget();
        source_.Close();
    }
    return resultCode_;
}

int C_MVT_SC_ENGINE::CheckOpen(const std::wstring& path, int wholeFile) {
    DropAhead();
    lastWinError_ = 0;
    resultCode_ = 0;
    check_.Close();
    finishedFlag_ = true;
    // Until the data is read, the check value matches no run.
    checkCrc_ = ~dataCrc_;
    std::uint32_t err = 0;
    if (!check_.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareNone,
                     platform::kFlagSequentialScan, err)) {
        lastWinError_ = err;
        return Fail(E::SCERR_GENERAL());
    }
    const std::uint64_t size = targetSize_;
    if (wholeFile) {
        percentAccumulator_ = 0;
        bytesLeft_ = size;
    } else {
        if (size < kHeaderSize) return resultCode_;
        std::uint8_t head[kHeaderSize + mvtformat::kMaxExtension];
        std::size_t got = 0;
        if (!check_.Read(head, kHeaderSize, got, err)) {
            lastWinError_ = err;
            return Fail(E::SCERR_GENERAL());
        }
        if (got != kHeaderSize || !mvtformat::HasMagic(head, got)) return resultCode_;
        const std::size_t extLen = head[mvtformat::kOffExtensionLength];
        if (!check_.Read(head + kHeaderSize, extLen, got, err)) {
            lastWinError_ = err;
            return Fail(E::SCERR_GENERAL());
        }
        if (got != extLen) return resultCode_;
        percentAccumulator_ = kHeaderSize + extLen;
        bytesLeft_ = size > kHeaderSize + extLen ? size - (kHeaderSize + extLen) : 0;
    }
    checkCrc_ = kCrc32Start;
    percentStep_ = (size + 50) / 100;
    progressFlag_ = false;
    finishedFlag_ = false;
    return resultCode_;
}

int C_MVT_SC_ENGINE::CheckStep() {
    std::size_t n = 0;
    std::uint32_t err = 0;
    if (!check_.Read(dataBuffer_, runBlockSize_, n, err)) {
        lastWinError_ = err;
        Fail(E::SCERR_GENERAL());
        n = 0;
    }
    lastBlock_ = dataBuffer_;
    if (n > 0)
        checkCrc_ = Crc32Update(dataBuffer_, n, checkCrc_);
    else
        finishedFlag_ = true;
    bytesLeft_ = bytesLeft_ > n ? bytesLeft_ - n : 0;
    percentAccumulator_ += n;
    progressFlag_ = percentAccumulator_ > percentStep_;
    if (progressFlag_) percentAccumulator_ = 0;
    if (bytesLeft_ < 1) finishedFlag_ = true;
    return resultCode_;
}

int C_MVT_SC_ENGINE::HasNonAnsiFileName(const std::wstring& path) {
    return mvtformat::HasNonAnsiFileName(path) ? 1 : 0;
}

int C_MVT_SC_ENGINE::IsEncryptedFile(const std::wstring& path) {
    platform::File f;
    std::uint32_t err = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead,
                platform::kFlagNone, err))
        return 0;
    // The magic alone decides: a file cut inside its header is still an
    // encrypted file, damaged, and never "already decrypted".
    std::uint8_t head[kHeaderSize];
    std::size_t got = 0;
    return f.Read(head, kHeaderSize, got, err) && mvtformat::HasMagic(head, got) ? 1 : 0;
}
