// File times for the tests of the copy and the backup, and the backup's
// files as the main window names them.
#pragma once
#include <cstdint>
#include <string>

#include "app/SaveProgramFiles.h"

struct MainProgram;

namespace savetest {

// 2012, far from now: a copy keeps it, a freshly written file would not.
constexpr std::uint64_t kOldStamp = 130000000000000000ull;

// Sets the file's last-write time (FILETIME units); false when it cannot.
bool SetLastWrite(const std::wstring& path, std::uint64_t when);
// The file's last-write time, 0 when it cannot be read.
std::uint64_t LastWrite(const std::wstring& path);
// The file's creation time: set (false when it cannot be) and read (0 when
// it cannot be). Not every file system keeps one that can be set.
bool SetCreation(const std::wstring& path, std::uint64_t when);
std::uint64_t Creation(const std::wstring& path);

// The installation's files of a bound program, as its main window hands
// them to the backup.
BackupSources SourcesOf(const MainProgram& program);

}  // namespace savetest
