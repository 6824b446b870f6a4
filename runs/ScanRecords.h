// The records of a selection scan: the tested objects with a summary of the
// selection, the drives they lie on, and the flat file list that the object
// scan expands them into. Each container keeps one blank entry at index 0
// while it is empty, so that readers can always walk from the lower to the
// upper bound.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Text fields keep at most this many characters.
constexpr std::size_t kScanTextMax = 260;

// Cut at the first NUL and at kScanTextMax characters, as a fixed field holds it.
std::wstring ScanFieldText(const std::wstring& text);

// Summary of one parameter scan.
#pragma pack(push, 4)
struct SCAN_INFO_BLOCK {
    std::int32_t countEncrypted = 0;
    std::int32_t countPlain = 0;
    std::int64_t bytesEncrypted = 0;
    std::int64_t bytesPlain = 0;
    std::int32_t allFiles = 0;
    std::int32_t allNetwork = 0;
    std::int32_t usbSwitch = 0;
    std::int32_t mode = 0;  // 0 none, 1 encrypt at once, 2 decrypt at once
    std::int32_t favConflicts = 0;
};
#pragma pack(pop)
static_assert(sizeof(SCAN_INFO_BLOCK) == 44);

struct SCAN_OBJECT_ENTRY {
    std::wstring path;
    std::int32_t pathLength = 0;  // of the full path, even when the field cut it
    std::int32_t type = 0;        // 0 not found, 1 file, 2 folder, 3 drive
    std::int32_t driveIndex = 0;
    std::int32_t cryptState = 0;  // 1 encrypted, -1 plain, -2 unreadable, 0 not read
    std::int32_t code = 0;
    std::int32_t msgNoteId = 0;
    std::int32_t msgId = 0;
    std::int32_t msgStyle = 0;
    std::wstring msgExtra;
};

struct SCAN_DRIVE_ENTRY {
    std::wstring root;      // "E:" or "\\SERVER\SHARE"
    std::wstring rootPath;  // root and "\"
    std::wstring fileSystem;
    std::int32_t driveType = 0;
    std::uint32_t clusterSize = 0;
    std::int32_t wipeMark = 0;
    std::int32_t freeSpaceWiped = 0;  // 1 once the run's free-space wipe of the drive succeeded
    std::int64_t freeBytes = 0;
    std::int32_t fileCount = 0;
    std::int32_t code = 0;
    // Of the volume the scan found in the drive: a stick that comes back
    // under another letter's volume is told apart by it.
    std::optional<std::uint32_t> volumeSerial;
    std::int32_t msgNoteId = 0;
    std::int32_t msgId = 0;
    std::int32_t msgStyle = 0;
    std::wstring msgExtra;
};

struct SCAN_FILE_ENTRY {
    std::wstring path;  // folders end with "\"
    std::int32_t objectIndex = 0;
    std::int32_t kind = 0;  // 1 file, 2 folder, 3 a refused drive
    std::int32_t processed = 0;
    std::uint32_t attributes = 0;
    std::int64_t size = 0;
    std::int32_t code = 0;
    std::int32_t mark = 0;
    std::int32_t msgId = 0;
    std::int32_t icon = 0;
    std::wstring msgExtra;
};

// An array with the bounds a caller gives it. Indexes outside the bounds read
// as a blank entry and writes to them go nowhere, so a stale index cannot
// reach past the storage.
template <class Entry>
class ScanArray {
  public:
    ScanArray() { Reset(); }
    void Reset() {
        lower_ = 0;
        items_.assign(1, Entry{});
    }
    // Blank entries from lower to upper; an empty range leaves one blank entry at lower.
    void Dim(std::int32_t lower, std::int32_t upper) {
        lower_ = lower;
        const std::int64_t n = static_cast<std::int64_t>(upper) - lower + 1;
        items_.assign(n > 0 ? static_cast<std::size_t>(n) : 1, Entry{});
    }
    std::int32_t Lower() const { return lower_; }
    std::int32_t Upper() const { return lower_ + static_cast<std::int32_t>(items_.size()) - 1; }
    const Entry& At(std::int32_t i) const {
        static const Entry blank{};
        return Has(i) ? items_[static_cast<std::size_t>(i - lower_)] : blank;
    }
    Entry* Slot(std::int32_t i) { return Has(i) ? &items_[static_cast<std::size_t>(i - lower_)] : nullptr; }

  private:
    bool Has(std::int32_t i) const {
        return i >= lower_ && static_cast<std::int64_t>(i) - lower_ < static_cast<std::int64_t>(items_.size());
    }
    std::int32_t lower_ = 0;
    std::vector<Entry> items_;
};

//// Objects of a parameter scan ////

