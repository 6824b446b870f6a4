// Raw access to a whole volume for the drive wipe, behind a small interface
// so that tests can stand a file in for the device.
#pragma once
#include <cstdint>
#include <string>

#include "platform/File.h"

class WipeDeviceAccess {
  public:
    virtual ~WipeDeviceAccess() = default;

    // Upper-case letters of the drives that hold the system and the running
    // program: never to be wiped whole.
    virtual std::wstring ProtectedDrives() = 0;

    // Opens the volume of drive (upper-case letter) for writing, alone, with
    // write-through; size receives the volume's total size in bytes.
    virtual bool OpenVolume(wchar_t drive, platform::File& out, std::uint64_t& size, std::uint32_t& err) = 0;
};

// The system's own volumes. Natively there are none: every open is refused.
WipeDeviceAccess& SystemWipeDevices();
