/*
 * Names an install folder's entry and key, tells the suite's own programs by file name and by
 * their version fields, and writes and reads two text files. The install log and the update
 * journal share one layout: a heading line, then one name a line, narrowed to single bytes on
 * writing and widened again on reading. Reading checks the heading and keeps only names that stay
 * in the folder, or for the journal also at the drive's root. UpdateJournalEntry and
 * UpdateJournalPath turn full paths into journal entries and back.
 */
#include "settings/InstallEntry.h"

#include "platform/Path.h"

namespace {

constexpr char kLogHeading[] = "Morvantide installation";
constexpr char kJournalHeading[] = "Morvantide update journal";

// A program is recognised only when its name, file description and internal name all match one
// row.
const struct {
    const wchar_t* name;
    const wchar_t* fileDescription;
    const wchar_t* internalName;
} kSuitePrograms[] = {
    {L"mvt.exe", L"Morvantide-Encryption", L"mvt"},
    {L"init.exe", L"Morvantide-Initialization", L"init"},
    {L"uninstall.exe", L"Morvantide-Uninstall", L"uninstall"},
    {L"Morvantide.exe", L"Morvantide-Starter", L"mvtusb"},
};

// Path case never matters: both sides are lowered before comparing.
bool Same(const std::wstring& a, const std::wstring& b) { return LowerPath(a) == LowerPath(b); }

bool IsPlainProduct(const std::wstring& folderName) { return LowerPath(folderName) == L"morvantide"; }
}  // namespace

std::wstring InstallEntryName(const std::wstring& folderName) {
    // A folder "Tools" gives an entry ending in " in 'Tools'"; a folder named as the product, in
    // any case, gives the plain name.
    return IsPlainProduct(folderName) ? L"Morvantide" : L"Morvantide in '" + folderName + L"'";
}

std::wstring InstallKeyName(const std::wstring& folderName) {
    return IsPlainProduct(folderName) ? L"Morvantide" : L"Morvantide_" + folderName;
}

bool IsSuiteProgramName(const std::wstring& name) {
    for (const auto& p : kSuitePrograms) {
        if (Same(name, p.name)) return true;
    }
    return false;
}

bool IsSuiteProgramBlock(const std::wstring& name, const std::wstring& fileDescription,
                         const std::wstring& internalName, const std::wstring& originalFilename) {
    for (const auto& p : kSuitePrograms) {
        // The first row with this name decides; a name that no row lists is never a suite program,
        // whatever its fields.
        if (Same(name, p.name))
            return Same(fileDescription, p.fileDescription) && Same(internalName, p.internalName) &&
                   Same(originalFilename, p.name);
    }
    return false;
}

namespace {

// The log and the journal: a heading line, then one name a line (Latin-1).
std::string HeadedLines(const char* heading, const std::vector<std::wstring>& lines) {
    std::string t = std::string(heading) + "\r\n";
    for (const std::wstring& n : lines) {
        // Each character keeps only its low byte, so a name reads back the same only while it
        // stays within Latin-1.
        for (wchar_t c : n) t.push_back(static_cast<char>(c));
        t += "\r\n";
    }
    return t;
}

// The lines under the heading; none when the first line is not the heading.
std::optional<std::vector<std::string>> LinesUnder(const char* heading, const std::string& text) {
    std::vector<std::string> lines;
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Splitting on LF and dropping a CR before it reads CR LF and LF alike; a final line break
        // adds no empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        if (first) {
            // The heading must match exactly, case included; empty text has no heading and also
            // gives none.
            if (line != heading) return std::nullopt;
            first = false;
            continue;
        }
        lines.push_back(std::move(line));
    }
    if (first) return std::nullopt;
    return lines;
}

}  // namespace

std::string InstallLogText(const std::vector<std::wstring>& names) { return HeadedLines(kLogHeading, names); }

