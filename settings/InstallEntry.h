// How an installation in Program Files is named in the list of installed
// programs and in the start menu. The install helper writes these names and
// the uninstaller removes them again, so both take them from here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr wchar_t kUninstallKeyRoot[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr wchar_t kStartMenuFolderName[] = L"Morvantide";

// "Morvantide" for the folder Morvantide (any case), else
// "Morvantide in 'folder'".
std::wstring InstallEntryName(const std::wstring& folderName);
// "Morvantide", or "Morvantide_folder": the key below kUninstallKeyRoot.
std::wstring InstallKeyName(const std::wstring& folderName);

// The suite's program files go by their version blocks: a file of one of
// these names is the suite's only when FileDescription, InternalName and
// OriginalFilename are those of the suite's program of that name (any
// case). Setup, the install helper and the uninstaller replace or remove no
// other file of these names.
bool IsSuiteProgramName(const std::wstring& name);
bool IsSuiteProgramBlock(const std::wstring& name, const std::wstring& fileDescription,
                         const std::wstring& internalName, const std::wstring& originalFilename);
// The file at path by its name and version block (Windows only).
bool CarriesSuiteBlock(const std::wstring& path);

// "install.log" in the program folder names the files an installation put
// there; the uninstaller removes files of the suite's names that are not
// program files only when they are listed. ANSI, CR LF, a first line of its
// own so that a user's file of that name is never taken for it.
inline constexpr wchar_t kInstallLogName[] = L"install.log";
std::string InstallLogText(const std::vector<std::wstring>& names);
// The names listed, or nothing when the text is not such a log.
std::optional<std::vector<std::wstring>> ParseInstallLog(const std::string& text);
// The log after an installation put names there, keeping what the earlier
// log (when there is a file of that name) listed; nothing when that file is
// not such a log: it is the user's and stays.
std::optional<std::string> UpdatedInstallLog(const std::optional<std::string>& earlier,
                                             std::vector<std::wstring> names);

// Writes the folder's install.log: what this installation put there, with
// what an earlier log named. A user's file of that name stays (true); a
// failure, or a file of that name that cannot be read, leaves the file as
// it was (false, with the system's error in *error).
bool WriteInstallLog(const std::wstring& folder, const std::vector<std::wstring>& names,
                     std::uint32_t* error = nullptr);

// "install.journal" beside an update's files lists the second names the
// update makes ("<name>.~new": a new file not yet under its name;
// "<name>.~old": a copy of the old one), written whole before it makes
// any and removed once the update is over. What it lists is the suite's:
// the next setup finishes an update cut off anywhere, and the uninstaller
// takes them. A name at the root of the folder's drive (a starter) is
// listed with a "\" before it. ANSI, CR LF, a first line of its own.
inline constexpr wchar_t kUpdateJournalName[] = L"install.journal";
// "<name>.~new" or "<name>.~old" with a name before it.
bool IsSecondName(const std::wstring& name);
std::string UpdateJournalText(const std::vector<std::wstring>& entries);
// The entries listed, second names only; nothing when the text is no journal.
std::optional<std::vector<std::wstring>> ParseUpdateJournal(const std::string& text);
// A journal's entry for path: its name when it lies in folder, "\" and its
// name when it lies at the root of folder's drive, else empty. And back:
// the path an entry names (empty when it names none there).
std::wstring UpdateJournalEntry(const std::wstring& path, const std::wstring& folder);
std::wstring UpdateJournalPath(const std::wstring& entry, const std::wstring& folder);

// The journal in folder (Windows only). ours: there is one, and it is a
// journal; paths: what it lists. A file of that name that is no journal is
// the user's (foreign). False with the system's error when a file of that
// name cannot be read.
struct UpdateJournal {
    bool ours = false;
    bool foreign = false;
    std::vector<std::wstring> paths;
    bool Lists(const std::wstring& path) const;
};
bool ReadUpdateJournal(const std::wstring& folder, UpdateJournal& journal, std::uint32_t& error);
// Written whole: a temporary name, flushed, renamed over the old journal.
bool WriteUpdateJournal(const std::wstring& folder, const std::vector<std::wstring>& paths, std::uint32_t& error);
bool RemoveUpdateJournal(const std::wstring& folder, std::uint32_t& error);
