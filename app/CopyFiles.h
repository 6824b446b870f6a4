// The copy thread of the saved program files: copies a list of files, each
// to a target of its own, in 64 KiB blocks with write-through, optionally
// verifies every copy against its source, keeps the source's times and
// attributes (never its read-only mark) and reports progress through
// status values that the GUI thread polls. Portable; the caller runs Run()
// as the worker's body.
//
// A copy appears whole or not at all: it is written under a temporary name
// beside the target, flushed, verified, and only then renamed to the target
// name. An existing target is kept (ERROR_FILE_EXISTS), or with P_FORCE
// replaced by the finished copy, never removed before it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Outcome.h"

// A view of the caller's five parallel arrays over the bounds given to
// DIMAT. It owns and copies nothing: the caller keeps the arrays alive and
// unchanged in size until the copy thread has ended.
class cCopyFilesData {
  public:
    void DIMAT(const std::wstring* PSOURCE, const std::wstring* PTARGET, const std::int64_t* PBYTES,
               std::int32_t* PERROR, std::int32_t* PVERIFYFLAG, std::int32_t LB, std::int32_t UB);
    std::int32_t P_LBOUND() const { return lb_; }
    std::int32_t P_UBOUND() const { return ub_; }

    const std::wstring& GETSOURCE(std::int32_t I) const { return source_[At(I)]; }
    const std::wstring& GETTARGET(std::int32_t I) const { return target_[At(I)]; }
    std::int64_t GETBYTES(std::int32_t I) const { return bytes_[At(I)]; }
    std::int32_t GETERROR(std::int32_t I) const { return error_[At(I)]; }
    void SETERROR(std::int32_t I, std::int32_t VALUE) { error_[At(I)] = VALUE; }
    std::int32_t GETV_OK(std::int32_t I) const { return verify_[At(I)]; }
    void SETV_OK(std::int32_t I, std::int32_t VALUE) { verify_[At(I)] = VALUE; }

    bool Empty() const { return source_ == nullptr || ub_ < lb_; }

  private:
    std::size_t At(std::int32_t i) const;

    const std::wstring* source_ = nullptr;
    const std::wstring* target_ = nullptr;
    const std::int64_t* bytes_ = nullptr;
    std::int32_t* error_ = nullptr;
    std::int32_t* verify_ = nullptr;
    std::int32_t lb_ = 0, ub_ = -1;
};

class cCopyFilesMain {
  public:
    static constexpr std::size_t kBlockSize = 65536;

    cCopyFilesMain();
    cCopyFilesMain(const cCopyFilesMain&) = delete;
    cCopyFilesMain& operator=(const cCopyFilesMain&) = delete;

    void P_DATA(cCopyFilesData* data) { data_ = data; }
    std::int64_t P_STATUS_BYTES() const { return statusBytes_.load(); }
    std::int32_t P_STATUS_COUNT() const { return statusCount_.load(); }
    std::int32_t P_STATUS_INDEX() const { return statusIndex_.load(); }
    std::uint32_t P_SHAREMODE() const { return shareMode_; }
    void P_SHAREMODE(std::uint32_t share) { shareMode_ = share; }
    std::int32_t P_CANCEL() const { return cancel_.load() ? 1 : 0; }
    void P_CANCEL(std::int32_t v) { cancel_.store(v != 0); }
    std::int32_t P_VERIFY() const { return verify_ ? 1 : 0; }
    void P_VERIFY(std::int32_t v) { verify_ = v != 0; }
    std::int32_t P_FORCE() const { return force_ ? 1 : 0; }
    void P_FORCE(std::int32_t v) { force_ = v != 0; }

    // The thread body: every entry from the lower to the upper bound.
    void Run();

    // Where tests step in: after every block written (cancel half-way), and
    // with the finished temporary copy before it is verified (change it).
    struct TestHooks {
        std::function<void(std::uint64_t copied)> afterBlock;
        std::function<void(const std::wstring& copy)> beforeVerify;
    };
    void SetTestHooks(TestHooks hooks) { hooks_ = std::move(hooks); }

  private:
    // Copies source into a new temporary beside target (its name in temp):
    // Done once the copy is whole, Cancelled half-way, Failed with the
    // Windows error of the failing step. The caller removes the temporary.
    platform::Outcome CopyOneFile(const std::wstring& source, const std::wstring& target, std::wstring& temp);
    // Done when the copy equals its source, Cancelled half-way, Failed when
    // it differs or either cannot be read (with that error and its path).
    platform::Outcome VerifyCopy(const std::wstring& source, const std::wstring& copy);
    static void CreateTargetFolders(const std::wstring& folder);

    cCopyFilesData* data_ = nullptr;
    std::uint32_t shareMode_ = 0;
    std::atomic<bool> cancel_{false};
    bool verify_ = true;
    bool force_ = false;
    std::atomic<std::int64_t> statusBytes_{0};
    std::atomic<std::int32_t> statusCount_{0};
    std::atomic<std::int32_t> statusIndex_{0};
    std::int64_t remainder_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer1_, buffer2_;
    TestHooks hooks_;
};

//// System steps that the seam does not offer ////

namespace copyfiles {
// Renames without replacing: an existing `to` fails with ERROR_FILE_EXISTS
// and stays as it was.
bool RenameKeeping(const std::wstring& from, const std::wstring& to, std::uint32_t& err);
// Gives `to` the attributes of `from` without the read-only mark.
void CopyAttributesWritable(const std::wstring& from, const std::wstring& to);
}  // namespace copyfiles
