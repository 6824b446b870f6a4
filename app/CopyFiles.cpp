/*
 * Copies a list of files held by cCopyFilesData, each into a fresh temporary name beside its
 * target; a copy is then optionally compared byte for byte with its source and only then renamed
 * to the target. Run walks the list from lower to upper bound, creating the target's folders,
 * copying, verifying, placing, and storing each item's error code and verify result back into the
 * caller's arrays. Progress goes into statusBytes_: with verification the copy and the check each
 * add half of the bytes. cancel_ is checked between blocks and after each item, and the three
 * global mutexes let only one thread at a time copy, verify or create folders.
 */
#include "app/CopyFiles.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/File.h"
#include "platform/Path.h"

using platform::winerr::kFileExists;

namespace {

// Two copy threads never interleave the same step (the steps share nothing
// but the disk, and one step at a time keeps a slow medium streaming).
std::mutex g_copyLock, g_verifyLock, g_folderLock;

constexpr std::uint32_t kHandleEof = 38;  // ERROR_HANDLE_EOF

// The temporary is removed whether or not that succeeds; the item's error comes from elsewhere.
void RemoveQuietly(const std::wstring& path) {
    std::uint32_t ignored = 0;
    platform::RemoveFile(path, ignored);
}

// A fresh name beside the target that no file holds yet.
bool CreateTemporary(const std::wstring& target, std::uint32_t share, platform::File& out, std::wstring& name,
                     std::uint32_t& err) {
    // One counter for all threads gives names like "report.doc.42.tmp"; CreateNew fails on an
    // existing name, which moves on to the next number, while any other error stops at once. After
    // 100 taken names err holds the last file-exists error.
    static std::atomic<unsigned> next{0};
    for (int tries = 0; tries < 100; ++tries) {
        name = target + L"." + std::to_wstring(next.fetch_add(1) % 1000000) + L".tmp";
        if (out.Open(name, platform::Access::Write, platform::Disposition::CreateNew, share,
                     platform::kFlagWriteThrough, err))
            return true;
        if (err != kFileExists) return false;
    }
    return false;
}

}  // namespace

//// cCopyFilesData ////

void cCopyFilesData::DIMAT(const std::wstring* PSOURCE, const std::wstring* PTARGET, const std::int64_t* PBYTES,
                           std::int32_t* PERROR, std::int32_t* PVERIFYFLAG, std::int32_t LB, std::int32_t UB) {
    // Only the pointers are kept: the caller's arrays must stay valid while Run uses them.
    source_ = PSOURCE;
    target_ = PTARGET;
    bytes_ = PBYTES;
    error_ = PERROR;
    verify_ = PVERIFYFLAG;
    lb_ = LB;
    ub_ = UB;
}

// Maps a bound-based index to a 0-based offset, e.g. lower bound 1 and index 3 give offset 2.
std::size_t cCopyFilesData::At(std::int32_t i) const { return static_cast<std::size_t>(i - lb_); }

//// cCopyFilesMain ////

cCopyFilesMain::cCopyFilesMain()
    : buffer1_(std::make_unique<std::uint8_t[]>(kBlockSize)), buffer2_(std::make_unique<std::uint8_t[]>(kBlockSize)) {}

void cCopyFilesMain::Run() {
    cancel_ = false;
    statusBytes_ = 0;
    remainder_ = 0;
    // With no data or an empty list Run only resets its progress.
    if (!data_ || data_->Empty()) return;
    for (std::int32_t i = data_->P_LBOUND(); i <= data_->P_UBOUND(); ++i) {
        statusIndex_ = i;
        const std::wstring& source = data_->GETSOURCE(i);
        const std::wstring& target = data_->GETTARGET(i);
        // Folders are created before the existence check; a failure shows up as the error of
        // creating the temporary.
        CreateTargetFolders(FolderOf(target));

        std::wstring temp;
        // A forced copy replaces the old target only once it is whole and
        // verified, so a failure keeps the old file.
        const platform::Outcome copied =
            !force_ && (platform::FileExists(target) || platform::DirectoryExists(target))
                ? platform::Outcome::Failed(0, platform::SystemError(kFileExists), target)
                : CopyOneFile(source, target, temp);
        if (!copied.Ok()) {
            // Nothing half-written survives: not after a cancel, a full disk
            // or a failed read.
            if (!temp.empty()) RemoveQuietly(temp);
            data_->SETERROR(i, static_cast<std::int32_t>(copied.System().code));
            // A cancel stops the list after recording this item's error; other failures move on to
            // the next item.
            if (cancel_) break;
            continue;
        }
        std::uint32_t err = 0;

        // A whole copy. With verification only a copy found equal to its
        // source gets the target's name: one that differs, or whose check
        // a cancel cut short or never let start, is removed again.
        bool keep = !verify_, counted = !verify_;
        if (verify_ && !cancel_) {
            if (hooks_.beforeVerify) hooks_.beforeVerify(temp);
            const platform::Outcome verified = VerifyCopy(source, temp);
            // A check that a cancel cut short says nothing of the copy.
            if (verified.Is() != platform::Ending::Cancelled) data_->SETV_OK(i, verified.Ok() ? 1 : 0);
            // A failed check keeps no copy but records error 0; the verify flag of 0 is what tells
            // it.
            keep = counted = verified.Ok();
        }
        if (keep) {
            copyfiles::CopyAttributesWritable(source, temp);
            // Forced copies replace the target; otherwise RenameKeeping is used, so a target that
            // appeared meanwhile is not overwritten.
            const bool placed = force_ ? platform::RenameReplacing(temp, target, err)
                                       : copyfiles::RenameKeeping(temp, target, err);
            if (!placed) {
                keep = counted = false;
                // A failed rename reporting no code is recorded as file-exists so the item does
                // not read as a success.
                if (err == 0) err = kFileExists;
            }
        }
        if (!keep) RemoveQuietly(temp);
        if (counted) ++statusCount_;
        // Error 0 is stored for a placed copy.
        data_->SETERROR(i, static_cast<std::int32_t>(err));
        if (cancel_) break;
    }
    // The odd bytes that halving dropped are added once at the end, so a finished verified run
    // sums to the full byte count.
    if (verify_) statusBytes_ += remainder_;
}

