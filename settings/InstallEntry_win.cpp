#include "settings/InstallEntry.h"

#include <windows.h>

#include "platform/File.h"
#include "platform/Path.h"
#include "settings/FileVersionInfo.h"

bool CarriesSuiteBlock(const std::wstring& path) {
    C_FILE_VERSION_INFO info;
    if (!info.LoadWithStrings(path)) return false;
    return IsSuiteProgramBlock(NameOf(path), info.FileDescription(), info.InternalName(), info.OriginalFilename());
}

bool WriteInstallLog(const std::wstring& folder, const std::vector<std::wstring>& names, std::uint32_t* error) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += kInstallLogName;
    std::vector<std::uint8_t> old;
    std::uint32_t err = 0;
    const auto failed = [&] {
        if (error) *error = err;
        return false;
    };
    std::optional<std::string> earlier;
    if (platform::ReadWholeFile(path, old, err)) earlier = std::string(old.begin(), old.end());
    // A file of that name that cannot be read may be the user's: it stays.
    else if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return failed();
    const std::optional<std::string> text = UpdatedInstallLog(earlier, names);
    if (!text) return true;  // the user's own file of that name stays
    if (!platform::WriteFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}, err))
        return failed();
    return true;
}
