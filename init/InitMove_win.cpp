// Installed mode: the data folder under the user's application data, the
// files that Windows redirected into the virtual store moved into it, and
// data files that lie beside the program copied into it.
#include <windows.h>

#include <algorithm>

#include "init/InitWin.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"
#include "ui/BusyGuardWin.h"

using init::FileDone;
using init::FileFailed;
using init::Quoted;

namespace {

// The copy of a data file: written whole under a temporary name, never
// over an existing target; the bytes, maybe key material, wiped. A file is
// copied as it is, whatever it holds (a faulty key file is the checks' to
// find), up to what one copy in memory can take.
FileResult CopyWhole(const std::wstring& source, const std::wstring& target) {
    WipedBytes bytes;
    if (FileResult read = ReadBoundedFile(source, 0x7FFFFFFF, bytes); !read.Ok()) return read;
    std::uint32_t err = 0;
    if (!platform::WriteFileAtomic(target, bytes.bytes, err))
        return FileFailed(init::FileErrorOf(err), platform::SystemError(err), target);
    return FileDone();
}

// The file error of what failed; never none, which would read as no error.
FileResult Failed(DWORD error) {
    return FileFailed(init::FileError(std::max(1, init::FileErrorOf(error).number)), platform::SystemError(error), {});
}
FileResult LastFailed() { return Failed(GetLastError()); }

// The failure as the user is told it: naming the command that failed.
FileResult Naming(const FileResult& failed, const std::wstring& command) {
    return FileFailed(failed.Value(), failed.Ended().System(), command);
}

// One file of the virtual store on its way into the data folder. Its
// source is held from the start until it is deleted, so that what was
// read is what goes.
struct StoreFile {
    std::wstring source, target;
    std::wstring aside;  // the stamped name of an older file in the data folder
    platform::UniqueHandle held;
    DWORD attributes = 0;
    bool setAside = false, written = false, marked = false, attributesCleared = false;
};

std::wstring CopyCommand(const StoreFile& f) { return L"copy " + Quoted(f.source) + L" " + Quoted(f.target); }

// Read and delete access, reading shared only: until the move ends nobody
// else may change or remove the file. What stops it is told as the command
// it stops: its copy when the file cannot be read, its del when it can be
// read but not removed.
FileResult HoldSource(StoreFile& f) {
    f.attributes = GetFileAttributesW(f.source.c_str());
    f.held.reset(CreateFileW(f.source.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (f.held) return FileDone();
    const FileResult failed = LastFailed();
    const platform::UniqueHandle reader(CreateFileW(f.source.c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
    return Naming(failed, reader ? L"del " + Quoted(f.source) : CopyCommand(f));
}

// The held source read whole, up to what one copy in memory can take.
FileResult ReadHeld(StoreFile& f, WipedBytes& bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.held.get(), &size)) return LastFailed();
    if (size.QuadPart > 0x7FFFFFFF) return FileFailed(init::kErrTooLong, {}, {});
    bytes.bytes.assign(static_cast<std::size_t>(size.QuadPart), 0);
    std::size_t got = 0;
    while (got < bytes.bytes.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.bytes.size() - got, 1u << 20));
        if (!ReadFile(f.held.get(), bytes.bytes.data() + got, want, &n, nullptr)) return LastFailed();
        if (n == 0) return FileFailed(init::kErrIllegalCall, platform::SystemError(ERROR_HANDLE_EOF), {});
        got += n;
    }
    return FileDone();
}

bool MarkForDeletion(HANDLE h, bool on) {
    FILE_DISPOSITION_INFO d{};
    d.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &d, sizeof d) != FALSE;
}

// Puts back what the move did, the last file first: no source is marked
// any more, each copy is removed (its source is still there) and each
// older file has its own name again. A source that stays marked goes, so
// its copy stays too. An older file that cannot get its name back is
// added to what the failure names, under the name it keeps.
void Undo(std::vector<StoreFile>& files, std::wstring& named) {
    for (auto f = files.rbegin(); f != files.rend(); ++f) {
        if (f->marked && MarkForDeletion(f->held.get(), false)) f->marked = false;
        if (f->attributesCleared && SetFileAttributesW(f->source.c_str(), f->attributes)) f->attributesCleared = false;
        if (!f->marked && f->written && DeleteFileW(f->target.c_str())) f->written = false;
        if (f->setAside && !f->written && MoveFileExW(f->aside.c_str(), f->target.c_str(), 0)) f->setAside = false;
        if (f->setAside) named += L"\r" + Quoted(f->aside);
    }
}

}  // namespace

namespace {

// A failed move of the virtual store, every file put back: it names the
// command that failed, and the older files that kept their stamped names.
FileResult Undone(std::vector<StoreFile>& files, const FileResult& failed, std::wstring command) {
    Undo(files, command);
    return Naming(failed, command);
}

}  // namespace

