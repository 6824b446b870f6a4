/*
 * Runs the scan on an apartment-threaded COM thread with Windows answers, releasing COM only when
 * its opening succeeded.
 */
#include "runs/ScanParams.h"

#include <objbase.h>
#include <windows.h>

#include "runs/ScanSystemWin.h"

void cMvtScanParams::ThreadBody() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const Win32ScanSystem sys(fileInfo_);
    Run(sys);
    if (SUCCEEDED(com)) CoUninitialize();
}
