// Overwrites a file, a whole drive or a file the caller holds open, in 1 to
// 7 passes of fixed patterns. The caller drives it step by step:
//   [ResetWipe] Open... ; for each pass: BeginWipePass, WipeStep until
//   IsWipePassDone ; CloseWipe
// One instance per program, used by one worker at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/WipeDevice.h"
#include "platform/File.h"

class C_WIPE_ENGINE {
  public:
    explicit C_WIPE_ENGINE(WipeDeviceAccess& devices = SystemWipeDevices());
    ~C_WIPE_ENGINE();
    C_WIPE_ENGINE(const C_WIPE_ENGINE&) = delete;
    C_WIPE_ENGINE& operator=(const C_WIPE_ENGINE&) = delete;

    int GetWipeProgressFlag() const { return progressFlag_; }
    int GetWipePercent() const;
    int IsWipePassDone() const { return leftInPass_ < 1 ? 1 : 0; }
    std::uint64_t GetWipeSize() const { return size_; }
    std::int64_t GetWipeBytesWritten() const { return bytesWritten_; }
    std::intptr_t GetWipeHandle() const;
    int GetExtendToUnit() const { return roundUpFlag_; }
    void SetExtendToUnit(int flag) { roundUpFlag_ = flag ? 1 : 0; }

    void ResetWipe();
    int WipeStep();
    int BeginWipePass(int pass);
    int OpenWipeDevice(const std::wstring& driveName, int passCount);
    int OpenWipeFile(const std::wstring& path, int passCount, std::int64_t unit);
    // The caller keeps the handle: CloseWipe lets go of it without closing.
    int OpenWipeHandle(platform::File& file, int passCount, std::int64_t unit);
    int OpenWipeHandle(std::intptr_t nativeHandle, int passCount, std::int64_t unit);
    int CloseWipe();

    // The folder of the program's data: its drive is never wiped whole.
    void SetDataFolder(const std::wstring& folder) { dataFolder_ = folder; }
    // The system's error number of the last failure, 0 when none.
    std::uint32_t GetLastWinError() const { return lastWinError_; }

  private:
    friend struct WipeTestAccess;

    int OpenCommon(bool isFile, int passCount, std::int64_t unit);
    int Fail(std::uint32_t err);
    void ReleaseTarget();

    WipeDeviceAccess& devices_;
    std::unique_ptr<std::uint8_t[]> pattern_;
    platform::File owned_;              // a file or volume the engine opened
    platform::File borrowed_;           // a caller's native handle, never closed here
    platform::File* target_ = nullptr;  // the one being written
    std::wstring dataFolder_;
    int passCount_ = 1;
    int roundUpFlag_ = 1;
    int error_ = 0;
    std::uint32_t lastWinError_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t leftInPass_ = 0;
    std::uint64_t writtenAllPasses_ = 0;
    std::int64_t bytesWritten_ = 0;
    std::uint64_t percentStep_ = 0;
    std::uint64_t percentAccumulator_ = 0;
    int progressFlag_ = 0;
};
