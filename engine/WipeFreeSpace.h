// Overwrites the free space of a drive: fills it with hidden fill files that
// the system deletes when they are closed, overwrites them pass by pass and
// closes them. The caller drives it step by step:
//   StartFreeSpace ; ReserveStep until it returns 0 ; for each pass:
//   BeginFreeSpacePass, FreeSpaceWriteStep until IsFreeSpacePassDone ;
//   ReleaseStep until it returns 0
// The fill files go away on every path: release, a new start, destruction,
// or the end of the process.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

class C_WIPE_FREESPACE {
  public:
    C_WIPE_FREESPACE();
    C_WIPE_FREESPACE(const C_WIPE_FREESPACE&) = delete;
    C_WIPE_FREESPACE& operator=(const C_WIPE_FREESPACE&) = delete;

    int GetFreeSpaceProgressFlag() const { return progressFlag_; }
    int GetFreeSpacePercent() const;
    int IsFreeSpacePassDone() const { return leftInPass_ < 1 ? 1 : 0; }
    std::uint64_t GetReservedBytes() const { return reservedBytes_; }
    int FreeSpaceWriteStep();
    int BeginFreeSpacePass(int pass);
    int ReserveStep();
    int StartFreeSpace(const std::wstring& path, int passCount);
    int ReleaseStep(int truncate);

    // The system's error number of the last failure, 0 when none.
    std::uint32_t GetLastWinError() const { return lastWinError_; }

  private:
    friend struct WipeTestAccess;

    struct TempFile {
        platform::File file;
        std::uint64_t size = 0;
    };

    std::wstring MakeTempFileName(const std::wstring& folder);
    int ReadClusterSize();
    void AddTempFile(platform::File&& file, std::uint64_t size);
    int ReserveDone();
    int ShrinkCurrentFile();
    int FlushAll();
    int Fail(std::uint32_t err);

    std::unique_ptr<std::uint8_t[]> pattern_;
    std::wstring path_;
    int passCount_ = 1;
    int pass_ = 0;
    std::uint32_t clusterSize_ = 0;
    int error_ = 0;
    std::uint32_t lastWinError_ = 0;
    std::vector<TempFile> tempFiles_;  // TempFileHandles, in the order of creation
    std::size_t current_ = 0;
    std::uint64_t leftInFile_ = 0;
    std::uint64_t leftInPass_ = 0;
    std::uint64_t writtenAllPasses_ = 0;
    std::uint64_t reservedBytes_ = 0;
    std::uint64_t firstFree_ = 0;  // free bytes before the first fill file
    int halvingCount_ = 0;
    std::uint64_t percentStep_ = 0;
    std::uint64_t percentAccumulator_ = 0;
    int progressFlag_ = 0;
};
