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

//// File routines: 0 or a file error number ////

// 0 when it created the folder, 58 when a folder of that name exists; a
// file of that name is an error (75), never taken for the folder.
int EnsureFolder(const std::wstring& path);
// The size of an existing file; 0 for none, for an empty path and from 4 GiB.
std::int32_t FileSizeOf(const std::wstring& path);
int DeleteFileCode(const std::wstring& path);
// Bytes that may be key material (a PAD, a mvt.phr): wiped before they are
// freed, the vector's whole capacity.
struct WipedBytes {
    std::vector<std::uint8_t> bytes;
    WipedBytes() = default;
    ~WipedBytes();
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
};
// A file that its format allows at most limit bytes, read whole: 0, the file
// error number of a failed open or read, or kErrTooLong for a longer file,
// which is faulty. Never more than limit + 1 bytes are read.
int ReadBoundedFile(const std::wstring& path, std::size_t limit, WipedBytes& out);
// 58 when the target exists (nothing copied), kErrTooLong when the source is
// longer than limit. The copy is written whole under a temporary name and
// renamed, or not at all; the bytes are wiped.
int CopyFileIfAbsent(const std::wstring& source, const std::wstring& target, std::size_t limit);
// Appends text and CR LF as UTF-16LE without a mark, creating the file.
int WriteTextFile(const std::wstring& path, const std::wstring& text);
// Subfolder names, lower-cased, links and junctions left out; Failed,
// showing 75, when the folder cannot be listed, and with the file error
// number of its reason, nothing listed, when the listing stops part-way.
// Serialised process-wide.
platform::Outcome ListSubfolders(const std::wstring& folder, std::vector<std::wstring>& names);
// The files (hidden and system ones too) and, apart, the subfolders of a
// folder, none when the folder is missing; Failed, nothing listed, with the
// listing's file error number when it cannot be listed whole.
platform::Outcome ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files,
                                  std::vector<std::wstring>* subfolders = nullptr);
platform::LocalDateTime LocalNow();

//// Steps: Done, or Failed with what the message shows; state.report holds the detail ////

// Each runs its worker through the guard; minimum seconds keep the hourglass
// seen. A check's failure shows a text id.
platform::Outcome RunPreparingStep(InitState& s, BusyGuard& guard, HWND dialog, double minimumSeconds);
platform::Outcome RunArchiveCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds);
platform::Outcome RunBackupStep(InitState& s, BusyGuard& guard, double minimumSeconds);
// The PAD and passphrase-file check; true when a whole passphrase file
// names another PAD (it fails then too, telling so).
platform::Result<bool> RunPadPhraseCheckStep(InitState& s, BusyGuard& guard, double minimumSeconds);
// The data folder, the virtual-store move and the data-file copy of the
// installed mode; a failure shows an error number.
platform::Outcome RunDataFolderStep(InitState& s, BusyGuard& guard);
// The run on its worker; a failure shows an error number.
platform::Outcome RunInitStartStep(InitState& s, BusyGuard& guard, HWND dialog);

// The PAD check value that a mvt.phr holds, read from one record at most
// and wiped; none when the file is no whole passphrase file.
std::optional<init::PadCheck> PhraseFilePadCheck(const std::wstring& phr);

// Digest of one file through the list hasher: Done, or Failed with the
// error number the log shows (5 when the hash was cancelled, else 51).
platform::Outcome FileSha256Hex(const std::wstring& path, std::string& digest);

// The jobs of the data folder; a failure shows an error number and sets
// the report to its last command text.
platform::Outcome MoveVirtualStoreFiles(const std::wstring& virtualFolder, const std::wstring& dataFolder,
                                        std::wstring& report, std::vector<std::wstring>* leftFolders = nullptr);
platform::Outcome CopyProgramDataFiles(const std::wstring& programFolder, const std::wstring& dataFolder,
                                       std::wstring& report, const std::vector<std::wstring>& names);

// The body of the run, on its worker: Done, or Failed with the error
// number the report shows (the report says the rest).
platform::Outcome RunInitialisation(InitState& s, HWND dialog);
// Writes the PAD buffer under a temporary name beside path, flushed, then
// renamed; Failed with an error number, nothing left behind.
platform::Outcome WritePadFile(InitState& s, HWND progressBar, std::uint64_t total, std::uint64_t& counter,
                               std::uint64_t& written, const std::wstring& path);

//// The dialog ////

constexpr INT_PTR kInitDone = 1;
constexpr INT_PTR kInitNotDone = 2;
INT_PTR ShowInitDialog(InitState& s);
// 1 when the user entered a first passphrase (then in s.passphrase, scrambled).
int ShowFirstPassphraseEntry(HWND owner, InitState& s);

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
