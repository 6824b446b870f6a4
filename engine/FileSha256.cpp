#include "engine/FileSha256.h"

#include <thread>

#include "platform/File.h"
#include "platform/Memory.h"

namespace {

// One file is hashed at a time in the whole process, also across several
// hashing objects: their reads would otherwise compete for the same disk.
std::atomic_flag gFileHashLock = ATOMIC_FLAG_INIT;

constexpr std::uint32_t kHandleEof = 38;  // ERROR_HANDLE_EOF

// Released on every way out of a file's hashing, so that a failed hash
// never leaves the next one waiting for ever.
class FileHashLock {
  public:
    FileHashLock() {
        while (gFileHashLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~FileHashLock() { gFileHashLock.clear(std::memory_order_release); }
    FileHashLock(const FileHashLock&) = delete;
    FileHashLock& operator=(const FileHashLock&) = delete;
};

}  // namespace

bool C_FILE_SHA256_DATA::DIMAT(std::span<std::wstring> files, std::span<std::string> hashes,
                               std::span<std::int32_t> errors, int lb, int ub) {
    files_ = {}, hashes_ = {}, errors_ = {};
    lb_ = 0, ub_ = -1;
    if (lb < 0 || ub < lb) return false;
    const auto need = static_cast<std::size_t>(ub) + 1;
    if (files.size() < need || hashes.size() < need || errors.size() < need) return false;
    files_ = files, hashes_ = hashes, errors_ = errors;
    lb_ = lb, ub_ = ub;
    return true;
}

C_FILE_SHA256_MAIN::C_FILE_SHA256_MAIN() : variant_(sha256::paths::Chosen()) {}

void C_FILE_SHA256_MAIN::P_STATUS_TOTAL(std::int64_t total) {
    if (total > 0) {
        total_ = total;
        step_ = (total + 50) / 100;
    } else {
        total_ = 0;
        step_ = 0;
    }
}

void C_FILE_SHA256_MAIN::Run() {
    if (data_) {
        for (int i = data_->P_LBOUND(); i <= data_->P_UBOUND(); ++i) {
            if (data_->GETERROR(i) != 0) continue;
            ++count_;
            index_ = i;
            std::string hex;
            const std::uint32_t err = HashFile(data_->GETFILE(i), hex);
            data_->SETHASH(i, hex);
            data_->SETERROR(i, static_cast<std::int32_t>(err));
            if (cancel_.load()) break;
        }
    }
    hasher_.Reset();
    if (!cancel_.load() && bytes_.load() == total_.load()) percent_ = 100;
}

void C_FILE_SHA256_MAIN::Count(std::uint64_t n) {
    bytes_ += static_cast<std::int64_t>(n);
    sinceUpdate_ += static_cast<std::int64_t>(n);
    if (sinceUpdate_ >= step_) {
        const std::int64_t total = total_.load();
        percent_ = total < 1 ? 100 : static_cast<std::int32_t>((bytes_.load() * 200 + total) / (2 * total));
        sinceUpdate_ = 0;
    }
}

std::uint32_t C_FILE_SHA256_MAIN::HashFile(const std::wstring& path, std::string& hex) {
    hex.clear();
    FileHashLock lock;
    hasher_.Reset();
    // The file may be key material (a PAD): the chunk last read and the
    // hasher's tail are wiped on every way out, a failed read too.
    class Scrub {
      public:
        explicit Scrub(C_FILE_SHA256_MAIN& m) : m_(m) {}
        ~Scrub() {
            platform::SecureWipe(m_.buffer_.data(), used);
            m_.hasher_.Reset();
        }
        Scrub(const Scrub&) = delete;
        Scrub& operator=(const Scrub&) = delete;
        std::size_t used = 0;

      private:
        C_FILE_SHA256_MAIN& m_;
    } scrub(*this);
    platform::File f;  // closed on every way out
    std::uint32_t err = 0;
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead,
                platform::kFlagSequentialScan, err))
        return err ? err : platform::winerr::kFileNotFound;
    std::uint64_t size = 0;
    if (!f.Size(size, err)) return err;
    // The size was taken at the start: a file that grows meanwhile is hashed
    // as it was then, one that shrinks fails as a short read.
    std::uint64_t left = size;
    while (left > 0) {
        const std::size_t want = left < kChunkSize ? static_cast<std::size_t>(left) : kChunkSize;
        if (want > scrub.used) scrub.used = want;
        std::size_t got = 0;
        if (!f.Read(buffer_.data(), want, got, err)) return err;
        if (got == 0) return kHandleEof;  // shorter than it was at the start
        hasher_.Update(buffer_.data(), got);
        left -= got;
        Count(got);
    }
    hex = sha256::ToHex(hasher_.Finish());
    return 0;
}

void C_BUFFER_SHA256::HashBuffer(const void* data, std::size_t length, std::uint8_t digest[32]) {
    hasher_.Update(data, length);
    const sha256::Digest d = hasher_.Finish();
    for (std::size_t i = 0; i < 32; ++i) digest[i] = d[i];
}
