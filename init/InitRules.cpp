/*
 * Holds init's fixed rules as plain functions with no shared state: file error numbers and their
 * text, the installation's paths built from the shell folders, name and length checks, log and
 * timestamp text, PAD check values, the identity and passphrase checks, and progress arithmetic.
 * BuildInitPaths derives every data file path from the one data folder that DataFolderOf chooses,
 * so they all move together when that folder does.
 */
#include "init/InitRules.h"

#include "engine/CheckSum.h"
#include "engine/PhrFile.h"
#include "platform/Path.h"
#include "settings/DataFolder.h"
#include "settings/DialogHelpers.h"
#include "settings/IoErrors.h"

namespace init {

std::wstring FileErrorDescription(FileError e) {
    const int n = e.number;
    // Any number outside 1 to 255 reads as no error. A number in range that has no known text
    // gives an empty string, not this text.
    if (n <= 0 || n > 255) return L"No Error";
    const wchar_t* text = KnownIoErrorText(n);
    return text ? std::wstring(text) : std::wstring();
}

FileError FileErrorOf(std::uint32_t winError) { return FileError(phrfile::FileErrorNumber(winError)); }

std::wstring LastComponent(const std::wstring& folder) { return NameOf(StripTrailingBackslashes(folder)); }

InitPaths BuildInitPaths(const std::wstring& programFile, const std::wstring& appData,
                         const std::wstring& nativeProgramFiles, const std::wstring& localAppData,
                         const std::wstring& programFilesX86) {
    InitPaths p;
    p.programFolder = WithOneBackslash(FolderOf(programFile));
    // Either Program Files folder makes an installation; the one that holds
    // the program names its virtual store.
    const bool inX86 = !StripTrailingBackslashes(programFilesX86).empty() &&
                       PathIsUnder(p.programFolder, WithOneBackslash(programFilesX86));
    const std::wstring& programFiles = inX86 ? programFilesX86 : nativeProgramFiles;
    p.mainProgramPath = p.programFolder + kMainProgramFile;
    p.programFolderName = LastComponent(p.programFolder);
    p.appDataFolder = WithOneBackslash(appData);
    p.programFilesFolder = WithOneBackslash(programFiles);
    // With either folder unknown there is no virtual store. For example, local app data C:\U\L and
    // program files C:\PF give C:\U\L\VirtualStore\PF\.
    p.virtualStoreFolder = localAppData.empty() || programFiles.empty()
                               ? std::wstring()
                               : WithOneBackslash(localAppData) + L"VirtualStore\\" + LastComponent(programFiles) + L"\\";
    const DataFolderPlace data = DataFolderOf(p.programFolder, nativeProgramFiles, programFilesX86, p.appDataFolder);
    // Installed means the data folder lies under application data, not merely that the program
    // sits under a Program Files folder.
    p.isInstalled = data.inAppData;
    p.dataFolder = data.folder;
    p.archiveFolder = p.dataFolder + L"archive\\";
    p.padPath = p.dataFolder + L"PAD";
    p.phrasePath = p.dataFolder + L"mvt.phr";
    p.iniPath = p.dataFolder + L"mvt.ini";
    return p;
}

bool IsSha256HexName(const std::wstring& name) {
    if (name.size() != 64) return false;
    for (wchar_t c : name) {
        // Only lower-case hex passes, so a name with A to F in capitals is refused even at 64
        // characters.
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

namespace {
std::wstring Two(int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); }
}  // namespace

std::wstring ArchiveLogLine(const platform::LocalDateTime& t, const std::wstring& message) {
    std::wstring year = std::to_wstring(t.year);
    while (year.size() < 4) year = L"0" + year;
    return Two(t.month) + L"-" + Two(t.day) + L"-" + year + L", " + Two(t.hour) + L":" + Two(t.minute) + L":" +
           Two(t.second) + L"; " + kLogTag + L"; " + message;
}

std::wstring TimestampName(const platform::LocalDateTime& t) {
    return FormatTimestamp(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::wstring ArchiveLogPath(const std::wstring& archiveFolder) {
    return StripTrailingBackslashes(archiveFolder) + L".log";
}

std::wstring StartFailedMessage(const std::wstring& text, const std::wstring& program, const std::wstring& arguments) {
    return text + L"\r\r" + program + L" " + arguments;
}

std::wstring KeptPhraseFilePath(const std::wstring& archiveFolder, const platform::LocalDateTime& t) {
    return WithOneBackslash(archiveFolder) + L"mvt.phr." + TimestampName(t);
}

PadCheck DefaultPadCheck() {
    PadCheck check{};
    std::size_t n = 0;
    // Each pair of upper-case hex digits fills one byte, high half first, so 16 digits fill bytes
    // 0 to 7. Every other character is skipped, lower-case hex included.
    for (const wchar_t* c = kDefaultPadFingerprint; *c && n < 16; ++c) {
        const int digit = *c >= L'0' && *c <= L'9' ? *c - L'0' : *c >= L'A' && *c <= L'F' ? *c - L'A' + 10 : -1;
        if (digit < 0) continue;  // the dash between the halves
        check[n / 2] = static_cast<std::uint8_t>(check[n / 2] << 4 | digit);
        ++n;
    }
    return check;
}

std::vector<std::wstring> OwnPadCopies(const std::vector<ArchivedPad>& archived,
                                       const std::optional<PadCheck>& phraseFilePad) {
    std::vector<std::wstring> copies;
    // The default PAD is made again as it was: nothing of the user's is lost.
    if (phraseFilePad && IsDefaultPad(phraseFilePad->data())) return copies;
    for (const ArchivedPad& a : archived) {
        // Without a phrase file's check, every archived copy that is not the default PAD counts as
        // the user's own.
        const bool own = phraseFilePad ? a.check == *phraseFilePad : !IsDefaultPad(a.check.data());
        if (own) copies.push_back(a.path);
    }
    return copies;
}

Check CheckMainProgramIdentity(const std::wstring& mainPath, const std::wstring& originalFilename,
                               const std::wstring& ownPath, const std::wstring& productName,
                               const std::wstring& productVersion, const std::wstring& ownVersion) {
    // The first mismatch wins and returns 12, with text naming the file and the value that
    // differed.
    if (LowerPath(originalFilename) != LowerPath(kMainProgramFile)) return {12, mainPath + L": " + originalFilename};
    if (LowerPath(NameOf(ownPath)) != LowerPath(kOwnFile)) return {12, ownPath + L": " + kOwnFile};
    if (LowerPath(productName) != LowerPath(suite::kProduct)) return {12, mainPath + L": " + productName};
    if (productVersion != ownVersion)
        return {12, mainPath + L" = v" + productVersion + L"\r\n" + ownPath + L" = v" + ownVersion};
    return {};
}

Check CheckAgreementTexts(const std::wstring& mainPath, const std::wstring& german, const std::wstring& english,
                          const std::wstring& french) {
    for (const std::wstring* t : {&german, &english, &french}) {
        // Any one of the three texts that is too short fails the whole check with 13.
        if (t->size() < kAgreementMinLength) return {13, mainPath};
    }
    return {};
}

int FirstPassphraseProblem(const std::wstring& entry, const std::wstring& confirm, int minLength, int maxLength) {
    if (entry.empty()) return 30;
    // The main program maps passphrases to bytes as Latin-1 and refuses
    // anything beyond it; a first passphrase it could not take is useless.
    for (wchar_t c : entry) {
        if (static_cast<std::uint32_t>(c) > 0xFF) return 30;
    }
    if (entry != confirm) return 39;
    if (static_cast<long long>(entry.size()) < minLength) return 40;
    if (static_cast<long long>(entry.size()) > maxLength) return 41;
    return 0;
}

int ProgressPercent(std::uint64_t units, std::uint64_t total) {
    if (total == 0) return 0;
    // Rounds half up: 1 of 3 gives (200+3)/6 = 33, and 2 of 3 gives 403/6 = 67. Units past the
    // total are capped at 100.
    const std::uint64_t p = (units * 200 + total) / (2 * total);
    return p > 100 ? 100 : static_cast<int>(p);
}

// One twentieth, rounded to nearest: 30 gives 40/20 = 2, and 29 gives 39/20 = 1.
std::uint32_t PadChunkSize(std::uint32_t padSize) { return (padSize + 10) / 20; }

}  // namespace init
