/*
 * Holds the main program's rules as plain functions with no windows: parsing the first command
 * line, building fatal start-up messages, finding the excluded starter folder, deciding which
 * command runs and which items are enabled, building run parameter texts and finding the help
 * file. LoadFailureMessage is the common end of the settings and PAD messages. TrayCommand and
 * ButtonCommand fold tray and button ids onto menu commands, so CommandRuns needs only one switch.
 */
#include "app/MainRules.h"

#include <algorithm>

#include "app/MainState.h"
#include "app/MainTexts.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "settings/FileInfo.h"
#include "settings/IoErrors.h"
#include "settings/Language.h"
#include "ui/ProgramShell.h"

namespace mainrules {

namespace {

constexpr wchar_t kCr = L'\r';
// The error number that LoadFailureMessage tells with the not-found text; SettingsLoadMessage
// passes it for a read that came back Ok.
constexpr IoErrorNumber kFileNotFoundNumber{53};

// Cuts every character of cut from both ends. The pointer-and-count overloads let cut hold a NUL;
// for example "\0 a\0b \0" with cut "\0 " gives "a\0b". A string made only of cut characters gives
// empty.
std::wstring Trimmed(std::wstring s, std::wstring_view cut) {
    const std::size_t first = s.find_first_not_of(cut.data(), 0, cut.size());
    if (first == std::wstring::npos) return {};
    const std::size_t last = s.find_last_not_of(cut.data(), std::wstring::npos, cut.size());
    // At least one character is kept here, so last is never below first.
    return s.substr(first, last - first + 1);
}

}  // namespace

// Only the first "/USB" item is the switch; a second one counts as a path, so "/usb /USB" sets
// both flags. An empty command text sets neither.
StartCommand ParseStartCommand(std::wstring_view commandText) {
    StartCommand out;
    for (const std::wstring& item : SplitArguments(commandText)) {
        if (!out.usbMode && EqualsAsciiNoCase(item, L"/USB"))
            out.usbMode = true;
        else
            out.pathGiven = true;
    }
    return out;
}

std::wstring KeyMemoryFailureMessage(std::uint32_t winError) {
    return std::wstring(kCorruptProgramText) + L" (" + std::to_wstring(winError) + L")";
}

std::wstring LoadFailureMessage(const C_LANGUAGE& texts, const std::wstring& path,
                               std::optional<IoErrorNumber> error) {
    // Each part of the message is separated by two carriage returns.
    std::wstring text = path + kCr + kCr;
    if (!error) return text + texts.GetText(txt::kFileMissingOrFaulty);
    if (*error == kFileNotFoundNumber) return text + texts.GetText(txt::kFileNotFound);
    return text + texts.GetText(txt::kCannotLoadFile) + kCr + kCr + kCr + L"( " + texts.GetText(txt::kSystemErrorLabel) +
           IoErrorText(error->number) + L" )";
}

std::wstring SettingsLoadMessage(const C_LANGUAGE& texts, const std::wstring& path,
                                 const platform::Result<C_MVT_INIFILE::Found>& read) {
    // An Ok result is told as the not-found case.
    if (read.Ok()) return LoadFailureMessage(texts, path, kFileNotFoundNumber);
    const std::uint32_t system = read.Ended().System().code;
    // A failed read with no system code is told as a missing or faulty file.
    if (system == 0) return LoadFailureMessage(texts, path, std::nullopt);
    // The reader's system errors are said by their own numbers, as the
    // message has always said them.
    return LoadFailureMessage(texts, path, IoErrorNumber(static_cast<int>(system)));
}

std::wstring PadSizeMessage(const C_LANGUAGE& texts, const std::wstring& padPath, std::int64_t sizeResult) {
    namespace we = platform::winerr;
    // A negative sizeResult is the negated Windows error. File-not-found and path-not-found count
    // as missing and, like a non-negative wrong size, fall through to the faulty-file text.
    const bool missing = sizeResult == -static_cast<std::int64_t>(we::kFileNotFound) ||
                         sizeResult == -static_cast<std::int64_t>(we::kPathNotFound);
    if (sizeResult < 0 && !missing) {
        const std::uint64_t err = static_cast<std::uint64_t>(-sizeResult);
        // Any other error is mapped by phrfile::FileErrorNumber to an I/O error number, so
        // LoadFailureMessage chooses the text.
        return LoadFailureMessage(texts, padPath, IoErrorNumber(phrfile::FileErrorNumber(static_cast<std::uint32_t>(err))));
    }
    return padPath + kCr + kCr + texts.GetText(txt::kFileMissingOrFaulty);
}

std::wstring PadLoadMessage(const C_LANGUAGE& texts, const std::wstring& padPath, const platform::Outcome& load) {
    // With no system code, the PAD is told as simply failing to load.
    if (load.System().code != 0)
        return LoadFailureMessage(texts, padPath, IoErrorNumber(phrfile::FileErrorNumber(load.System().code)));
    return padPath + kCr + kCr + texts.GetText(txt::kFileLoadFailed);
}

std::wstring PadMismatchMessage(const C_LANGUAGE& texts, const std::wstring& padPath) {
    return padPath + kCr + kCr + texts.GetText(txt::kPadNotThePhraseFiles);
}

std::wstring RoutineFailureMessage(const C_LANGUAGE& texts, const std::wstring& moduleDotRoutine) {
    return texts.GetText(txt::kUnexpectedError) + L" in " + moduleDotRoutine + L"()";
}

std::wstring UnexpectedFailureMessage(const C_LANGUAGE& texts, const std::wstring& moduleDotRoutine,
                                      const platform::Outcome& ended) {
    // The path line appears only when the outcome names a path.
    const std::wstring named = ended.Path().empty() ? std::wstring() : ended.Path() + kCr + kCr;
    return named + RoutineFailureMessage(texts, moduleDotRoutine) + L" (" + std::to_wstring(ended.System().code) +
           L")";
}

std::optional<std::wstring> PellomiraxFolderFor(const std::wstring& dataFolder) {
    // Trace: "X:\A\" becomes "X:\A", whose last backslash is at 2, giving "X:\Pellomirax\". "X:\"
    // becomes "X:", size 2, giving none.
    const std::wstring folder = StripTrailingBackslashes(dataFolder);
    const std::size_t slash = folder.find_last_of(L'\\');
    // "X:" and "X:\" are roots; a folder without any separator has no parent we know.
    if (slash == std::wstring::npos || folder.size() <= 2) return std::nullopt;
    return folder.substr(0, slash + 1) + L"Pellomirax\\";
}

bool MatchesStarter(const StarterMarks& marks, const std::wstring& productName, const std::wstring& internalName,
                    const std::wstring& originalFilename) {
    // All three marks must match; each side is lowered with LowerPath before comparing.
    return LowerPath(productName) == LowerPath(marks.productName) &&
           LowerPath(internalName) == LowerPath(marks.internalName) &&
           LowerPath(originalFilename) == LowerPath(marks.originalFilename);
}

std::wstring TimeOfDayText(long long seconds) {
    // Negative counts are shown as "00:00:00". For example, 90061 seconds gives 25 hours, which is
    // 1 modulo 24, so "01:01:01".
    if (seconds < 0) seconds = 0;
    auto two = [](long long v) {
        std::wstring t = std::to_wstring(v);
        // Pads single digits with one leading zero.
        return t.size() < 2 ? L"0" + t : t;
    };
    return two((seconds / 3600) % 24) + L":" + two((seconds / 60) % 60) + L":" + two(seconds % 60);
}

// The 0 for a non-button is how CommandRuns tells buttons from menu and tray ids.
int ButtonCommand(int button) {
    switch (button) {
        case kBtnActivate: return kCmdActivate;
        case kBtnManage: return kCmdManage;
        case kBtnCryptFile: return kCmdCryptFile;
        case kBtnCryptFolder: return kCmdCryptFolder;
        case kBtnFavorites: return kCmdFavorites;
        default: return 0;
    }
}

// Ids with no mapping, menu commands included, come back unchanged, so the switch in CommandRuns
// sees both menu and tray ids as menu commands.
int TrayCommand(int item) {
    switch (item) {
        case kTrayActivate: return kCmdActivate;
        case kTrayCryptFile: return kCmdCryptFile;
        case kTrayCryptFolder: return kCmdCryptFolder;
        case kTrayFavorites: return kCmdFavorites;
        case kTrayExit: return kCmdExit;
        default: return item;
    }
}

bool CommandRuns(int command, const CommandContext& c) {
    // Help is checked before busy, so it also runs while the window is busy.
    if (command == kCmdHelp) return true;
    if (c.busy) return false;
    // A button depends only on whether the window shows buttons, not on the channels.
    if (ButtonCommand(command) != 0) return !c.withoutButtons;
    switch (TrayCommand(command)) {
        case kCmdShowFromTray:
        case kCmdLicense:
        case kCmdAbout:
        case kCmdExit: return true;
        case kCmdDefaultPadInfo: return c.defaultPad;
        // Activation needs at least two used channels, matching the "more than one" rule of
        // ChannelStates.
        case kCmdActivate: return c.usedChannels >= 2;
        case kCmdCryptFile:
        case kCmdCryptFolder:
        case kCmdFavorites:
        case kCmdSettings:
        case kCmdReferenceCheck:
        case kCmdCreatePad: return c.channelActive;
        case kCmdManage:
        case kCmdSavePrograms:
        case kCmdWipeFile:
        case kCmdWipeFolder: return c.channelActive && c.masterActive;
        // Any id not listed is refused.
        default: return false;
    }
}

// The activation items come first in every case. After an activation that left no channel active,
// only they are returned. Without afterActivation, the commands that need a channel are not in the
// list, so their state is left as it was. Example: 3 used channels, no active channel, after
// activation gives three enabled items.
std::vector<ItemState> ChannelStates(int usedChannels, bool channelActive, bool masterActive, bool padProgramMissing,
                                     bool afterActivation) {
    std::vector<ItemState> out;
    const bool several = usedChannels > 1;
    for (int id : {kBtnActivate, kCmdActivate, kTrayActivate}) out.push_back({id, several});
    if (afterActivation && !channelActive) return out;
    for (int id : {kBtnManage, kCmdManage, kCmdSavePrograms, kCmdWipeFile, kCmdWipeFolder})
        out.push_back({id, masterActive});
    // Creating a PAD also needs the PAD program to be present.
    out.push_back({kCmdCreatePad, masterActive && !padProgramMissing});
    if (afterActivation) {
        for (int id : {kBtnCryptFile, kBtnCryptFolder, kBtnFavorites, kCmdCryptFile, kCmdCryptFolder, kCmdFavorites,
                       kCmdSettings, kCmdReferenceCheck, kTrayCryptFile, kTrayCryptFolder, kTrayFavorites})
            out.push_back({id, true});
    }
    return out;
}

// With only one used channel, a change in the management never drops the active channel.
bool ManagementDropsChannel(int usedChannels, bool channelsChanged) { return usedChannels > 1 && channelsChanged; }

std::vector<ItemState> ManagementStates(int usedChannels, bool channelsChanged) {
    std::vector<ItemState> out;
    const bool several = usedChannels > 1;
    for (int id : {kBtnActivate, kCmdActivate, kTrayActivate}) out.push_back({id, several});
    if (ManagementDropsChannel(usedChannels, channelsChanged)) {
        // The tray activation item is not here; it is set with the activation items above.
        for (int id : {kBtnManage, kBtnCryptFile, kBtnCryptFolder, kBtnFavorites, kCmdManage, kCmdCryptFile,
                       kCmdCryptFolder, kCmdFavorites, kCmdSettings, kCmdWipeFile, kCmdWipeFolder, kCmdReferenceCheck,
                       kCmdSavePrograms, kCmdCreatePad, kTrayCryptFile, kTrayCryptFolder, kTrayFavorites})
            out.push_back({id, false});
    }
    return out;
}

std::wstring DropParameterText(const std::vector<std::wstring>& names) {
    std::wstring text;
    // Every name, the last included, is followed by a blank; an empty list gives empty text.
    for (const std::wstring& n : names) text += L"\"" + n + L"\" ";
    return text;
}

std::wstring SelectionParameterText(const cFileInfo& files, std::wstring chosen) {
    // The view has length 2 so that the NUL belongs to the cut set; the literal alone would end at
    // it.
    chosen = Trimmed(std::move(chosen), std::wstring_view(L"\0 ", 2));
    if (chosen.empty()) return {};
    const std::size_t nul = chosen.find(L'\0');
    // Without a NUL, the text is a single path and is quoted as it is.
    if (nul == std::wstring::npos) return L"\"" + chosen + L"\"";
    // Before the first NUL is the folder, given one trailing backslash; the rest is the
    // NUL-separated names passed to QuotedPathList.
    return files.QuotedPathList(WithOneBackslash(chosen.substr(0, nul)), chosen.substr(nul + 1));
}

HelpLookup FindHelpFile(const std::wstring& programFolder, const std::wstring& languageCode,
                        const std::wstring& englishCode, bool english,
                        const std::function<bool(const std::wstring&)>& exists) {
    const std::wstring folder = LowerPath(WithOneBackslash(programFolder));
    HelpLookup out;
    // missingName is set before the search and stays set even when a file is found.
    out.missingName = folder + L"mvt_" + languageCode + L".chm";
    std::vector<std::wstring> codes{languageCode};
    // The order is per language code, then per extension, so the current language's ".pdf" wins
    // over the English ".chm".
    if (!english) codes.push_back(englishCode);
    for (const std::wstring& code : codes) {
        for (const wchar_t* ext : {L".chm", L".htm", L".pdf"}) {
            const std::wstring candidate = folder + L"mvt_" + code + ext;
            if (exists(candidate)) {
                out.file = candidate;
                return out;
            }
        }
    }
    return out;
}

bool IsChmFile(const std::wstring& path) {
    // Paths shorter than four characters are never CHM files; the extension check ignores case.
    return path.size() >= 4 && LowerPath(path.substr(path.size() - 4)) == L".chm";
}

}  // namespace mainrules
