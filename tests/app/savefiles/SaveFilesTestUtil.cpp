/*
 * Sets or reads one of a file's times through platform::File. A pointer to a member of
 * platform::FileTimes picks the time, so the last-write and creation helpers share one
 * open-then-set and one open-then-get path. SourcesOf collects the backup's sources from a
 * program's paths, its settings file and its phrase file.
 */
#include "SaveFilesTestUtil.h"

#include "app/MainProgram.h"
#include "platform/File.h"

namespace savetest {

namespace {

using Time = std::uint64_t platform::FileTimes::*;

// Sets the one time; the others are left 0, which leaves them as they are.
bool SetTime(const std::wstring& path, Time which, std::uint64_t when) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    t.*which = when;
    // The file is opened read-write with no sharing, because setting times needs write access. A
    // failure to open or to set gives false.
    return f.Open(path, platform::Access::ReadWrite, platform::Disposition::OpenExisting, platform::kShareNone, 0,
                  err) &&
           f.SetTimes(t, err);
}

std::uint64_t GetTime(const std::wstring& path, Time which) {
    platform::File f;
    std::uint32_t err = 0;
    platform::FileTimes t;
    // Read access with read sharing is enough here. A failed open or read returns 0, which a
    // caller cannot tell from a stored time of 0.
    if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead, 0, err) ||
        !f.GetTimes(t, err))
        return 0;
    return t.*which;
}

}  // namespace

bool SetLastWrite(const std::wstring& path, std::uint64_t when) {
    return SetTime(path, &platform::FileTimes::lastWrite, when);
}
std::uint64_t LastWrite(const std::wstring& path) { return GetTime(path, &platform::FileTimes::lastWrite); }

bool SetCreation(const std::wstring& path, std::uint64_t when) {
    return SetTime(path, &platform::FileTimes::creation, when);
}
std::uint64_t Creation(const std::wstring& path) { return GetTime(path, &platform::FileTimes::creation); }

BackupSources SourcesOf(const MainProgram& program) {
    const MainPaths& p = program.State.Paths;
    return {.program = p.ProgramPath,
            .padProgram = p.PadProgramPath,
            .copyProgram = p.CopyProgramPath,
            .initProgram = p.InitProgramPath,
            .splashPicture = p.SplashBitmapPath,
            .settingsFile = program.Objects.IniFile.IniPath(),
            .phraseFile = program.Objects.PhraseFile.GetPhraseFileName(),
            .pad = p.PadPath};
}

}  // namespace savetest
