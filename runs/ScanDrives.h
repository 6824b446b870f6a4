// The drive scan: the free bytes of every drive of the selection and the
// number of file-list entries on it, for the work loops' space checks.
#pragma once
#include <cstdint>

class cMvtScanObjectsData;
class cMvtScanObjectData;
class cMvtScanDriveData;
class ScanSystem;

class cMvtScanDrives {
  public:
    void P_OFILEDATA(const cMvtScanObjectsData* d) { files_ = d; }
    void P_OOBJECTDATA(const cMvtScanObjectData* d) { objects_ = d; }
    void P_ODRIVEDATA(cMvtScanDriveData* d) { drives_ = d; }
    void P_DLG(void* dialog) { dlg_ = dialog; }
    std::int32_t P_RESULT() const { return result_; }

    // The thread body (Windows): opens COM for its thread and runs the scan.
    void ThreadBody();
    // freeBytes answers for one root with "\", 0 when it cannot be read.
    template <class FreeBytesFn>
    void Run(FreeBytesFn freeBytes);

  private:
    void SetDrive(std::int32_t drive, std::int64_t freeBytes);

    const cMvtScanObjectsData* files_ = nullptr;
    const cMvtScanObjectData* objects_ = nullptr;
    cMvtScanDriveData* drives_ = nullptr;
    void* dlg_ = nullptr;
    std::int32_t result_ = 0;
};

#include "runs/ScanRecords.h"

template <class FreeBytesFn>
void cMvtScanDrives::Run(FreeBytesFn freeBytes) {
    result_ = 1;
    if (!drives_) return;
    for (std::int32_t i = drives_->P_LBOUND(); i <= drives_->P_UBOUND(); ++i)
        SetDrive(i, freeBytes(drives_->GETROOTPATH(i)));
}
