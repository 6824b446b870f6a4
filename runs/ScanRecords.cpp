/*
 * Fills, trims and resets the three scan containers. Each write goes through ScanArray::Slot, so a
 * write to an index outside the dimensioned bounds does nothing. The expected order is RESET, then
 * DIM..., then SET... for each index. SETOBJECT and SETDRIVE clear the whole entry before filling
 * it and count entries with a nonzero code.
 */
#include "runs/ScanRecords.h"

// Example: L"ab\0cd" gives L"ab", and a 300-character text keeps its first 260 characters.
std::wstring ScanFieldText(const std::wstring& text) {
    const std::size_t nul = text.find(L'\0');
    std::size_t n = nul == std::wstring::npos ? text.size() : nul;
    if (n > kScanTextMax) n = kScanTextMax;
    return text.substr(0, n);
}

namespace {

// Clamps rather than wraps, so a size above INT32_MAX reads as 0x7FFFFFFF instead of a negative
// length.
std::int32_t Length32(const std::wstring& s) {
    return s.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(s.size());
}

}  // namespace

//// cMvtScanObjectData ////

void cMvtScanObjectData::SETMSGNOTEID(std::int32_t i, std::int32_t v) {
    // This setter and every other setter below it silently ignore an index outside the current
    // bounds.
    if (auto* e = items_.Slot(i)) e->msgNoteId = v;
}
void cMvtScanObjectData::SETMSGID(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgId = v;
}
void cMvtScanObjectData::SETMSGSTYLE(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgStyle = v;
}
void cMvtScanObjectData::SETMSGEXTRA(std::int32_t i, const std::wstring& text) {
    if (auto* e = items_.Slot(i)) e->msgExtra = ScanFieldText(text);
}

// Afterwards the container holds one blank entry at index 0, and the summary and parameter text
// are empty.
void cMvtScanObjectData::RESET() {
    items_.Reset();
    count_ = refused_ = 0;
    info_ = {};
    parameters_.clear();
}

void cMvtScanObjectData::SETSCANINFO(const SCAN_INFO_BLOCK& info, const std::wstring& parameters) {
    info_ = info;
    parameters_ = parameters;
}

void cMvtScanObjectData::DIMOBJECTS(std::int32_t lower, std::int32_t upper, std::int32_t count) {
    // With a count of zero or less the storage is left as it is, for example the single blank
    // entry at 0 after RESET, while count_ still takes the given value.
    if (count > 0) items_.Dim(lower, upper);
    count_ = count;
}

void cMvtScanObjectData::SETOBJECT(std::int32_t i, const std::wstring& path, std::int32_t type,
                                   std::int32_t cryptState, std::int32_t driveIndex, std::int32_t code) {
    auto* e = items_.Slot(i);
    if (!e) return;
    *e = {};
    e->path = ScanFieldText(path);
    // Taken from the uncut path: a 300-character path stores 260 characters but a length of 300.
    e->pathLength = Length32(path);
    e->type = type;
    e->cryptState = cryptState;
    e->driveIndex = driveIndex;
    e->code = code;
    // -1 marks "no message chosen yet" for the note and message ids.
    e->msgNoteId = -1;
    e->msgId = -1;
    // Every call with a nonzero code adds one, so setting the same index twice with a code counts
    // it twice. An out-of-range index returned earlier and is not counted.
    if (code != 0) ++refused_;
}

//// cMvtScanDriveData ////

void cMvtScanDriveData::SETWIPEMARK(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->wipeMark = v;
}
void cMvtScanDriveData::SETFREESPACEWIPED(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->freeSpaceWiped = v;
}
void cMvtScanDriveData::SETFREEBYTES(std::int32_t i, std::int64_t v) {
    if (auto* e = items_.Slot(i)) e->freeBytes = v;
}
void cMvtScanDriveData::SETFILECOUNT(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->fileCount = v;
}
void cMvtScanDriveData::SETMSGNOTEID(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgNoteId = v;
}
void cMvtScanDriveData::SETMSGID(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgId = v;
}
void cMvtScanDriveData::SETMSGSTYLE(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgStyle = v;
}
void cMvtScanDriveData::SETMSGEXTRA(std::int32_t i, const std::wstring& text) {
    if (auto* e = items_.Slot(i)) e->msgExtra = ScanFieldText(text);
}

void cMvtScanDriveData::RESET() {
    items_.Reset();
    // Unlike the object container, there is no summary here to clear.
    count_ = refused_ = 0;
}

void cMvtScanDriveData::DIMDRIVES(std::int32_t lower, std::int32_t upper, std::int32_t count) {
    if (count > 0) items_.Dim(lower, upper);
    count_ = count;
}

void cMvtScanDriveData::SETDRIVE(std::int32_t i, const std::wstring& root, const std::wstring& fileSystem,
                                 std::int32_t driveType, std::uint32_t clusterSize, std::int32_t wipeMark,
                                 std::int32_t code) {
    auto* e = items_.Slot(i);
    if (!e) return;
    *e = {};
    e->root = ScanFieldText(root);
    // The backslash is appended before the cut: "E:" gives "E:\", but a root of 260 characters
    // loses it.
    e->rootPath = ScanFieldText(root + L"\\");
    e->fileSystem = ScanFieldText(fileSystem);
    e->driveType = driveType;
    e->clusterSize = clusterSize;
    e->wipeMark = wipeMark;
    e->code = code;
    e->msgNoteId = -1;
    e->msgId = -1;
    if (code != 0) ++refused_;
}

void cMvtScanDriveData::SETVOLUMESERIAL(std::int32_t i, std::optional<std::uint32_t> serial) {
    if (auto* e = items_.Slot(i)) e->volumeSerial = serial;
}

//// cMvtScanObjectsData ////

void cMvtScanObjectsData::SETPROCESSED(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->processed = v;
}
void cMvtScanObjectsData::SETERROR(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->code = v;
}
void cMvtScanObjectsData::SETMARK(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->mark = v;
}
void cMvtScanObjectsData::SETMSGID(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->msgId = v;
}
void cMvtScanObjectsData::SETICON(std::int32_t i, std::int32_t v) {
    if (auto* e = items_.Slot(i)) e->icon = v;
}
void cMvtScanObjectsData::SETMSGEXTRA(std::int32_t i, const std::wstring& text) {
    if (auto* e = items_.Slot(i)) e->msgExtra = ScanFieldText(text);
}

void cMvtScanObjectsData::DIMFILES(std::int32_t lower, std::int32_t upper, std::int32_t count,
                                   std::int64_t totalBytes, std::int32_t errorCount, std::int64_t errorBytes) {
    // Dimensioned even for a count of zero. The totals and error figures are taken as given, not
    // computed from the entries.
    items_.Dim(lower, upper);
    count_ = count;
    totalBytes_ = totalBytes;
    errorCount_ = errorCount;
    errorBytes_ = errorBytes;
}

void cMvtScanObjectsData::RESET() {
    items_.Reset();
    errorCount_ = count_ = 0;
    errorBytes_ = totalBytes_ = 0;
}

void cMvtScanObjectsData::SETFILE(std::int32_t i, const std::wstring& path, std::int64_t size, std::int32_t kind,
                                  std::uint32_t attributes, std::int32_t objectIndex, std::int32_t code) {
    // Files are not counted here; the error count comes only from DIMFILES. Unlike objects and
    // drives, msgId stays 0 after the wipe.
    auto* e = items_.Slot(i);
    if (!e) return;
    *e = {};
    e->path = ScanFieldText(path);
    e->size = size;
    e->kind = kind;
    e->attributes = attributes;
    e->objectIndex = objectIndex;
    e->code = code;
}
