// SHA-256 of files and buffers as the programs use it: a list of files
// hashed on a worker with progress counters and a cancel between files,
// and a block of memory hashed in one call. Digests are 64 lower-case
// hexadecimal digits.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "engine/Sha256.h"
#include "engine/Sha256Paths.h"

// A view over the caller's three arrays: each entry is a path, a digest
// and an error number (0 = to do or done). Every change is made in the
// caller's arrays.
class C_FILE_SHA256_DATA {
  public:
    // Lays the view over entries lb to ub of the arrays (index i is
    // element i of each); false, and an empty view, when they are too short
    // or lb > ub.
    bool DIMAT(std::span<std::wstring> files, std::span<std::string> hashes, std::span<std::int32_t> errors,
               int lb, int ub);
    int P_LBOUND() const { return lb_; }
    int P_UBOUND() const { return ub_; }
    bool Empty() const { return ub_ < lb_; }

    const std::wstring& GETFILE(int i) const { return files_[At(i)]; }
    const std::string& GETHASH(int i) const { return hashes_[At(i)]; }
    void SETHASH(int i, const std::string& hash) { hashes_[At(i)] = hash; }
    std::int32_t GETERROR(int i) const { return errors_[At(i)]; }
    void SETERROR(int i, std::int32_t err) { errors_[At(i)] = err; }

  private:
    std::size_t At(int i) const { return static_cast<std::size_t>(i); }
    std::span<std::wstring> files_;
    std::span<std::string> hashes_;
    std::span<std::int32_t> errors_;
    int lb_ = 0, ub_ = -1;
};

// Hashes the entries of a C_FILE_SHA256_DATA on a worker (Run is the thread
// method). The status members may be read and P_CANCEL set from another
// thread while it runs.
class C_FILE_SHA256_MAIN {
  public:
    static constexpr std::size_t kChunkSize = 32768;

    C_FILE_SHA256_MAIN();
    C_FILE_SHA256_MAIN(const C_FILE_SHA256_MAIN&) = delete;
    C_FILE_SHA256_MAIN& operator=(const C_FILE_SHA256_MAIN&) = delete;

    void P_DATA(C_FILE_SHA256_DATA* data) { data_ = data; }
    std::int64_t P_STATUS_TOTAL() const { return total_.load(); }
    void P_STATUS_TOTAL(std::int64_t total);
    std::int64_t P_STATUS_BYTES() const { return bytes_.load(); }
    std::int32_t P_STATUS_PERCENT() const { return percent_.load(); }
    std::int32_t P_STATUS_INDEX() const { return index_.load(); }
    std::int32_t P_STATUS_COUNT() const { return count_.load(); }
    std::int32_t P_CANCEL() const { return cancel_.load() ? 1 : 0; }
    void P_CANCEL(std::int32_t cancel) { cancel_.store(cancel != 0); }
    // The compression the processor gets: its SHA extensions, else the
    // portable one.
    sha256::paths::Path Variant() const { return variant_; }

    void Run();

    // One file: 0 with its digest, or the Windows error code (digest "").
    std::uint32_t HashFile(const std::wstring& path, std::string& hex);

  private:
    void Count(std::uint64_t n);

    C_FILE_SHA256_DATA* data_ = nullptr;
    std::atomic<std::int64_t> total_{0}, bytes_{0};
    std::int64_t step_ = 0, sinceUpdate_ = 0;
    std::atomic<std::int32_t> percent_{0}, index_{-1}, count_{0};
    std::atomic<bool> cancel_{false};
    sha256::paths::Path variant_;
    sha256::Hasher hasher_;
    alignas(16) std::array<std::uint8_t, kChunkSize> buffer_{};
};

// One block of memory.
class C_BUFFER_SHA256 {
  public:
    static std::string DigestToHex(const std::uint8_t* digest32) { return sha256::ToHex(digest32); }
    void ResetHash() { hasher_.Reset(); }
    void HashBuffer(const void* data, std::size_t length, std::uint8_t digest[32]);

  private:
    sha256::Hasher hasher_;
};
