// The object scan: expands the selected files, folders and drives into the
// flat file list, marking what must not be processed, counting files and
// bytes, showing progress at most every half second, and storing nothing
// when the caller cancels.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/CancelWord.h"
#include "platform/Listing.h"

#include "runs/ScanRecords.h"
#include "runs/ScanText.h"

class cMvtExcludedFiles;

class cMvtScanObjects {
  public:
    void P_ODATA(cMvtScanObjectsData* data) { data_ = data; }
    void P_OEXCLUDED(const cMvtExcludedFiles* ex) { ex_ = ex; }
    // The caller's cancel word; nonzero means stop. Null for none.
    void P_CANCELPTR(const CancelWord* cancel) { cancel_ = cancel; }
    void* P_DLG() const { return dlg_; }
    void P_DLG(void* dialog) { dlg_ = dialog; }
    std::int32_t P_DLGVIEW() const { return dlgView_; }
    void P_DLGVIEW(std::int32_t v) { dlgView_ = v != 0; }
    std::int32_t P_CTLPATH() const { return ctlPath_; }
    void P_CTLPATH(std::int32_t id) { ctlPath_ = id; }
    std::int32_t P_CTLCOUNT() const { return ctlCount_; }
    void P_CTLCOUNT(std::int32_t id) { ctlCount_ = id; }
    std::int32_t P_CTLTOTAL() const { return ctlTotal_; }
    void P_CTLTOTAL(std::int32_t id) { ctlTotal_ = id; }
    std::int32_t P_SYSTEMIGNORE() const { return systemIgnore_; }
    void P_SYSTEMIGNORE(std::int32_t v) { systemIgnore_ = v != 0; }
    // Whether the temporary files of targets (mvtformat::TempTargetName) are
    // listed: the processing runs never take one as a source; a secure
    // deletion wipes what a killed decryption left of a plain file.
    void P_LISTRUNTEMPS(std::int32_t v) { listRunTemps_ = v != 0; }

    // Progress is shown at most this often (500 ms); tests shorten it.
    void SetProgressInterval(std::uint64_t ms) { throttle_ = ProgressThrottle(ms); }
    // Where a folder's listing stops part-way; tests put one in place.
    void SetListingStop(platform::ListingStop stop) { listingStop_ = std::move(stop); }

    void ADDSCANOBJECTS(const std::wstring& POBJPATH, std::int32_t POBJTYPE, std::int32_t POBJINDEX);

    // The thread body (Windows): opens COM for its thread and runs the scan.
    void ThreadBody();
    // The scan itself (Windows).
    void Run();

    std::wstring TotalSizeText() const { return ::TotalSizeText(totalBytes_); }

    struct Queued {
        std::wstring path;
        std::int32_t type = 0;
        std::int32_t index = 0;
    };
    const std::vector<Queued>& Queue() const { return queue_; }

  private:
    struct Entry {
        std::wstring path;
        std::int64_t size = 0;
        std::int32_t kind = 0;
        std::uint32_t attributes = 0;
        std::int32_t objectIndex = 0;
        std::int32_t code = 0;
    };

    void Begin();
    bool Cancelled();
    void Append(std::wstring path, std::int64_t size, std::int32_t kind, std::uint32_t attributes, std::int32_t code);
    // The error pass, the final display and the store; false when cancelled.
    bool Finish();
    bool ShowsProgress() const { return dlgView_ && dlg_; }

    // Windows side.
    void ScanSelectedFolder(const Queued& q);
    void AddFileEntry(const std::wstring& path);
    void ScanFolder(const std::wstring& folder);
    void ProgressUpdate(const std::wstring& folder);
    void ShowFinal();

    cMvtScanObjectsData* data_ = nullptr;
    const cMvtExcludedFiles* ex_ = nullptr;
    const CancelWord* cancel_ = nullptr;
    void* dlg_ = nullptr;
    bool dlgView_ = false;
    std::int32_t ctlPath_ = 0, ctlCount_ = 0, ctlTotal_ = 0;
    bool systemIgnore_ = false;
    bool listRunTemps_ = false;
    platform::ListingStop listingStop_;

    std::vector<Queued> queue_;
    std::int32_t current_ = 0;
    ProgressThrottle throttle_;
    bool cancelled_ = false;
    std::vector<Entry> entries_;
    std::int64_t totalBytes_ = 0, errorBytes_ = 0;
    std::int32_t errorCount_ = 0;
};
