// The USB route's drive list and write test. Both run on workers so that
// an absent or slow medium never stalls the wizard.
#include <windows.h>
#include <dbt.h>
#include <winioctl.h>

#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "settings/DialogHelpers.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"

namespace {

std::wstring PresentDriveLetters() {
    const DWORD mask = GetLogicalDrives();
    std::wstring letters;
    for (wchar_t c = L'C'; c <= L'Z'; ++c) {
        if (mask & (1u << (c - L'A'))) letters.push_back(c);
    }
    return letters;
}

// The bus the drive hangs on; none when the drive cannot be asked.
std::optional<int> StorageBusType(wchar_t letter) {
    const std::wstring device = std::wstring(L"\\\\.\\") + letter + L':';
    const platform::UniqueHandle h(
        CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) return std::nullopt;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(8) std::uint8_t out[100] = {};
    DWORD got = 0;
    if (!DeviceIoControl(h.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), out, sizeof(out), &got,
                         nullptr) ||
        got < offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(STORAGE_BUS_TYPE))
        return std::nullopt;
    return reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(out)->BusType;
}

std::wstring VolumeLabel(wchar_t letter) {
    const std::wstring root = std::wstring(1, letter) + L":\\";
    wchar_t label[MAX_PATH + 1] = {};
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) label[0] = 0;
    SetErrorMode(old);
    return label;
}

}  // namespace

std::wstring ListUsbDrives() {
    std::wstring fit;
    for (wchar_t c : PresentDriveLetters()) {
        const std::wstring root = std::wstring(1, c) + L":\\";
        const UINT type = GetDriveTypeW(root.c_str());
        if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
            fit.push_back(c);
        } else if (type == DRIVE_FIXED) {
            const std::optional<int> bus = StorageBusType(c);
            if (bus == BusTypeUsb || bus == BusType1394) fit.push_back(c);
        }
    }
    return fit;
}

std::wstring FillDriveCombo(SetupState& s, BusyGuard& guard, HWND dialog, int id) {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    const std::wstring choose = s.T(sutxt::kPleaseChoose);
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choose.c_str()));
    std::wstring list;
    std::vector<std::wstring> labels;
    const platform::Outcome listed = guard.Run([&] {
        list = s.listDrives ? s.listDrives() : ListUsbDrives();
        for (wchar_t c : list) labels.push_back(VolumeLabel(c));
    });
    // A listing that failed offers no drive rather than a part of them.
    if (!listed.Ok()) list.clear();
    for (std::size_t i = 0; i < list.size() && i < labels.size(); ++i) {
        const std::wstring entry = setup::DriveEntryText(list[i], labels[i]);
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, 0, 0);
    return list;
}

wchar_t DriveLetterOfBroadcast(LPARAM lp) {
    if (lp == 0) return 0;
    DEV_BROADCAST_HDR header;
    MoveMemoryBlock(&header, reinterpret_cast<const void*>(lp), sizeof(header));
    if (header.dbch_devicetype != DBT_DEVTYP_VOLUME) return 0;
    DEV_BROADCAST_VOLUME volume;
    MoveMemoryBlock(&volume, reinterpret_cast<const void*>(lp), sizeof(volume));
    return setup::DriveLetterOfUnitMask(volume.dbcv_unitmask);
}

bool IsPathWritable(BusyGuard& guard, const std::wstring& path) {
    std::wstring file = StripTrailingBackslashes(path);
    if (file.empty()) return false;
    if (file.size() == 1) file += L':';
    file += L"\\~test.tmp";
    bool writable = false;
    const platform::Outcome tried = guard.Run([&] {
        // No "insert a disk" prompt for an empty card reader.
        const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
        const std::wstring name = setup::NumberedFreeName(
            file, [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; });
        // Closed at once, while no prompt may come: the close deletes it.
        writable = static_cast<bool>(platform::UniqueHandle(
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_DELETE_ON_CLOSE |
                            FILE_ATTRIBUTE_HIDDEN,
                        nullptr)));
        SetErrorMode(old);
    });
    // A test that did not run proves nothing writable: the caller tells the drive as not ready.
    return tried.Ok() && writable;
}
