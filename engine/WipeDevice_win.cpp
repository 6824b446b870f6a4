/*
 * Gives the engine the Windows volumes: the protected drives come from the Windows folder and the
 * running program's path. OpenVolume takes the size from the root's space query, then opens the
 * raw device, locks it and dismounts it, in that order, before handing the handle to the caller's
 * File.
 */
#include "engine/WipeDevice.h"

#include <windows.h>
#include <winioctl.h>

#include "engine/WipeCore.h"
#include "platform/UniqueHandleWin.h"

namespace {

wchar_t DriveOfModule() {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return n ? wipe::PathDriveLetter(std::wstring(buf, n)) : 0;
}

wchar_t DriveOfWindows() {
    wchar_t buf[MAX_PATH + 1];
    const UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH);
    // When the buffer is too small the call returns the needed length, so a value above MAX_PATH
    // means no usable path and yields 0.
    return n && n <= MAX_PATH ? wipe::PathDriveLetter(std::wstring(buf, n)) : 0;
}

// A false return always carries a nonzero error, so a caller never sees 0 with a failure.
bool Fail(std::uint32_t& err) {
    err = GetLastError();
    if (err == 0) err = platform::winerr::kAccessDenied;
    return false;
}

class Volumes final : public WipeDeviceAccess {
  public:
    std::wstring ProtectedDrives() override {
        std::wstring drives;
        // A drive letter of 0 means its lookup failed and is left out.
        for (wchar_t d : {DriveOfWindows(), DriveOfModule()})
            if (d) drives += d;
        return drives;
    }

    bool OpenVolume(wchar_t drive, platform::File& out, std::uint64_t& size, std::uint32_t& err) override {
        const std::wstring root = std::wstring(1, drive) + L":\\";
        ULARGE_INTEGER avail, total, totalFree;
        if (!GetDiskFreeSpaceExW(root.c_str(), &avail, &total, &totalFree)) return Fail(err);
        size = total.QuadPart;
        // A mounted volume opens only with sharing; the lock below then makes
        // the handle the only one, and the dismount keeps the file system
        // from writing over the passes.
        const std::wstring device = L"\\\\.\\" + std::wstring(1, drive) + L":";
        platform::UniqueHandle h(CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_WRITE_THROUGH, nullptr));
        // From here on, every early return closes the device through h.
        if (!h) return Fail(err);
        DWORD ret = 0;
        if (!DeviceIoControl(h.get(), FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &ret, nullptr)) return Fail(err);
        if (!DeviceIoControl(h.get(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &ret, nullptr))
            return Fail(err);
        // release gives up ownership, so the handle stays open inside out.
        out.Attach(reinterpret_cast<std::intptr_t>(h.release()));
        return true;
    }
};

}  // namespace

WipeDeviceAccess& SystemWipeDevices() {
    static Volumes volumes;
    return volumes;
}