platform::Outcome cCopyFilesMain::CopyOneFile(const std::wstring& source, const std::wstring& target,
                                              std::wstring& temp) {
    using platform::Outcome, platform::SystemError;
    const std::lock_guard lock(g_copyLock);
    std::uint32_t err = 0;
    platform::File in;
    if (!in.Open(source, platform::Access::Read, platform::Disposition::OpenExisting, shareMode_,
                 platform::kFlagSequentialScan, err))
        return Outcome::Failed(0, SystemError(err), source);
    platform::FileTimes times;
    std::uint64_t size = 0;
    if (!in.GetTimes(times, err) || !in.Size(size, err)) return Outcome::Failed(0, SystemError(err), source);
    // Example with verification: a 5-byte file copied in one block adds 2, its check adds 2, and
    // this remainder adds the last 1.
    if (verify_) remainder_ += static_cast<std::int64_t>(size % 2);

    platform::File out;
    if (!CreateTemporary(target, shareMode_, out, temp, err)) return Outcome::Failed(0, SystemError(err), target);
    std::uint64_t copied = 0;
    while (copied < size) {
        // A cancel returns with the temporary still present; Run removes it.
        if (cancel_) return Outcome::Cancelled();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size - copied));
        std::size_t got = 0, written = 0;
        if (!in.Read(buffer1_.get(), want, got, err)) return Outcome::Failed(0, SystemError(err), source);
        // A source that ends before its size said would otherwise be read forever.
        if (got == 0) return Outcome::Failed(0, SystemError(kHandleEof), source);
        if (!out.Write(buffer1_.get(), got, written, err)) return Outcome::Failed(0, SystemError(err), temp);
        // A short write is treated as a full disk.
        if (written != got) return Outcome::Failed(0, SystemError(platform::winerr::kDiskFull), temp);
        copied += written;
        statusBytes_ += static_cast<std::int64_t>(verify_ ? written / 2 : written);
        if (hooks_.afterBlock) hooks_.afterBlock(copied);
    }
    // Times are set before the flush so the temporary carries the source's times before Run
    // renames it.
    if (!out.SetTimes(times, err) || !out.Flush(err)) return Outcome::Failed(0, SystemError(err), temp);
    return Outcome::Done();
}

platform::Outcome cCopyFilesMain::VerifyCopy(const std::wstring& source, const std::wstring& copy) {
    using platform::Outcome, platform::SystemError;
    const std::lock_guard lock(g_verifyLock);
    std::uint32_t err = 0;
    platform::File a, b;
    std::uint64_t sizeA = 0, sizeB = 0;
    const auto open = [&](platform::File& f, const std::wstring& path, std::uint64_t& size) {
        return f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, shareMode_,
                      platform::kFlagSequentialScan, err) &&
               f.Size(size, err);
    };
    if (!open(a, source, sizeA)) return Outcome::Failed(0, SystemError(err), source);
    if (!open(b, copy, sizeB)) return Outcome::Failed(0, SystemError(err), copy);
    // Different sizes fail with no system error: the copy differs, and no comparison is done.
    if (sizeA != sizeB) return Outcome::Failed(0, {}, copy);
    std::uint64_t compared = 0;
    while (compared < sizeA) {
        if (cancel_) return Outcome::Cancelled();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, sizeA - compared));
        std::size_t gotA = 0, gotB = 0;
        if (!a.Read(buffer1_.get(), want, gotA, err)) return Outcome::Failed(0, SystemError(err), source);
        if (!b.Read(buffer2_.get(), want, gotB, err)) return Outcome::Failed(0, SystemError(err), copy);
        // A block that reads empty, differs in length or differs in content fails the check; the
        // empty case also stops a loop on a source that shrank.
        if (gotA == 0 || gotA != gotB || std::memcmp(buffer1_.get(), buffer2_.get(), gotA) != 0)
            return Outcome::Failed(0, {}, copy);
        compared += gotA;
        // Verification counts the other half of each block's bytes.
        statusBytes_ += static_cast<std::int64_t>(gotA / 2);
    }
    return Outcome::Done();
}

void cCopyFilesMain::CreateTargetFolders(const std::wstring& folder) {
    const std::lock_guard lock(g_folderLock);
    const std::wstring f = StripTrailingBackslashes(folder);
    // An empty path or an existing folder needs nothing done.
    if (f.empty() || platform::DirectoryExists(f)) return;
    // A failure shows as the error of creating the file.
    std::uint32_t ignored = 0;
    platform::CreateDirectories(f, ignored);
}