std::optional<std::vector<std::wstring>> ParseInstallLog(const std::string& text) {
    const auto lines = LinesUnder(kLogHeading, text);
    if (!lines) return std::nullopt;
    std::vector<std::wstring> names;
    for (const std::string& line : *lines) {
        // Only plain names: nothing that reaches out of the folder.
        if (line.empty() || line.find_first_of("\\/:") != std::string::npos || line == "." || line == "..") continue;
        names.emplace_back(line.begin(), line.end());
    }
    return names;
}

std::optional<std::string> UpdatedInstallLog(const std::optional<std::string>& earlier,
                                             std::vector<std::wstring> names) {
    if (earlier) {
        // An earlier log that cannot be read gives no text at all, so it is never replaced by a
        // partial one.
        const auto listed = ParseInstallLog(*earlier);
        if (!listed) return std::nullopt;
        for (const std::wstring& n : *listed) {
            bool known = false;
            for (const std::wstring& m : names) known = known || Same(m, n);
            // The given names keep their order and earlier ones follow: given "a.dll" and an
            // earlier "A.DLL", "b.txt", the log lists "a.dll", "b.txt".
            if (!known) names.push_back(n);
        }
    }
    return InstallLogText(names);
}

bool IsSecondName(const std::wstring& name) {
    // Something must stand before the suffix: ".~new" alone is no second name.
    if (name.size() <= 5) return false;
    const std::wstring tail = LowerPath(name.substr(name.size() - 5));
    return tail == L".~new" || tail == L".~old";
}

std::string UpdateJournalText(const std::vector<std::wstring>& entries) {
    return HeadedLines(kJournalHeading, entries);
}

std::optional<std::vector<std::wstring>> ParseUpdateJournal(const std::string& text) {
    const auto lines = LinesUnder(kJournalHeading, text);
    if (!lines) return std::nullopt;
    std::vector<std::wstring> entries;
    for (const std::string& line : *lines) {
        // A second name in the folder or at the drive's root, nothing that
        // reaches anywhere else.
        const std::string name = !line.empty() && line[0] == '\\' ? line.substr(1) : line;
        if (name.find_first_of("\\/:") != std::string::npos) continue;
        const std::wstring wide(line.begin(), line.end());
        if (IsSecondName(std::wstring(name.begin(), name.end()))) entries.push_back(wide);
    }
    return entries;
}

namespace {

// "X:" of a folder on a drive letter, else empty.
std::wstring DriveOf(const std::wstring& folder) {
    // "E:\Tools" gives "E:"; a share path gives empty, and its root entries then lead nowhere.
    if (folder.size() < 2 || folder[1] != L':') return {};
    return folder.substr(0, 2);
}

}  // namespace

std::wstring UpdateJournalEntry(const std::wstring& path, const std::wstring& folder) {
    const std::wstring name = NameOf(path);
    const std::wstring where = LowerPath(StripTrailingBackslashes(FolderOf(path)));
    // With folder "E:\Tools\", "e:\tools\x.~new" gives "x.~new" and "E:\x.~old" gives "\x.~old";
    // any other folder gives empty.
    if (where == LowerPath(StripTrailingBackslashes(folder))) return name;
    const std::wstring drive = DriveOf(folder);
    if (!drive.empty() && where == LowerPath(drive)) return L"\\" + name;
    return {};
}

std::wstring UpdateJournalPath(const std::wstring& entry, const std::wstring& folder) {
    if (entry.empty()) return {};
    // "x.~new" under "E:\Tools\" becomes "E:\Tools\x.~new"; "\x.~old" becomes "E:\x.~old".
    if (entry[0] != L'\\') return StripTrailingBackslashes(folder) + L"\\" + entry;
    const std::wstring drive = DriveOf(folder);
    return drive.empty() ? std::wstring() : drive + entry;
}

bool UpdateJournal::Lists(const std::wstring& path) const {
    for (const std::wstring& p : paths) {
        // Whole paths are compared without regard to case.
        if (LowerPath(p) == LowerPath(path)) return true;
    }
    return false;
}
