// The initialisation program on Win32: its file routines, the steps that
// run on workers, the dialog and the main routine.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "init/InitState.h"
#include "platform/Outcome.h"
#include "ui/ProgramShellWin.h"

class BusyGuard;

//// File routines: a FileResult, whose value is the file error the log describes ////

using init::FileResult;

// Done when the folder is there: value 0 when it was made, kErrExists when
// it was there already. A file of that name is an error (kErrAccess), never
// taken for the folder.
FileResult EnsureFolder(const std::wstring& path);
// The size of an existing file; 0 for none, for an empty path and from 4 GiB.
std::int32_t FileSizeOf(const std::wstring& path);
// Bytes that may be key material (a PAD, a mvt.phr): wiped before they are
// freed, the vector's whole capacity.
struct WipedBytes {
    std::vector<std::uint8_t> bytes;
    WipedBytes() = default;
    ~WipedBytes();
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
};
// A file that its format allows at most limit bytes, read whole; Failed
// with the file error of a failed open or read, or kErrTooLong for a longer
// file, which is faulty. Never more than limit + 1 bytes are read.
FileResult ReadBoundedFile(const std::wstring& path, std::size_t limit, WipedBytes& out);
// Refused (kErrExists) when the target exists: nothing copied. Failed with
// kErrTooLong when the source is longer than limit. The copy is written
// whole under a temporary name and renamed, or not at all; the bytes are wiped.
FileResult CopyFileIfAbsent(const std::wstring& source, const std::wstring& target, std::size_t limit);
// Appends text and CR LF as UTF-16LE without a mark, creating the file.
FileResult WriteTextFile(const std::wstring& path, const std::wstring& text);
// Subfolder names, lower-cased, links and junctions left out; Failed with
// kErrAccess when the folder cannot be listed, and with the file error of
// its reason, nothing listed, when the listing stops part-way. Serialised
// process-wide.
FileResult ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& names);
// The files (hidden and system ones too) and, apart, the subfolders of a
// folder, none when the folder is missing; Failed, nothing listed, with the
// listing's file error when it cannot be listed whole.
FileResult ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files,
                           std::vector<std::wstring>* subfolders = nullptr);
platform::LocalDateTime LocalNow();

//// Steps ////

// The checks run their worker through the guard; minimum seconds keep the
// hourglass seen. A check that turns Accept away is Refused with its text
// and what it names (InitState::Told says it).
platform::Outcome RunPreparingStep(InitState& s, BusyGuard& guard, HWND dialog, double minimumSeconds);
platform::Outcome RunArchiveCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds);
platform::Outcome RunBackupStep(InitState& s, BusyGuard& guard, double minimumSeconds);
// The PAD and passphrase-file check: Failed naming the file that does not
// load, with its file error when it could not be read. A mvt.phr that was
// read (faulty, or whole for another PAD) may be set aside by the run.
struct PadPhraseFound {
    init::FileError error;
    bool phraseFileMayBeSetAside = false;
};
platform::Result<PadPhraseFound> RunPadPhraseCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds);
// The data folder, the virtual-store move and the data-file copy of the
// installed mode; Failed naming the command that failed, with its file error.
FileResult RunDataFolderStep(InitState& s, BusyGuard& guard);
// The run on its worker; Failed as RunInitialisation says, or naming what
// was under way when its worker stopped.
FileResult RunInitStartStep(InitState& s, BusyGuard& guard, HWND dialog);

// The PAD check value that a mvt.phr holds, read from one record at most
// and wiped; none when the file is no whole passphrase file.
std::optional<init::PadCheck> PhraseFilePadCheck(const std::wstring& phr);

// Digest of one file through the list hasher: Done, or Failed with the
// file error the log shows (kErrIllegalCall when the hash was cancelled,
// else kErrInternal).
FileResult FileSha256Hex(const std::wstring& path, std::string& digest);

// The jobs of the data folder; a failure names the command that failed.
FileResult MoveVirtualStoreFiles(const std::wstring& virtualFolder, const std::wstring& dataFolder,
                                 std::vector<std::wstring>* leftFolders = nullptr);
FileResult CopyProgramDataFiles(const std::wstring& programFolder, const std::wstring& dataFolder,
                                const std::vector<std::wstring>& names);

// The body of the run, on its worker: Done, or Failed with what the user
// is told of it (InitState::Told).
FileResult RunInitialisation(InitState& s, HWND dialog);
// Writes the PAD buffer under a temporary name beside path, flushed, then
// renamed; Failed with the file error, nothing left behind.
FileResult WritePadFile(InitState& s, HWND progressBar, std::uint64_t total, std::uint64_t& counter,
                        std::uint64_t& written, const std::wstring& path);

//// The dialogs ////

// The dialog's end codes, which are init's exit codes too.
constexpr INT_PTR kInitDone = 1;
constexpr INT_PTR kInitNotDone = 2;
// Done when the run ended well; Cancelled when the user declined or the
// end came; Failed as the step that failed ended (also in s.failed).
FileResult ShowInitDialog(InitState& s);
// Done when the user entered a first passphrase (then in s.passphrase,
// scrambled); Cancelled otherwise.
platform::Outcome EnterFirstPassphrase(HWND owner, InitState& s);

// While it lives, a fault's wipe (the shell's) overwrites the state's
// passphrase and PAD bytes and frees its key memory.
class InitFaultWipe {
  public:
    explicit InitFaultWipe(InitState& s);
    ~InitFaultWipe();
    InitFaultWipe(const InitFaultWipe&) = delete;
    InitFaultWipe& operator=(const InitFaultWipe&) = delete;
};
// The state a fault's wipe reaches now; none outside its arming. Tests
// read through it what the wipe of the started program left.
InitState* FaultWipeState();
// init's paths from where it runs and the system's folders.
init::InitPaths SystemInitPaths(const std::wstring& programFile);
// init's program shell: its caption, controls and the wipe above.
ProgramShell InitProgramShell();

int InitMain(HINSTANCE instance, const std::wstring& commandLine);
