#include "runs/ScanObjects.h"

#include <objbase.h>
#include <windows.h>

#include "engine/FileFormat.h"
#include "platform/Clock.h"
#include "platform/ListingWin.h"
#include "platform/UniqueHandleWin.h"
#include "runs/ExcludedFiles.h"

namespace {

std::int64_t FoundSize(const WIN32_FIND_DATAW& fd) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
}

}  // namespace

void cMvtScanObjects::ThreadBody() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Run();
    if (SUCCEEDED(com)) CoUninitialize();
}

void cMvtScanObjects::Run() {
    Begin();
    throttle_.Start(platform::MonotonicMilliseconds());
    for (const Queued& q : queue_) {
        if (Cancelled()) break;
        if (q.type == 2 || q.type == 3) {
            current_ = q.index;
            ScanSelectedFolder(q);
        } else if (q.type == 1) {
            current_ = q.index;
            if (!q.path.empty()) AddFileEntry(q.path);
        }
    }
    if (!Finish() && data_) data_->RESET();
}

void cMvtScanObjects::ScanSelectedFolder(const Queued& q) {
    const std::wstring bare = StripTrailingBackslashes(q.path);
    if (bare.empty()) return;
    const std::wstring p = bare + L'\\';
    std::int32_t code = 0;
    std::uint32_t a = 0;
    if (p.size() < 256) {
        if (q.type == 2) {
            const DWORD found = GetFileAttributesW(bare.c_str());
            // A failed read is a folder that is gone, not a system folder; a
            // folder that became a link is not walked into.
            if (found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_REPARSE_POINT))
                code = cMvtScanObjectsError::FILE_NOTFOUND();
            else if (found & FILE_ATTRIBUTE_SYSTEM)
                code = cMvtScanObjectsError::FILE_SYSTEM();
            if (found != INVALID_FILE_ATTRIBUTES) a = found;
        }
        if (code == 0 && ex_ && ex_->ISINEXCLUDEDFOLDER(p) == 1) code = cMvtScanObjectsError::FILE_EXCLUDED();
    } else {
        code = cMvtScanObjectsError::FILE_TOOLONG();
    }
    if (code == cMvtScanObjectsError::FILE_SYSTEM() && systemIgnore_) return;
    if (code != 0)
        Append(p, 0, q.type, a, code);
    else
        ScanFolder(p);
}

void cMvtScanObjects::AddFileEntry(const std::wstring& path) {
    if (!listRunTemps_ && mvtformat::IsTempTargetName(mvtformat::FileNamePart(path))) return;
    std::int32_t code = 0;
    std::uint32_t a = 0;
    std::int64_t size = 0;
    if (path.size() >= 256) {
        code = cMvtScanObjectsError::FILE_TOOLONG();
    } else {
        WIN32_FIND_DATAW fd;
        const platform::UniqueFindHandle f(FindFirstFileW(path.c_str(), &fd));
        if (!f) {
            code = cMvtScanObjectsError::FILE_NOTFOUND();
        } else {
            a = fd.dwFileAttributes;
            if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link is never processed in place of what it points to.
                code = cMvtScanObjectsError::FILE_NOTFOUND();
            } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
                code = 0;
            } else {
                if (a & FILE_ATTRIBUTE_SYSTEM)
                    code = cMvtScanObjectsError::FILE_SYSTEM();
                else if (a & FILE_ATTRIBUTE_HIDDEN)
                    code = cMvtScanObjectsError::FILE_HIDDEN();
                else if (ex_ && ex_->ISEXCLUDED(path, 1) == 1)
                    code = cMvtScanObjectsError::FILE_EXCLUDED();
                size = FoundSize(fd);
            }
        }
    }
    if (code == cMvtScanObjectsError::FILE_SYSTEM() && systemIgnore_) return;
    Append(path, size, 1, a, code);
    if (code == 0) ProgressUpdate(FolderPart(path));
}

