#include "runs/ScanObjects.h"

#include "runs/ScanSystem.h"

void cMvtScanObjects::ADDSCANOBJECTS(const std::wstring& POBJPATH, std::int32_t POBJTYPE, std::int32_t POBJINDEX) {
    Queued q;
    q.path = POBJTYPE == 2 || POBJTYPE == 3 ? ScanFolderPath(POBJPATH) : StripTrailingBackslashes(POBJPATH);
    q.type = POBJTYPE;
    q.index = POBJINDEX;
    queue_.push_back(std::move(q));
}

void cMvtScanObjects::Begin() {
    if (data_) data_->RESET();
    current_ = 0;
    cancelled_ = false;
    entries_.clear();
    totalBytes_ = errorBytes_ = 0;
    errorCount_ = 0;
}

bool cMvtScanObjects::Cancelled() {
    if (!cancelled_ && cancel_ && cancel_->load(std::memory_order_relaxed) != 0) cancelled_ = true;
    return cancelled_;
}

void cMvtScanObjects::Append(std::wstring path, std::int64_t size, std::int32_t kind, std::uint32_t attributes,
                             std::int32_t code) {
    Entry e;
    e.path = std::move(path);
    e.size = size;
    e.kind = kind;
    e.attributes = attributes;
    e.objectIndex = current_;
    e.code = code;
    entries_.push_back(std::move(e));
    totalBytes_ += size;
}

bool cMvtScanObjects::Finish() {
    if (Cancelled()) return false;
    for (const Entry& e : entries_) {
        if (e.code == cMvtScanObjectsError::FILE_EXCLUDED() || (e.attributes & scanattr::kSystem)) {
            ++errorCount_;
            errorBytes_ += e.size;
        }
        if (Cancelled()) return false;
    }
    ShowFinal();
    if (entries_.empty() || !data_) return true;
    const std::int32_t n = static_cast<std::int32_t>(entries_.size());
    data_->DIMFILES(0, n - 1, n, totalBytes_, errorCount_, errorBytes_);
    for (std::int32_t i = 0; i < n; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        data_->SETFILE(i, e.path, e.size, e.kind, e.attributes, e.objectIndex, e.code);
    }
    entries_.clear();
    entries_.shrink_to_fit();
    return true;
}
