// What the backup of the program files decides without a window: which
// files make up the installation, the dated folder they go to, the name
// each gets there, and how a row reports its outcome. Portable; the dialog
// is in SaveProgramFiles_win.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The files that make up the installation, as the program names them;
// empty for one it has no name for.
struct BackupSources {
    std::wstring program;  // the running program
    std::wstring padProgram;
    std::wstring copyProgram;
    std::wstring initProgram;
    std::wstring splashPicture;
    std::wstring settingsFile;
    std::wstring phraseFile;
    std::wstring pad;
};

// The files of the installation in the order the list shows them, those
// that exist only: the running program, the PAD generator, the copy and
// initialisation programs, the splash picture, the settings, passphrase and
// PAD files.
std::vector<std::wstring> BackupCandidates(const BackupSources& sources,
                                           const std::function<bool(const std::wstring&)>& exists);

// parent\yyyymmdd_hhmmss_vVERSION, with one backslash whatever the parent ends with.
std::wstring BackupFolderName(const std::wstring& parent, const std::wstring& timestamp, const std::wstring& version);

// Where a file goes in the backup folder: a program (".exe" in any case)
// is stored as ".ex_", so that the backup holds nothing runnable.
std::wstring BackupTargetPath(const std::wstring& folder, const std::wstring& source);

// The status of a row after the copy: "ERROR <number>", "VERIFY ERROR" or okText.
std::wstring BackupRowStatus(std::int32_t error, std::int32_t verifyOk, const std::wstring& okText);

// Progress in percent, 0 to 100; 0 while nothing is to be copied.
int BackupPercent(std::int64_t done, std::int64_t total);