FileResult MoveVirtualStoreFiles(const std::wstring& virtualFolder, const std::wstring& dataFolder,
                                 std::vector<std::wstring>* leftFolders) {
    const std::wstring from = StripTrailingBackslashes(virtualFolder), to = StripTrailingBackslashes(dataFolder);
    if (from.empty() || !platform::DirectoryExists(from)) return FileDone();
    if (to.empty() || !platform::DirectoryExists(to)) return FileDone();
    std::vector<std::wstring> names, subfolders;
    if (const FileResult listed = ListFolderFiles(from, names, &subfolders); !listed.Ok())
        return Naming(listed, L"dir " + Quoted(from));
    // All or nothing: every source is held, read and copied before any is
    // deleted, and an older file is renamed only once its source could be
    // held. On a failure every file is put back under its own name.
    std::vector<StoreFile> files(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        files[i].source = from + L"\\" + names[i];
        files[i].target = to + L"\\" + names[i];
        if (FileResult held = HoldSource(files[i]); !held.Ok()) return held;
    }
    for (StoreFile& f : files) {
        WipedBytes bytes;
        if (const FileResult read = ReadHeld(f, bytes); !read.Ok()) return Undone(files, read, CopyCommand(f));
        if (platform::FileExists(f.target)) {
            // The older file survives under a stamped name: nothing is lost.
            f.aside = f.target + L"." + init::TimestampName(LocalNow());
            if (!MoveFileExW(f.target.c_str(), f.aside.c_str(), 0))
                return Undone(files, LastFailed(), L"ren " + Quoted(f.target) + L" " + Quoted(f.aside));
            f.setAside = true;
        }
        if (platform::FileExists(f.target))
            return Undone(files, FileFailed(init::kErrExists, {}, {}), CopyCommand(f));
        std::uint32_t err = 0;
        if (!platform::WriteFileAtomic(f.target, bytes.bytes, err)) return Undone(files, Failed(err), CopyCommand(f));
        f.written = true;
    }
    for (StoreFile& f : files) {
        // Hidden and system files go as they are; a read-only one cannot
        // be deleted until it is no longer read-only.
        if (f.attributes != INVALID_FILE_ATTRIBUTES && (f.attributes & FILE_ATTRIBUTE_READONLY)) {
            if (!SetFileAttributesW(f.source.c_str(), f.attributes & ~FILE_ATTRIBUTE_READONLY))
                return Undone(files, LastFailed(), L"del " + Quoted(f.source));
            f.attributesCleared = true;
        }
        if (!MarkForDeletion(f.held.get(), true)) return Undone(files, LastFailed(), L"del " + Quoted(f.source));
        f.marked = true;
    }
    for (StoreFile& f : files) f.held.reset();  // the last handle: the source goes
    // A subfolder is not the program's and cannot be moved as a file: it
    // stays, and with it the folder, and the caller notes it. Every later
    // start would otherwise fail at the removal.
    if (!subfolders.empty()) {
        if (leftFolders) {
            for (const std::wstring& f : subfolders) leftFolders->push_back(from + L"\\" + f);
        }
        return FileDone();
    }
    if (!RemoveDirectoryW(from.c_str())) return Naming(LastFailed(), L"rmdir " + Quoted(from));
    return FileDone();
}

FileResult CopyProgramDataFiles(const std::wstring& programFolder, const std::wstring& dataFolder,
                                const std::vector<std::wstring>& names) {
    const std::wstring from = StripTrailingBackslashes(programFolder), to = StripTrailingBackslashes(dataFolder);
    if (!platform::DirectoryExists(from) || !platform::DirectoryExists(to)) return FileDone();
    for (const std::wstring& name : names) {
        const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        if (!platform::FileExists(source)) continue;
        // An existing data file is never overwritten.
        if (platform::FileExists(target)) continue;
        if (const FileResult copied = CopyWhole(source, target); !copied.Ok())
            return Naming(copied, L"copy " + Quoted(source) + L" " + Quoted(target));
    }
    return FileDone();
}

FileResult RunDataFolderStep(InitState& s, BusyGuard& guard) {
    if (!s.paths.isInstalled) return FileDone();
    const std::wstring data = StripTrailingBackslashes(s.paths.dataFolder);
    const std::wstring store = s.paths.virtualStoreFolder + s.paths.programFolderName;
    FileResult result = FileDone();
    // What is under way: named when the worker does not run to its end.
    std::wstring step = L"Create directory " + data;
    const platform::Outcome o = guard.Run([&] {
        if (FileResult made = EnsureFolder(data); !made.Ok()) {
            result = Naming(made, step);
            return;
        }
        step = L"move " + Quoted(store) + L" " + Quoted(data);
        if (s.dataStepBegins) s.dataStepBegins(step);
        std::vector<std::wstring> left;
        result = MoveVirtualStoreFiles(store, data, &left);
        const std::wstring log = init::ArchiveLogPath(s.paths.archiveFolder);
        // The log is a record only: a line that cannot be written stops nothing.
        for (const std::wstring& f : left) {
            const std::wstring line = L"Folder left in the virtual store; " + Quoted(f);
            platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(LocalNow(), line)));
        }
        if (!left.empty()) platform::Ignore(WriteTextFile(log, L""));
        step = L"copy " + Quoted(s.paths.programFolder) + L" " + Quoted(data);
        if (s.dataStepBegins) s.dataStepBegins(step);
        if (result.Ok()) result = CopyProgramDataFiles(s.paths.programFolder, data, {L"mvt.bmp", L"mvt.ini", L"mvt.phr", L"PAD"});
    });
    if (!o.Ok()) return FileFailed(init::kErrIllegalCall, o.System(), step);
    return result;
}
