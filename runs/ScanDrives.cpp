#include "runs/ScanDrives.h"

void cMvtScanDrives::SetDrive(std::int32_t drive, std::int64_t freeBytes) {
    drives_->SETFREEBYTES(drive, freeBytes);
    std::int32_t k = 0;
    if (files_ && objects_)
        for (std::int32_t j = files_->P_LBOUND(); j <= files_->P_UBOUND(); ++j)
            if (objects_->GETDRIVEINDEX(files_->GETOBJECTINDEX(j)) == drive) ++k;
    drives_->SETFILECOUNT(drive, k);
}
