#include "settings/InstallEntry.h"

#include "platform/Path.h"

namespace {

constexpr char kLogHeading[] = "Morvantide installation";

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

bool Same(const std::wstring& a, const std::wstring& b) { return LowerPath(a) == LowerPath(b); }

bool IsPlainProduct(const std::wstring& folderName) { return LowerPath(folderName) == L"morvantide"; }
}  // namespace

std::wstring InstallEntryName(const std::wstring& folderName) {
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
        if (Same(name, p.name))
            return Same(fileDescription, p.fileDescription) && Same(internalName, p.internalName) &&
                   Same(originalFilename, p.name);
    }
    return false;
}

std::string InstallLogText(const std::vector<std::wstring>& names) {
    std::string t = std::string(kLogHeading) + "\r\n";
    for (const std::wstring& n : names) {
        for (wchar_t c : n) t.push_back(static_cast<char>(c));
        t += "\r\n";
    }
    return t;
}

std::optional<std::vector<std::wstring>> ParseInstallLog(const std::string& text) {
    std::vector<std::wstring> names;
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        if (first) {
            if (line != kLogHeading) return std::nullopt;
            first = false;
            continue;
        }
        // Only plain names: nothing that reaches out of the folder.
        if (line.empty() || line.find_first_of("\\/:") != std::string::npos || line == "." || line == "..") continue;
        names.emplace_back(line.begin(), line.end());
    }
    if (first) return std::nullopt;
    return names;
}

std::optional<std::string> UpdatedInstallLog(const std::optional<std::string>& earlier,
                                             std::vector<std::wstring> names) {
    if (earlier) {
        const auto listed = ParseInstallLog(*earlier);
        if (!listed) return std::nullopt;
        for (const std::wstring& n : *listed) {
            bool known = false;
            for (const std::wstring& m : names) known = known || Same(m, n);
            if (!known) names.push_back(n);
        }
    }
    return InstallLogText(names);
}
