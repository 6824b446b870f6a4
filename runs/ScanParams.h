// The parameter scan: turns a parameter text (paths and switches) into typed,
// tested objects with their encryption state and the drives they lie on,
// stored in the object and drive containers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Outcome.h"
#include "runs/ScanRecords.h"

class C_MVT_SC_ENGINE_CONST;
class C_MVT_INI_FAV;
class cFileInfo;
class cMvtExcludedFiles;
class ScanSystem;

class cMvtScanParams {
  public:
    void P_DLG(void* dialog) { dlg_ = dialog; }
    void P_DLGVIEW(std::int32_t v) { dlgView_ = v != 0; }
    void P_CTLPATHNAME(std::int32_t id) { ctlPath_ = id; }
    void P_CTLFILENAME(std::int32_t id) { ctlName_ = id; }
    void P_OMVTCONST(const C_MVT_SC_ENGINE_CONST* c) { engineConst_ = c; }
    void P_OFAV(const C_MVT_INI_FAV* fav) { fav_ = fav; }
    void P_OEX(const cMvtExcludedFiles* ex) { ex_ = ex; }
    void P_OFILEINFO(const cFileInfo* fi) { fileInfo_ = fi; }
    void P_OOBJECTDATA(cMvtScanObjectData* d) { objectData_ = d; }
    void P_ODRIVEDATA(cMvtScanDriveData* d) { driveData_ = d; }
    void P_PARAMETERS(const std::wstring& text) { parameters_ = text; }
    void P_MVTEXEDRIVE(const std::wstring& drive) { exeDrive_ = drive.substr(0, 3); }
    void P_WINDRIVE(const std::wstring& drive) { winDrive_ = drive.substr(0, 3); }
    void P_DATDIR(const std::wstring& folder) { dataDir_ = folder.substr(0, 260); }
    void P_WINDRIVECHECK(std::int32_t v) { winDriveCheck_ = v != 0; }
    // 1: a link or junction that is itself selected is an object of its own
    // (the secure deletion removes the link alone); a link on the way to an
    // object refuses it either way.
    void P_SELECTEDLINKS(std::int32_t v) { selectedLinks_ = v != 0; }

    // The thread body on Windows: opens COM for its thread, scans with the
    // system's answers (through the file-information object when one is set).
    void ThreadBody();
    // The scan itself, with the given answers.
    void Run(const ScanSystem& sys);

    // Steps of the scan, in the order Run takes them.
    std::int32_t ParseScanParameters(const ScanSystem& sys);
    std::int32_t GetObjectType(const ScanSystem& sys, const std::wstring& path) const;
    std::int32_t CheckScanObjects(const ScanSystem& sys);
    // What the start of a file says it is, counted in the scan's figures;
    // Failed with the path for a file whose start cannot be read.
    enum class FileKind { Plain, Encrypted };
    platform::Result<FileKind> CheckEncryptedHeader(const ScanSystem& sys, const std::wstring& path);
    bool IsFolderReadable(const ScanSystem& sys, const std::wstring& path) const;
    std::int32_t CollectScanDrives(const ScanSystem& sys);
    std::int32_t ReadDriveInfo(const ScanSystem& sys);

    struct Object {
        std::wstring path;
        std::int32_t type = 0;
        std::int32_t cryptState = 0;
        std::int32_t driveIndex = 0;
        std::int32_t code = 0;
    };
    struct Drive {
        std::wstring root;
        std::wstring fileSystem;
        std::int32_t driveType = 0;
        std::uint32_t clusterSize = 0;
        std::int32_t wipeMark = 0;
        std::int32_t code = 0;
        std::optional<std::uint32_t> serial;
    };
    const std::vector<Object>& Objects() const { return objects_; }
    const std::vector<Drive>& Drives() const { return drives_; }
    const SCAN_INFO_BLOCK& Info() const { return info_; }

  private:
    bool ShowsProgress() const { return dlgView_ && dlg_ && ctlPath_ && ctlName_; }
    void ShowPath(const ScanSystem& sys, const std::wstring& path) const;
    // Lists a typed path once (ignoring case): a drive as "X:", anything
    // found in its long form.
    void AddPath(const ScanSystem& sys, const std::wstring& path, std::int32_t type);
    // Full and canonical, before any typing or test.
    std::wstring Canonical(const ScanSystem& sys, const std::wstring& item) const;
    bool LinkOnPath(const ScanSystem& sys, const std::wstring& path, bool withLast = true) const;
    std::int32_t ObjectCode(const ScanSystem& sys, Object& o);

    void* dlg_ = nullptr;
    bool dlgView_ = false;
    std::int32_t ctlPath_ = 0, ctlName_ = 0;
    const C_MVT_SC_ENGINE_CONST* engineConst_ = nullptr;
    const C_MVT_INI_FAV* fav_ = nullptr;
    const cMvtExcludedFiles* ex_ = nullptr;
    const cFileInfo* fileInfo_ = nullptr;
    cMvtScanObjectData* objectData_ = nullptr;
    cMvtScanDriveData* driveData_ = nullptr;
    std::wstring parameters_, exeDrive_, winDrive_, dataDir_;
    bool winDriveCheck_ = false;
    bool selectedLinks_ = false;

    std::vector<Object> objects_;
    std::vector<Drive> drives_;
    SCAN_INFO_BLOCK info_{};
};
