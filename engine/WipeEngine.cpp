#include "engine/WipeEngine.h"

#include <cstring>

#include "engine/WipeCore.h"

using platform::File;
namespace winerr = platform::winerr;

C_WIPE_ENGINE::C_WIPE_ENGINE(WipeDeviceAccess& devices)
    : devices_(devices), pattern_(new std::uint8_t[wipe::kBufferSize]) {
    ResetWipe();
}

C_WIPE_ENGINE::~C_WIPE_ENGINE() { ReleaseTarget(); }

void C_WIPE_ENGINE::ReleaseTarget() {
    borrowed_.Detach();
    owned_.Close();
    target_ = nullptr;
}

int C_WIPE_ENGINE::Fail(std::uint32_t err) {
    lastWinError_ = err ? err : winerr::kInvalidHandle;
    error_ = wipe::kError;
    return error_;
}

std::intptr_t C_WIPE_ENGINE::GetWipeHandle() const { return target_ ? target_->NativeHandle() : -1; }

int C_WIPE_ENGINE::GetWipePercent() const { return wipe::Percent(writtenAllPasses_, passCount_, size_); }

void C_WIPE_ENGINE::ResetWipe() {
    ReleaseTarget();
    passCount_ = 1;
    error_ = 0;
    lastWinError_ = 0;
    size_ = leftInPass_ = writtenAllPasses_ = 0;
    bytesWritten_ = 0;
    percentAccumulator_ = percentStep_ = 0;
    progressFlag_ = 0;
    roundUpFlag_ = 1;
}

int C_WIPE_ENGINE::OpenWipeFile(const std::wstring& path, int passCount, std::int64_t unit) {
    ReleaseTarget();
    std::uint32_t err = 0;
    // Read access too, so that a pass can be checked through the same handle.
    // A link is refused: wiping it must not reach its target. A read-only
    // file stays untouched even where the system would let an administrator
    // write it. No write-through: the flush that ends every pass puts the
    // pass on the disk, and syncing each 128 KiB write made a pass six times
    // slower than the disk.
    if (platform::HasReadOnlyAttribute(path))
        lastWinError_ = winerr::kAccessDenied;
    else if (owned_.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone,
                         platform::kFlagNoFollow, err))
        target_ = &owned_;
    else
        lastWinError_ = err;
    return OpenCommon(true, passCount, unit);
}

int C_WIPE_ENGINE::OpenWipeHandle(File& file, int passCount, std::int64_t unit) {
    ReleaseTarget();
    if (file.IsOpen()) target_ = &file;
    else lastWinError_ = winerr::kInvalidHandle;
    return OpenCommon(true, passCount, unit);
}

int C_WIPE_ENGINE::OpenWipeHandle(std::intptr_t nativeHandle, int passCount, std::int64_t unit) {
    ReleaseTarget();
    borrowed_.Attach(nativeHandle);
    if (borrowed_.IsOpen()) target_ = &borrowed_;
    else lastWinError_ = winerr::kInvalidHandle;
    return OpenCommon(true, passCount, unit);
}

int C_WIPE_ENGINE::OpenWipeDevice(const std::wstring& driveName, int passCount) {
    ReleaseTarget();
    const wchar_t drive = wipe::DriveLetter(driveName);
    if (!drive) {
        lastWinError_ = winerr::kInvalidParameter;
    } else {
        // Refused here, whoever asks: wiping these would destroy the system,
        // the running program or the user's keys.
        std::wstring refused = devices_.ProtectedDrives();
        if (const wchar_t data = wipe::PathDriveLetter(dataFolder_)) refused += data;
        std::uint32_t err = 0;
        if (refused.find(drive) != std::wstring::npos)
            lastWinError_ = winerr::kAccessDenied;
        else if (devices_.OpenVolume(drive, owned_, size_, err) && owned_.IsOpen())
            target_ = &owned_;
        else
            lastWinError_ = err ? err : winerr::kAccessDenied;
    }
    if (!target_) size_ = 0;
    return OpenCommon(false, passCount, 0);
}

int C_WIPE_ENGINE::OpenCommon(bool isFile, int passCount, std::int64_t unit) {
    passCount_ = wipe::ClampPassCount(passCount);
    leftInPass_ = writtenAllPasses_ = percentAccumulator_ = percentStep_ = 0;
    progressFlag_ = 0;
    if (!target_) {
        if (!lastWinError_) lastWinError_ = winerr::kInvalidHandle;
        error_ = wipe::kError;
        return error_;
    }
    error_ = 0;
    lastWinError_ = 0;
    if (isFile) {
        std::uint32_t err = 0;
        if (!target_->Size(size_, err)) return Fail(err);
        if (roundUpFlag_) {
            const std::uint32_t u = wipe::ClampUnit(unit);
            const std::uint64_t extra = wipe::RoundUpExtra(size_, u);
            if (extra) {
                size_ += extra;
                bytesWritten_ -= static_cast<std::int64_t>(extra);
                if (!target_->Seek(size_, err) || !target_->SetEnd(err)) return Fail(err);
            }
        }
    }
    leftInPass_ = size_;
    percentStep_ = wipe::PercentStep(size_);
    return error_;
}

int C_WIPE_ENGINE::BeginWipePass(int pass) {
    if (error_) return error_;
    if (!target_) return Fail(winerr::kInvalidHandle);
    std::memset(pattern_.get(), wipe::FilePatternByte(passCount_, pass), wipe::kBufferSize);
    leftInPass_ = size_;
    std::uint32_t err = 0;
    if (!target_->Seek(0, err)) return Fail(err);
    return error_;
}

int C_WIPE_ENGINE::WipeStep() {
    if (error_) return error_;
    if (leftInPass_ == 0) return error_;
    if (!target_) return Fail(winerr::kInvalidHandle);
    const std::size_t n = leftInPass_ < wipe::kBufferSize ? static_cast<std::size_t>(leftInPass_) : wipe::kBufferSize;
    std::size_t w = 0;
    std::uint32_t err = 0;
    if (!target_->Write(pattern_.get(), n, w, err) || w != n) return Fail(err ? err : winerr::kDiskFull);
    leftInPass_ -= w;
    writtenAllPasses_ += w;
    bytesWritten_ += static_cast<std::int64_t>(w);
    progressFlag_ = wipe::StepProgress(percentAccumulator_, percentStep_, w);
    // The pass is done only once it is on the disk: the next pattern must not
    // meet this one in a cache.
    if (leftInPass_ == 0 && !target_->Flush(err)) return Fail(err);
    return error_;
}

int C_WIPE_ENGINE::CloseWipe() {
    ReleaseTarget();
    return error_;
}
