#include "engine/WipeFreeSpace.h"

#include <cstring>

#include "engine/WipeCore.h"

using platform::File;
namespace winerr = platform::winerr;

namespace {

bool IsDiskFull(std::uint32_t err) { return err == winerr::kDiskFull || err == winerr::kHandleDiskFull; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

C_WIPE_FREESPACE::C_WIPE_FREESPACE() : pattern_(new std::uint8_t[wipe::kBufferSize]) {}

int C_WIPE_FREESPACE::Fail(std::uint32_t err) {
    lastWinError_ = err ? err : winerr::kInvalidHandle;
    error_ = wipe::kError;
    return error_;
}

int C_WIPE_FREESPACE::GetFreeSpacePercent() const {
    return wipe::Percent(writtenAllPasses_, passCount_, reservedBytes_);
}

int C_WIPE_FREESPACE::StartFreeSpace(const std::wstring& path, int passCount) {
    tempFiles_.clear();  // closing deletes any fill file of an earlier run
    halvingCount_ = 0;
    current_ = 0;
    error_ = 0;
    lastWinError_ = 0;
    leftInFile_ = leftInPass_ = writtenAllPasses_ = reservedBytes_ = 0;
    percentAccumulator_ = percentStep_ = 0;
    progressFlag_ = 0;
    clusterSize_ = 0;
    firstFree_ = 0;
    pass_ = 0;
    // More than seven would run past the pattern table, none would divide
    // the progress by zero.
    passCount_ = wipe::ClampPassCount(passCount);
    if (path.empty() || path.size() > 260) {
        path_.clear();
        return Fail(winerr::kInvalidParameter);
    }
    path_ = path;
    return ReadClusterSize();
}

int C_WIPE_FREESPACE::ReadClusterSize() {
    const std::wstring root = wipe::FreeSpaceRoot(path_);
    std::uint64_t freeBytes = 0, total = 0;
    std::uint32_t err = 0;
    if (!platform::VolumeSpace(root, freeBytes, total, err) || !platform::VolumeClusterSize(root, clusterSize_, err))
        return Fail(err);
    return 0;
}

std::wstring C_WIPE_FREESPACE::MakeTempFileName(const std::wstring& folder) {
    std::wstring name;
    std::uint32_t err = 0;
    if (!platform::MakeUniqueFile(folder, L"dmy", name, err)) {
        lastWinError_ = err;
        return {};
    }
    return name;
}

void C_WIPE_FREESPACE::AddTempFile(File&& file, std::uint64_t size) {
    tempFiles_.push_back(TempFile{std::move(file), size});
}

int C_WIPE_FREESPACE::ReserveDone() {
    percentStep_ = wipe::PercentStep(reservedBytes_);
    leftInPass_ = reservedBytes_;
    return 0;
}

int C_WIPE_FREESPACE::ReserveStep() {
    if (error_) return error_;
    std::uint64_t freeBytes = 0, total = 0;
    std::uint32_t err = 0;
    if (!platform::VolumeSpace(path_, freeBytes, total, err)) return Fail(err);
    // A file system that allocates lazily (sparse files) does not show the
    // files reserved so far in its free space: never count more than was
    // free at the start less what is reserved. This also ends the reserve
    // on any volume; the passes' own writes find the real end.
    if (tempFiles_.empty() && reservedBytes_ == 0) firstFree_ = freeBytes;
    const std::uint64_t unreserved = firstFree_ > reservedBytes_ ? firstFree_ - reservedBytes_ : 0;
    if (freeBytes > unreserved) freeBytes = unreserved;
    std::uint64_t size = wipe::NextFillSize(freeBytes, halvingCount_, clusterSize_);
    if (size == 0) return ReserveDone();

    // A drive root keeps its separator: "X:" alone is the current folder there.
    std::wstring folder = path_;
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    const std::wstring name = MakeTempFileName(folder);
    if (name.empty()) return Fail(lastWinError_);
    platform::RemoveFile(name, err);
    // Like the file wipe, the flush at the end of every pass takes the place
    // of write-through.
    File file;
    if (!file.Open(name, platform::Access::Write, platform::Disposition::CreateNew, platform::kShareNone,
                   platform::kFlagDeleteOnClose | platform::kFlagHidden, err))
        return Fail(err);
    // Quotas and file-system metadata can leave less room than the volume
    // reports: a file that does not fit is halved until it does.
    for (;;) {
        const bool ok = file.Seek(size, err) && file.SetEnd(err) && (file.Allocate(size, err) || !IsDiskFull(err));
        if (ok) break;
        if (!IsDiskFull(err)) return Fail(err);
        size /= 2;
        if (clusterSize_) size -= size % clusterSize_;
        if (size == 0) {
            file.Seek(0, err);
            file.SetEnd(err);
            return ReserveDone();  // the file goes with its handle
        }
    }
    AddTempFile(std::move(file), size);
    reservedBytes_ += size;
    return 1;
}

int C_WIPE_FREESPACE::BeginFreeSpacePass(int pass) {
    if (error_) return error_;
    std::memset(pattern_.get(), wipe::FreeSpacePatternByte(passCount_, pass), wipe::kBufferSize);
    pass_ = wipe::ClampPassCount(pass);
    leftInPass_ = reservedBytes_;
    current_ = 0;
    leftInFile_ = 0;
    if (tempFiles_.empty()) return error_;
    leftInFile_ = tempFiles_[0].size;
    std::uint32_t err = 0;
    if (!tempFiles_[0].file.Seek(0, err)) return Fail(err);
    return error_;
}

int C_WIPE_FREESPACE::FreeSpaceWriteStep() {
    if (error_) return error_;
    std::uint32_t err = 0;
    if (leftInFile_ > 0) {
        const std::size_t n =
            leftInFile_ < wipe::kBufferSize ? static_cast<std::size_t>(leftInFile_) : wipe::kBufferSize;
        std::size_t w = 0;
        const bool ok = tempFiles_[current_].file.Write(pattern_.get(), n, w, err) && w == n;
        leftInFile_ -= w;
        leftInPass_ -= w;
        writtenAllPasses_ += w;
        progressFlag_ = wipe::StepProgress(percentAccumulator_, percentStep_, w);
        if (!ok) {
            if (!IsDiskFull(err)) return Fail(err);
            if (ShrinkCurrentFile()) return error_;
        }
        if (leftInPass_ == 0) return FlushAll();
        return error_;
    }
    if (current_ + 1 < tempFiles_.size()) {
        ++current_;
        leftInFile_ = tempFiles_[current_].size;
        if (!tempFiles_[current_].file.Seek(0, err)) return Fail(err);
    }
    return error_;
}

// The disk filled before the reserved end: the current file ends where the
// writing stopped, the files after it go, and the pass is complete.
int C_WIPE_FREESPACE::ShrinkCurrentFile() {
    TempFile& cur = tempFiles_[current_];
    const std::uint64_t keep = cur.size - leftInFile_;
    std::uint32_t err = 0;
    std::uint64_t end = 0;
    // Only ever cut: setting the same end again can itself fail on a full disk.
    if (!cur.file.Size(end, err)) return Fail(err);
    if (keep < end && (!cur.file.Seek(keep, err) || !cur.file.SetEnd(err))) return Fail(err);
    reservedBytes_ -= cur.size - keep;
    cur.size = keep;
    while (tempFiles_.size() > current_ + 1) {
        reservedBytes_ -= tempFiles_.back().size;
        tempFiles_.pop_back();
    }
    leftInFile_ = leftInPass_ = 0;
    writtenAllPasses_ = static_cast<std::uint64_t>(pass_) * reservedBytes_;
    percentStep_ = wipe::PercentStep(reservedBytes_);
    return 0;
}

// A pass is complete only once it is on the disk.
int C_WIPE_FREESPACE::FlushAll() {
    std::uint32_t err = 0;
    for (auto& t : tempFiles_)
        if (t.file.IsOpen() && !t.file.Flush(err)) return Fail(err);
    return error_;
}

int C_WIPE_FREESPACE::ReleaseStep(int truncate) {
    if (tempFiles_.empty()) return 0;
    TempFile& first = tempFiles_.front();
    if (truncate) {
        std::uint32_t err = 0;
        first.file.Seek(0, err);
        first.file.SetEnd(err);
    }
    tempFiles_.erase(tempFiles_.begin());  // closing deletes it
    if (current_ > 0) --current_;
    return 1;
}
