// Installed mode: the data folder under the user's application data, the
// files that Windows redirected into the virtual store moved into it, and
// data files that lie beside the program copied into it.
#include <windows.h>

#include "init/InitWin.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "ui/BusyGuardWin.h"

using init::Quoted;

namespace {

// The copy of a moved file: written whole under a temporary name, never
// over an existing target; the bytes, maybe key material, wiped. A file is
// moved as it is, whatever it holds (a faulty key file is the checks' to
// find), up to what one copy in memory can take.
platform::Outcome CopyWhole(const std::wstring& source, const std::wstring& target) {
    WipedBytes bytes;
    if (const int e = ReadBoundedFile(source, 0x7FFFFFFF, bytes); e != 0) return platform::Outcome::Failed(e, {}, source);
    std::uint32_t err = 0;
    if (!platform::WriteFileAtomic(target, bytes.bytes, err))
        return platform::Outcome::Failed(init::FileErrorOf(err), platform::SystemError(err), target);
    return platform::Outcome::Done();
}

}  // namespace

platform::Outcome MoveVirtualStoreFiles(const std::wstring& virtualFolder, const std::wstring& dataFolder,
                                        std::wstring& report, std::vector<std::wstring>* leftFolders) {
    using platform::Outcome;
    report.clear();
    const std::wstring from = StripTrailingBackslashes(virtualFolder), to = StripTrailingBackslashes(dataFolder);
    if (from.empty() || !platform::DirectoryExists(from)) return Outcome::Done();
    if (to.empty() || !platform::DirectoryExists(to)) return Outcome::Done();
    std::vector<std::wstring> files, subfolders;
    const Outcome listed = ListFolderFiles(from, files, &subfolders);
    std::wstring last;
    for (const std::wstring& name : files) {
        const std::wstring source = from + L"\\" + name;
        const std::wstring target = to + L"\\" + name;
        if (platform::FileExists(target)) {
            // The older file survives under a stamped name: nothing is lost.
            const std::wstring kept = target + L"." + init::TimestampName(LocalNow());
            last = L"ren " + Quoted(target) + L" " + Quoted(kept);
            if (!MoveFileExW(target.c_str(), kept.c_str(), 0)) {
                const DWORD error = GetLastError();
                report = last;
                return Outcome::Failed(init::FileErrorOf(error), platform::SystemError(error), target);
            }
        }
        last = L"copy " + Quoted(source) + L" " + Quoted(target);
        if (platform::FileExists(target)) {
            report = last;
            return Outcome::Failed(init::kErrExists, {}, target);
        }
        if (Outcome copied = CopyWhole(source, target); !copied.Ok()) {
            report = last;
            return copied;
        }
        last = L"del " + Quoted(source);
        SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);  // hidden, system or read-only files too
        if (const int e = DeleteFileCode(source); e != 0) {
            report = last;
            return Outcome::Failed(e, {}, source);
        }
    }
    if (!listed.Ok()) {
        report = L"dir " + Quoted(from);
        return listed;
    }
    // A subfolder is not the program's and cannot be moved as a file: it
    // stays, and with it the folder, and the caller notes it. Every later
    // start would otherwise fail at the removal.
    if (!subfolders.empty()) {
        if (leftFolders) {
            for (const std::wstring& f : subfolders) leftFolders->push_back(from + L"\\" + f);
        }
        return Outcome::Done();
    }
    last = L"rmdir " + Quoted(from);
    if (!RemoveDirectoryW(from.c_str())) {
        const DWORD error = GetLastError();
        report = last;
        return Outcome::Failed(init::FileErrorOf(error), platform::SystemError(error), from);
    }
    return Outcome::Done();
}

platform::Outcome CopyProgramDataFiles(const std::wstring& programFolder, const std::wstring& dataFolder,
                                       std::wstring& report, const std::vector<std::wstring>& names) {
    report.clear();
    const std::wstring from = StripTrailingBackslashes(programFolder), to = StripTrailingBackslashes(dataFolder);
    if (!platform::DirectoryExists(from) || !platform::DirectoryExists(to)) return platform::Outcome::Done();
    for (const std::wstring& name : names) {
        const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        if (!platform::FileExists(source)) continue;
        // An existing data file is never overwritten.
        if (platform::FileExists(target)) continue;
        if (platform::Outcome copied = CopyWhole(source, target); !copied.Ok()) {
            report = L"copy " + Quoted(source) + L" " + Quoted(target);
            return copied;
        }
    }
    return platform::Outcome::Done();
}

platform::Outcome RunDataFolderStep(InitState& s, BusyGuard& guard) {
    if (!s.paths.isInstalled) return platform::Outcome::Done();
    const std::wstring data = StripTrailingBackslashes(s.paths.dataFolder);
    const std::wstring store = s.paths.virtualStoreFolder + s.paths.programFolderName;
    platform::Outcome result = platform::Outcome::Done();
    std::wstring report;
    // What is under way: the report of a worker that does not run to its end.
    std::wstring step = L"Create directory " + data;
    const platform::Outcome o = guard.Run([&] {
        const int e = EnsureFolder(data);
        if (e != 0 && e != init::kErrExists) {
            result = platform::Outcome::Failed(e, {}, data);
            report = step + L"\r\r\r" + s.texts.GetText(itxt::kSystemError) + init::FileErrorDescription(e);
            return;
        }
        step = L"move " + Quoted(store) + L" " + Quoted(data);
        if (s.dataStepBegins) s.dataStepBegins(step);
        std::vector<std::wstring> left;
        result = MoveVirtualStoreFiles(store, data, report, &left);
        const std::wstring log = init::ArchiveLogPath(s.paths.archiveFolder);
        // The log is a record only: a line that cannot be written stops nothing.
        for (const std::wstring& f : left) {
            const std::wstring line = L"Folder left in the virtual store; " + Quoted(f);
            platform::Ignore(WriteTextFile(log, init::ArchiveLogLine(LocalNow(), line)));
        }
        if (!left.empty()) platform::Ignore(WriteTextFile(log, L""));
        step = L"copy " + Quoted(s.paths.programFolder) + L" " + Quoted(data);
        if (s.dataStepBegins) s.dataStepBegins(step);
        if (result.Ok())
            result = CopyProgramDataFiles(s.paths.programFolder, data, report, {L"mvt.bmp", L"mvt.ini", L"mvt.phr", L"PAD"});
    });
    if (!o.Ok()) {
        s.report = step + L"\r\r" + init::FileErrorDescription(init::kErrIllegalCall);
        return platform::Outcome::Failed(init::kErrIllegalCall, o.System());
    }
    s.report = report;
    return result;
}
