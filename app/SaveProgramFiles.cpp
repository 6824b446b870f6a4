/*
 * Pure helpers for backing up the installation, with no window involved. They keep only the named
 * files that exist, build the dated folder and each file's place in it, and turn a copy's error
 * and verify codes and its byte counts into a row's text and a percent. Whether a file exists is
 * asked through the callback passed in.
 */
#include "app/SaveProgramFiles.h"

#include <algorithm>

#include "platform/Path.h"

std::vector<std::wstring> BackupCandidates(const BackupSources& s,
                                           const std::function<bool(const std::wstring&)>& exists) {
    const std::wstring all[] = {s.program,       s.padProgram,   s.copyProgram, s.initProgram,
                                s.splashPicture, s.settingsFile, s.phraseFile,  s.pad};
    std::vector<std::wstring> out;
    for (const std::wstring& f : all)
        if (!f.empty() && exists(f)) out.push_back(f);
    return out;
}

std::wstring BackupFolderName(const std::wstring& parent, const std::wstring& timestamp, const std::wstring& version) {
    return StripTrailingBackslashes(parent) + L"\\" + timestamp + L"_v" + version;
}

std::wstring BackupTargetPath(const std::wstring& folder, const std::wstring& source) {
    std::wstring name = NameOf(source);
    const std::wstring ext = ExtensionOf(name);
    // The extension is cut by its own length and replaced, so "Tool.EXE" becomes "Tool.ex_"; other
    // extensions are kept as they are.
    if (UpperPath(ext) == L".EXE") name = name.substr(0, name.size() - ext.size()) + L".ex_";
    return StripTrailingBackslashes(folder) + L"\\" + name;
}

std::wstring BackupRowStatus(std::int32_t error, std::int32_t verifyOk, const std::wstring& okText) {
    if (error != 0) return L"ERROR " + std::to_wstring(error);
    if (verifyOk != 1) return L"VERIFY ERROR";
    return okText;
}

int BackupPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done <= 0) return 0;
    if (done >= total) return 100;
    // Multiplying before dividing means 1 of 3 bytes gives 33, not 0; done is below total here, so
    // the result stays under 100.
    return static_cast<int>(done * 100 / total);
}