class cMvtScanObjectData {
  public:
    std::int32_t P_COUNTENCRYPT() const { return info_.countEncrypted; }
    std::int32_t P_COUNTDECRYPT() const { return info_.countPlain; }
    std::int64_t P_BYTESENCRYPT() const { return info_.bytesEncrypted; }
    std::int64_t P_BYTESDECRYPT() const { return info_.bytesPlain; }
    std::int32_t P_ALLFILES() const { return info_.allFiles; }
    std::int32_t P_ALLREMOTE() const { return info_.allNetwork; }
    std::int32_t P_MODE() const { return info_.mode; }
    std::int32_t P_FAVCONFLICTS() const { return info_.favConflicts; }
    std::wstring P_PARAMETERS() const { return parameters_; }
    std::int32_t P_ERRORCOUNT() const { return refused_; }
    std::int32_t P_COUNT() const { return count_; }
    std::int32_t P_LBOUND() const { return items_.Lower(); }
    std::int32_t P_UBOUND() const { return items_.Upper(); }

    std::wstring GETPATH(std::int32_t i) const { return items_.At(i).path; }
    std::int32_t GETPATHLEN(std::int32_t i) const { return items_.At(i).pathLength; }
    std::int32_t GETTYPE(std::int32_t i) const { return items_.At(i).type; }
    std::int32_t GETCRYPTSTATE(std::int32_t i) const { return items_.At(i).cryptState; }
    std::int32_t GETDRIVEINDEX(std::int32_t i) const { return items_.At(i).driveIndex; }
    std::int32_t GETERROR(std::int32_t i) const { return items_.At(i).code; }
    std::int32_t GETMSGNOTEID(std::int32_t i) const { return items_.At(i).msgNoteId; }
    void SETMSGNOTEID(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGID(std::int32_t i) const { return items_.At(i).msgId; }
    void SETMSGID(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGSTYLE(std::int32_t i) const { return items_.At(i).msgStyle; }
    void SETMSGSTYLE(std::int32_t i, std::int32_t v);
    std::wstring GETMSGEXTRA(std::int32_t i) const { return items_.At(i).msgExtra; }
    void SETMSGEXTRA(std::int32_t i, const std::wstring& text);

    void RESET();
    void SETSCANINFO(const SCAN_INFO_BLOCK& info, const std::wstring& parameters);
    void DIMOBJECTS(std::int32_t lower, std::int32_t upper, std::int32_t count);
    void SETOBJECT(std::int32_t i, const std::wstring& path, std::int32_t type, std::int32_t cryptState,
                   std::int32_t driveIndex, std::int32_t code);

  private:
    std::wstring parameters_;
    SCAN_INFO_BLOCK info_{};
    std::int32_t count_ = 0, refused_ = 0;
    ScanArray<SCAN_OBJECT_ENTRY> items_;
};

//// Drives of a parameter scan ////

class cMvtScanDriveData {
  public:
    std::int32_t P_ERRORCOUNT() const { return refused_; }
    std::int32_t P_COUNT() const { return count_; }
    std::int32_t P_LBOUND() const { return items_.Lower(); }
    std::int32_t P_UBOUND() const { return items_.Upper(); }

    std::wstring GETROOT(std::int32_t i) const { return items_.At(i).root; }
    std::wstring GETROOTPATH(std::int32_t i) const { return items_.At(i).rootPath; }
    std::wstring GETFILESYSTEM(std::int32_t i) const { return items_.At(i).fileSystem; }
    std::int32_t GETDRIVETYPE(std::int32_t i) const { return items_.At(i).driveType; }
    std::uint32_t GETCLUSTERSIZE(std::int32_t i) const { return items_.At(i).clusterSize; }
    std::int32_t GETERROR(std::int32_t i) const { return items_.At(i).code; }
    std::int32_t GETWIPEMARK(std::int32_t i) const { return items_.At(i).wipeMark; }
    void SETWIPEMARK(std::int32_t i, std::int32_t v);
    std::int32_t GETFREESPACEWIPED(std::int32_t i) const { return items_.At(i).freeSpaceWiped; }
    void SETFREESPACEWIPED(std::int32_t i, std::int32_t v);
    std::optional<std::uint32_t> GETVOLUMESERIAL(std::int32_t i) const { return items_.At(i).volumeSerial; }
    void SETVOLUMESERIAL(std::int32_t i, std::optional<std::uint32_t> serial);
    std::int64_t GETFREEBYTES(std::int32_t i) const { return items_.At(i).freeBytes; }
    void SETFREEBYTES(std::int32_t i, std::int64_t v);
    std::int32_t GETFILECOUNT(std::int32_t i) const { return items_.At(i).fileCount; }
    void SETFILECOUNT(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGNOTEID(std::int32_t i) const { return items_.At(i).msgNoteId; }
    void SETMSGNOTEID(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGID(std::int32_t i) const { return items_.At(i).msgId; }
    void SETMSGID(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGSTYLE(std::int32_t i) const { return items_.At(i).msgStyle; }
    void SETMSGSTYLE(std::int32_t i, std::int32_t v);
    std::wstring GETMSGEXTRA(std::int32_t i) const { return items_.At(i).msgExtra; }
    void SETMSGEXTRA(std::int32_t i, const std::wstring& text);

    void RESET();
    void DIMDRIVES(std::int32_t lower, std::int32_t upper, std::int32_t count);
    void SETDRIVE(std::int32_t i, const std::wstring& root, const std::wstring& fileSystem, std::int32_t driveType,
                  std::uint32_t clusterSize, std::int32_t wipeMark, std::int32_t code);

  private:
    std::int32_t count_ = 0, refused_ = 0;
    ScanArray<SCAN_DRIVE_ENTRY> items_;
};

//// The flat file list of an object scan ////

class cMvtScanObjectsData {
  public:
    std::int32_t P_ERRORCOUNT() const { return errorCount_; }
    std::int64_t P_ERRORBYTES() const { return errorBytes_; }
    std::int64_t P_TOTALBYTES() const { return totalBytes_; }
    std::int32_t P_COUNT() const { return count_; }
    std::int32_t P_LBOUND() const { return items_.Lower(); }
    std::int32_t P_UBOUND() const { return items_.Upper(); }

    std::wstring GETPATH(std::int32_t i) const { return items_.At(i).path; }
    std::int32_t GETOBJECTINDEX(std::int32_t i) const { return items_.At(i).objectIndex; }
    std::int32_t GETKIND(std::int32_t i) const { return items_.At(i).kind; }
    std::int32_t GETPROCESSED(std::int32_t i) const { return items_.At(i).processed; }
    void SETPROCESSED(std::int32_t i, std::int32_t v);
    std::uint32_t GETATTRIBUTES(std::int32_t i) const { return items_.At(i).attributes; }
    std::int64_t GETSIZE(std::int32_t i) const { return items_.At(i).size; }
    std::int32_t GETERROR(std::int32_t i) const { return items_.At(i).code; }
    void SETERROR(std::int32_t i, std::int32_t v);
    std::int32_t GETMARK(std::int32_t i) const { return items_.At(i).mark; }
    void SETMARK(std::int32_t i, std::int32_t v);
    std::int32_t GETMSGID(std::int32_t i) const { return items_.At(i).msgId; }
    void SETMSGID(std::int32_t i, std::int32_t v);
    std::int32_t GETICON(std::int32_t i) const { return items_.At(i).icon; }
    void SETICON(std::int32_t i, std::int32_t v);
    std::wstring GETMSGEXTRA(std::int32_t i) const { return items_.At(i).msgExtra; }
    void SETMSGEXTRA(std::int32_t i, const std::wstring& text);

    void DIMFILES(std::int32_t lower, std::int32_t upper, std::int32_t count, std::int64_t totalBytes,
                  std::int32_t errorCount, std::int64_t errorBytes);
    void RESET();
    void SETFILE(std::int32_t i, const std::wstring& path, std::int64_t size, std::int32_t kind,
                 std::uint32_t attributes, std::int32_t objectIndex, std::int32_t code);

  private:
    std::int32_t errorCount_ = 0, count_ = 0;
    std::int64_t errorBytes_ = 0, totalBytes_ = 0;
    ScanArray<SCAN_FILE_ENTRY> items_;
};

//// Result codes ////

// <windows.h> defines DRIVE_CDROM as a number: files that include it reach
// this code as DriveCdRom().
#pragma push_macro("DRIVE_CDROM")
#undef DRIVE_CDROM
class cMvtScanParamsError {
  public:
    static constexpr std::int32_t DRIVE_OK() { return 0; }
    static constexpr std::int32_t DRIVE_NOROOT() { return -1; }
    static constexpr std::int32_t DRIVE_CDROM() { return -2; }
    static constexpr std::int32_t DriveCdRom() { return DRIVE_CDROM(); }
    static constexpr std::int32_t DRIVE_NOINFO() { return -4; }
    static constexpr std::int32_t OBJ_TOOLONG() { return -1; }
    static constexpr std::int32_t OBJ_NOTFOUND() { return -2; }
    static constexpr std::int32_t OBJ_WINDRIVE() { return -3; }
    static constexpr std::int32_t OBJ_DATADIR() { return -4; }
    static constexpr std::int32_t OBJ_EXCLUDED() { return -5; }
    static constexpr std::int32_t OBJ_SYSTEM() { return -6; }
    static constexpr std::int32_t OBJ_HIDDEN() { return -7; }
    static constexpr std::int32_t OBJ_UNREADABLE() { return -8; }
    // A symbolic link or junction, the object itself or a folder on its path:
    // whatever it points to was never tested, so it is not processed.
    static constexpr std::int32_t OBJ_LINK() { return -9; }
};
#pragma pop_macro("DRIVE_CDROM")

class cMvtScanObjectsError {
  public:
    static constexpr std::int32_t FILE_TOOLONG() { return -1; }
    static constexpr std::int32_t FILE_NOTFOUND() { return -2; }
    static constexpr std::int32_t FILE_EXCLUDED() { return -3; }
    static constexpr std::int32_t FILE_SYSTEM() { return -4; }
    static constexpr std::int32_t FILE_HIDDEN() { return -5; }
    // A folder whose listing stopped before its end: the entries read are
    // listed, the rest of it is unknown. Listed once, after what was read.
    static constexpr std::int32_t FILE_NOTFULLYREAD() { return -6; }
};