void cMvtScanObjects::ScanFolder(const std::wstring& folder) {
    // Opened once per folder: its files are opened only where it holds an
    // excluded file under some name.
    const bool mayHoldExcluded = ex_ && ex_->MayHoldExcludedFile(folder);
    WIN32_FIND_DATAW fd;
    const std::wstring pattern = folder + L"*";
    const platform::UniqueFindHandle f(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!f) {
        // A drive root has no "." entry, so an empty one finds nothing: an
        // empty folder, not a missing one.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
        Append(folder, 0, 2, 0, cMvtScanObjectsError::FILE_NOTFOUND());
        return;
    }
    std::size_t read = 0;
    DWORD ended = 0;
    do {
        const DWORD a = fd.dwFileAttributes;
        const std::wstring name = fd.cFileName;
        if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
            // Links and junctions lead elsewhere; the walk never follows one.
        } else if (!(a & FILE_ATTRIBUTE_DIRECTORY) && !listRunTemps_ && mvtformat::IsTempTargetName(name)) {
            // A target a run is writing, or one a killed run left behind.
        } else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
            std::int32_t code = 0;
            if (a & FILE_ATTRIBUTE_SYSTEM)
                code = cMvtScanObjectsError::FILE_SYSTEM();
            else if (a & FILE_ATTRIBUTE_HIDDEN)
                code = cMvtScanObjectsError::FILE_HIDDEN();
            else if (folder.size() + name.size() > 255)
                code = cMvtScanObjectsError::FILE_TOOLONG();
            else if (ex_ && ex_->IsExcludedFileIn(folder + name, mayHoldExcluded))
                code = cMvtScanObjectsError::FILE_EXCLUDED();
            if (!(code == cMvtScanObjectsError::FILE_SYSTEM() && systemIgnore_)) {
                Append(folder + name, FoundSize(fd), 1, a, code);
                if (code == 0) ProgressUpdate(folder);
            }
        } else if (name != L"." && name != L"..") {
            std::int32_t code = 0;
            if (a & FILE_ATTRIBUTE_SYSTEM)
                code = cMvtScanObjectsError::FILE_SYSTEM();
            else if (folder.size() + name.size() > 254)
                code = cMvtScanObjectsError::FILE_TOOLONG();
            else if (ex_ && ex_->IsExcludedSubfolder(folder + name))
                code = cMvtScanObjectsError::FILE_EXCLUDED();
            if (!(code == cMvtScanObjectsError::FILE_SYSTEM() && systemIgnore_)) {
                if (code != 0)
                    Append(folder + name + L'\\', 0, 2, a, code);
                else
                    ScanFolder(folder + name + L'\\');
            }
        }
        ++read;
        if (Cancelled()) break;
    } while ((ended = platform::NextListed(f.get(), fd, pattern, read, &listingStop_)) == 0);
    // A listing that stopped part-way is not the folder: the run must not
    // take what it found for all there is.
    if (platform::StoppedPartWay(ended)) Append(folder, 0, 2, 0, cMvtScanObjectsError::FILE_NOTFULLYREAD());
}

void cMvtScanObjects::ProgressUpdate(const std::wstring& folder) {
    if (!ShowsProgress() || !throttle_.Due(platform::MonotonicMilliseconds())) return;
    const HWND dlg = static_cast<HWND>(dlg_);
    if (ctlPath_) SetDlgItemTextW(dlg, ctlPath_, folder.c_str());
    if (ctlCount_) SetDlgItemTextW(dlg, ctlCount_, std::to_wstring(entries_.size()).c_str());
    if (ctlTotal_) SetDlgItemTextW(dlg, ctlTotal_, TotalSizeText().c_str());
}

void cMvtScanObjects::ShowFinal() {
    if (!ShowsProgress()) return;
    const HWND dlg = static_cast<HWND>(dlg_);
    if (ctlCount_) SetDlgItemTextW(dlg, ctlCount_, std::to_wstring(entries_.size()).c_str());
    if (ctlTotal_) {
        const std::wstring text = TotalSizeText() + L" (" + GroupedDigits(totalBytes_) + L" Bytes)";
        SetDlgItemTextW(dlg, ctlTotal_, text.c_str());
    }
}
