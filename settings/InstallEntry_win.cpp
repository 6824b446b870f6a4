/*
 * Windows side of the install entries: it checks a file's version block against the suite's
 * program identity, merges and writes the folder's install.log, and reads, writes and removes the
 * update journal. Both files are written through platform::WriteFileAtomic. A file that is not
 * found counts as absent, while any other read error stops the call. Journal paths become entries
 * relative to the folder on writing and turn back into full paths on reading, so paths outside the
 * folder and its drive's root are left out.
 */
#include "settings/InstallEntry.h"

#include <windows.h>

#include "platform/File.h"
#include "platform/Path.h"
#include "settings/FileVersionInfo.h"

// False when the version block cannot be loaded with its strings; otherwise the file's own name
// and its three strings go to IsSuiteProgramBlock.
bool CarriesSuiteBlock(const std::wstring& path) {
    C_FILE_VERSION_INFO info;
    if (!info.LoadWithStrings(path)) return false;
    return IsSuiteProgramBlock(NameOf(path), info.FileDescription(), info.InternalName(), info.OriginalFilename());
}

bool WriteInstallLog(const std::wstring& folder, const std::vector<std::wstring>& names, std::uint32_t* error) {
    std::wstring path = folder;
    // The backslash is added only when missing, so "C:\App" and "C:\App\" both give
    // "C:\App\install.log"; an empty folder gives the bare name.
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += kInstallLogName;
    std::vector<std::uint8_t> old;
    std::uint32_t err = 0;
    // Copies err into *error only when the caller passed a pointer, and always returns false.
    const auto failed = [&] {
        if (error) *error = err;
        return false;
    };
    std::optional<std::string> earlier;
    // When the file or path is not found, earlier stays empty and the new log lists only names.
    if (platform::ReadWholeFile(path, old, err)) earlier = std::string(old.begin(), old.end());
    // A file of that name that cannot be read may be the user's: it stays.
    else if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return failed();
    // Empty when the earlier file is not such a log; then nothing is written.
    const std::optional<std::string> text = UpdatedInstallLog(earlier, names);
    if (!text) return true;  // the user's own file of that name stays
    if (!platform::WriteFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}, err))
        return failed();
    return true;
}

namespace {

std::wstring JournalFile(const std::wstring& folder) {
    return StripTrailingBackslashes(folder) + L"\\" + kUpdateJournalName;
}

}  // namespace

// Reset first, so a missing journal returns true with ours and foreign both false and no paths.
bool ReadUpdateJournal(const std::wstring& folder, UpdateJournal& journal, std::uint32_t& error) {
    journal = {};
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(JournalFile(folder), bytes, error))
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    const std::optional<std::vector<std::wstring>> entries = ParseUpdateJournal(std::string(bytes.begin(), bytes.end()));
    journal.ours = entries.has_value();
    journal.foreign = !journal.ours;
    // A foreign file yields no paths; entries that UpdateJournalPath maps to nothing are dropped.
    for (const std::wstring& e : entries.value_or(std::vector<std::wstring>{})) {
        const std::wstring path = UpdateJournalPath(e, folder);
        if (!path.empty()) journal.paths.push_back(path);
    }
    return true;
}

// Paths that give an empty entry are left out, so the journal can be written with no entries at
// all.
bool WriteUpdateJournal(const std::wstring& folder, const std::vector<std::wstring>& paths, std::uint32_t& error) {
    std::vector<std::wstring> entries;
    for (const std::wstring& p : paths) {
        const std::wstring e = UpdateJournalEntry(p, folder);
        if (!e.empty()) entries.push_back(e);
    }
    const std::string text = UpdateJournalText(entries);
    return platform::WriteFileAtomic(JournalFile(folder),
                                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
}

bool RemoveUpdateJournal(const std::wstring& folder, std::uint32_t& error) {
    // A missing journal counts as removed, but error still holds the not-found code.
    return platform::RemoveFile(JournalFile(folder), error) || error == ERROR_FILE_NOT_FOUND;
}
