#include "runs/ScanParams.h"

#include <atomic>

#include "engine/ScEngineConst.h"
#include "platform/Path.h"
#include "runs/ExcludedFiles.h"
#include "runs/ScanLock.h"
#include "runs/ScanSystem.h"
#include "runs/ScanText.h"
#include "settings/IniFav.h"

namespace {

std::atomic<bool> parseLock{false}, checkLock{false}, collectLock{false}, driveLock{false};

constexpr std::uint32_t kVolumeLabel = 0x8;

// Device and long-path forms that remain after preparation name something
// other than a plain drive or share path (a volume GUID, a device); the
// path rules cannot judge them, so they count as not found.
bool IsDevicePath(const std::wstring& p) {
    return p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0 || p.rfind(L"\\??\\", 0) == 0;
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

bool IsLinkEntry(const ScanFound& found) {
    if (!(found.attributes & scanattr::kReparsePoint)) return false;
    // Name surrogates (bit 29 of the tag) stand for another path: symbolic
    // links, junctions. An unreported tag is taken for a link.
    return found.reparseTag == 0 || (found.reparseTag & 0x20000000u) != 0;
}

void cMvtScanParams::ShowPath(const ScanSystem& sys, const std::wstring& path) const {
    if (!ShowsProgress()) return;
    sys.ShowText(dlg_, ctlPath_, FolderPart(path));
    sys.ShowText(dlg_, ctlName_, NamePart(path));
}

std::wstring cMvtScanParams::Canonical(const ScanSystem& sys, const std::wstring& item) const {
    const std::wstring p = PrepareOutsidePath(item);
    if (IsDevicePath(p)) return p;
    const std::wstring full = sys.FullPath(p);
    if (full.empty()) return StripTrailingBackslashes(p);
    return StripTrailingBackslashes(full);
}

void cMvtScanParams::AddPath(const ScanSystem& sys, const std::wstring& path, std::int32_t type) {
    std::wstring p = path;
    if (type == 3)
        p = UpperPath(p.substr(0, 2));
    else if (type != 0)
        p = StripTrailingBackslashes(sys.LongPath(p));
    for (const Object& o : objects_)
        if (EqualsNoCase(o.path, p)) return;
    Object o;
    o.path = p;
    o.type = type;
    objects_.push_back(o);
}

std::int32_t cMvtScanParams::ParseScanParameters(const ScanSystem& sys) {
    ScanLockGuard lock(parseLock);
    info_ = {};
    objects_.clear();
    bool favourites = false;
    ScanModeSwitches modes;
    for (const std::wstring& item : SplitParameterItems(parameters_)) {
        const ScanSwitch s = MatchScanSwitch(item);
        if (s == ScanSwitch::Favourites) {
            favourites = true;
        } else if (s == ScanSwitch::Usb) {
            info_.usbSwitch = 1;
        } else if (s != ScanSwitch::None) {
            modes.Add(s);
        } else {
            const std::wstring p = Canonical(sys, item);
            if (!p.empty()) AddPath(sys, p, GetObjectType(sys, p));
        }
    }

    if (favourites && fav_ && fav_->P_FAVCOUNT() >= 1) {
        const std::wstring ext = Widen(C_MVT_SC_ENGINE_CONST::GetEncryptedExt());
        const std::wstring marker = fav_->C_FAV_USBDUMMYDRIVECHAR();
        for (std::int32_t i = fav_->P_FAVLBOUND(); i <= fav_->P_FAVUBOUND(); ++i) {
            std::wstring f = fav_->GETFAVORIT(i);
            if (f.empty()) continue;
            if (f.compare(0, marker.size(), marker) == 0) {
                // Without a known program drive the marker stands for nothing.
                if (exeDrive_.empty()) {
                    AddPath(sys, f, 0);
                    continue;
                }
                f = exeDrive_ + f.substr(marker.size());
            }
            f = Canonical(sys, f);
            const std::wstring g = EndsWithNoCase(f, ext) ? f.substr(0, f.size() - ext.size()) : f + ext;
            const std::int32_t a = GetObjectType(sys, f);
            const std::int32_t b = GetObjectType(sys, g);
            if (a != 0 && b != 0)
                ++info_.favConflicts;
            else if (a != 0)
                AddPath(sys, f, a);
            else if (b != 0)
                AddPath(sys, g, b);
            else
                AddPath(sys, f, 0);
        }
    }

    info_.mode = modes.Final(static_cast<std::int32_t>(objects_.size()));
    return static_cast<std::int32_t>(objects_.size());
}

std::int32_t cMvtScanParams::GetObjectType(const ScanSystem& sys, const std::wstring& path) const {
    ShowPath(sys, path);
    if (path.empty() || IsDevicePath(path)) return 0;
    if (sys.IsDriveRoot(path)) return 3;
    if (path.find_first_of(L"*?") != std::wstring::npos) return 0;
    if (path.back() != L':') {
        const auto found = sys.FindOne(path);
        if (found && !(found->attributes & (scanattr::kDirectory | kVolumeLabel))) return 1;
    }
    const auto a = sys.Attributes(path);
    if (a && (*a & scanattr::kDirectory)) return 2;
    return 0;
}

// True when the object or a folder on its way is a link: the rules below
// test the path as written, not the place it leads to.
bool cMvtScanParams::LinkOnPath(const ScanSystem& sys, const std::wstring& path, bool withLast) const {
    std::size_t from = sys.PathRoot(path).size();
    if (from == 0) from = path.find(L'\\') == std::wstring::npos ? path.size() : path.find(L'\\');
    for (std::size_t at = path.find(L'\\', from + 1);; at = path.find(L'\\', at + 1)) {
        if (at == std::wstring::npos && !withLast) return false;
        const std::wstring part = at == std::wstring::npos ? path : path.substr(0, at);
        if (part.size() > from) {
            const auto found = sys.FindOne(part);
            if (found && IsLinkEntry(*found)) return true;
        }
        if (at == std::wstring::npos) return false;
    }
}

std::int32_t cMvtScanParams::ObjectCode(const ScanSystem& sys, Object& o) {
    using E = cMvtScanParamsError;
    if (o.path.size() >= 256) return E::OBJ_TOOLONG();
    if (o.type == 0) return E::OBJ_NOTFOUND();
    if (o.type == 3 && winDriveCheck_ && !winDrive_.empty() && UpperPath(o.path) == UpperPath(winDrive_))
        return E::OBJ_WINDRIVE();
    if (LiesInFolder(o.path, o.type, dataDir_)) return E::OBJ_DATADIR();
    if (ex_ && ex_->ISEXCLUDED(o.path, o.type) == 1) return E::OBJ_EXCLUDED();
    if (o.type == 3) return 0;
    bool selfLink = false;
    if (LinkOnPath(sys, o.path)) {
        if (!selectedLinks_ || LinkOnPath(sys, o.path, false)) return E::OBJ_LINK();
        selfLink = true;
    }
    // A failed read returns all bits set; that is no system or hidden
    // object but one that is gone.
    const auto a = sys.Attributes(o.path);
    if (!a) return E::OBJ_NOTFOUND();
    if (*a & scanattr::kSystem) return E::OBJ_SYSTEM();
    if (o.type == 1 && (*a & scanattr::kHidden)) return E::OBJ_HIDDEN();
    // What a link points to is neither read nor listed.
    if (selfLink) return 0;
    if (o.type == 1) {
        // The record's crypt state: 1 encrypted, -1 plain, -2 unreadable.
        const auto header = CheckEncryptedHeader(sys, o.path);
        if (!header.Ok()) {
            o.cryptState = -2;
            return E::OBJ_UNREADABLE();
        }
        o.cryptState = header.Value() == FileKind::Encrypted ? 1 : -1;
    } else if (!IsFolderReadable(sys, o.path)) {
        return E::OBJ_UNREADABLE();
    }
    return 0;
}

std::int32_t cMvtScanParams::CheckScanObjects(const ScanSystem& sys) {
    ScanLockGuard lock(checkLock);
    std::int32_t refused = 0;
    for (Object& o : objects_) {
        ShowPath(sys, o.path);
        o.cryptState = 0;
        o.code = ObjectCode(sys, o);
        if (o.code != 0) ++refused;
    }
    return refused;
}

platform::Result<cMvtScanParams::FileKind> cMvtScanParams::CheckEncryptedHeader(const ScanSystem& sys,
                                                                                 const std::wstring& path) {
    constexpr auto magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    const std::int64_t minSize = C_MVT_SC_ENGINE_CONST::GetHeaderSize();
    std::int64_t size = 0;
    std::vector<std::uint8_t> head;
    const auto unreadable = [&] { return platform::Result<FileKind>(platform::Outcome::Failed(0, {}, path)); };
    const auto plain = [&] {
        ++info_.countPlain;
        info_.bytesPlain += size;
        return platform::Result<FileKind>(platform::Outcome::Done(), FileKind::Plain);
    };
    if (!sys.ReadFileStart(path, minSize, magic.size(), size, head)) return unreadable();
    if (size < minSize) return plain();
    if (head.size() < magic.size()) return unreadable();
    if (!std::equal(magic.begin(), magic.end(), head.begin())) return plain();
    ++info_.countEncrypted;
    info_.bytesEncrypted += size;
    return {platform::Outcome::Done(), FileKind::Encrypted};
}

bool cMvtScanParams::IsFolderReadable(const ScanSystem& sys, const std::wstring& path) const {
    return sys.CanListFolder(ScanFolderPath(path));
}

std::int32_t cMvtScanParams::CollectScanDrives(const ScanSystem& sys) {
    ScanLockGuard lock(collectLock);
    drives_.clear();
    for (Object& o : objects_) {
        if (o.code != 0) continue;
        ShowPath(sys, o.path);
        std::wstring root = o.path.rfind(L"\\\\", 0) == 0 ? sys.PathRoot(o.path) : o.path.substr(0, 2);
        root = UpperPath(StripTrailingBackslashes(root));
        std::size_t i = 0;
        while (i < drives_.size() && drives_[i].root != root) ++i;
        if (i == drives_.size()) {
            Drive d;
            d.root = root;
            drives_.push_back(d);
        }
        o.driveIndex = static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(drives_.size());
}

std::int32_t cMvtScanParams::ReadDriveInfo(const ScanSystem& sys) {
    ScanLockGuard lock(driveLock);
    using E = cMvtScanParamsError;
    std::int32_t refused = 0;
    for (Drive& d : drives_) {
        d.code = E::DRIVE_OK();
        const std::wstring rootPath = d.root + L"\\";
        if (ShowsProgress()) {
            sys.ShowText(dlg_, ctlPath_, rootPath);
            sys.ShowText(dlg_, ctlName_, L"");
        }
        const std::uint32_t type = sys.DriveType(rootPath);
        if (type == scandrive::kNoRootDir) {
            d.code = E::DRIVE_NOROOT();
        } else if (type == scandrive::kCdRom) {
            d.code = E::DRIVE_CDROM();
        } else {
            d.driveType = static_cast<std::int32_t>(type);
            std::uint64_t cluster = 0;
            std::wstring fs;
            const bool haveCluster = sys.ClusterBytes(rootPath, cluster);
            if (haveCluster) d.clusterSize = cluster < 1 ? 4096 : cluster > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(cluster);
            const bool haveFs = haveCluster && sys.FileSystemName(rootPath, fs);
            if (haveFs) d.fileSystem = UpperPath(fs);
            d.serial = sys.VolumeSerial(rootPath);
            if (!haveCluster || !haveFs) d.code = E::DRIVE_NOINFO();
        }
        if (d.code != 0) ++refused;
    }
    return refused;
}

void cMvtScanParams::Run(const ScanSystem& sys) {
    if (objectData_) objectData_->RESET();
    if (driveData_) driveData_->RESET();
    objects_.clear();
    drives_.clear();

    const std::int32_t n = ParseScanParameters(sys);
    auto storeInfo = [&] {
        if (!objectData_) return;
        objectData_->SETSCANINFO(info_, parameters_);
        objectData_->DIMOBJECTS(0, n - 1, n);
    };
    if (n < 1 || info_.favConflicts > 0) {
        storeInfo();
        return;
    }

    const std::int32_t refused = CheckScanObjects(sys);
    std::int32_t refusedDrives = 0;
    if (refused == 0) {
        CollectScanDrives(sys);
        refusedDrives = ReadDriveInfo(sys);
    }
    if (ShowsProgress()) {
        sys.ShowText(dlg_, ctlPath_, parameters_);
        sys.ShowText(dlg_, ctlName_, L"");
    }
    if (refused == 0 && refusedDrives == 0) {
        info_.allFiles = 1;
        info_.allNetwork = 1;
        for (const Object& o : objects_) {
            if (o.type != 1) info_.allFiles = 0;
            if (drives_[static_cast<std::size_t>(o.driveIndex)].driveType != static_cast<std::int32_t>(scandrive::kRemote))
                info_.allNetwork = 0;
        }
    }

    storeInfo();
    if (objectData_)
        for (std::int32_t i = 0; i < n; ++i) {
            const Object& o = objects_[static_cast<std::size_t>(i)];
            objectData_->SETOBJECT(i, o.path, o.type, o.cryptState, o.driveIndex, o.code);
        }
    if (refused == 0 && driveData_) {
        const std::int32_t d = static_cast<std::int32_t>(drives_.size());
        driveData_->DIMDRIVES(0, d - 1, d);
        for (std::int32_t i = 0; i < d; ++i) {
            const Drive& dr = drives_[static_cast<std::size_t>(i)];
            driveData_->SETDRIVE(i, dr.root, dr.fileSystem, dr.driveType, dr.clusterSize, dr.wipeMark, dr.code);
            driveData_->SETVOLUMESERIAL(i, dr.serial);
        }
    }
}
