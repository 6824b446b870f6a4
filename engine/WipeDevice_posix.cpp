#include "engine/WipeDevice.h"

namespace {

// The native build wipes files only; raw volumes stay out of its reach.
class NoDevices final : public WipeDeviceAccess {
  public:
    std::wstring ProtectedDrives() override { return {}; }
    bool OpenVolume(wchar_t, platform::File&, std::uint64_t&, std::uint32_t& err) override {
        err = platform::winerr::kAccessDenied;
        return false;
    }
};

}  // namespace

WipeDeviceAccess& SystemWipeDevices() {
    static NoDevices devices;
    return devices;
}
