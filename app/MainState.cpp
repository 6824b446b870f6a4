/*
 * Works out the main program's paths from the folders the system gives, along with the version,
 * key-length and engine values, and keeps the work buffer. BuildMainPaths fills every path except
 * the link paths. BuildLinkPaths adds those once the label is known. SetDataFolder can rebuild the
 * data files' paths for another folder.
 */
#include "app/MainState.h"

#include <new>

#include "app/MainTexts.h"
#include "engine/CheckSum.h"
#include "engine/ScEngineConst.h"
#include "settings/DataFolder.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"
#include "ui/ProgramShell.h"
#include "resources/version/Version.h"

MainPaths BuildMainPaths(const PathSources& s) {
    MainPaths p;
    // The program folder keeps its original case until the data folder and the folder name have
    // been derived from it; only then is it upper-cased.
    p.ProgramFolder = WithOneBackslash(FolderOf(s.programFile));
    p.PadProgramPath = p.ProgramFolder + L"Tessivo.exe";
    p.InitProgramPath = p.ProgramFolder + L"init.exe";
    p.CopyProgramPath = p.ProgramFolder + L"mvtcopy.exe";

    p.WindowsFolder = UpperPath(WithOneBackslash(s.windowsFolder));
    p.DesktopFolder = UpperPath(WithOneBackslash(s.desktopFolder));
    p.SendToFolder = UpperPath(WithOneBackslash(s.sendToFolder));
    p.ProgramFilesFolder = LowerPath(WithOneBackslash(s.programFilesFolder));
    p.ProgramFilesX86Folder = LowerPath(WithOneBackslash(s.programFilesX86Folder));
    p.ProgramFolderName = NameOf(StripTrailingBackslashes(p.ProgramFolder));

    p.DataFolder = DataFolderOf(p.ProgramFolder, p.ProgramFilesFolder, p.ProgramFilesX86Folder, s.appDataFolder).folder;
    // Takes the first two characters, so "C:\WINDOWS\" gives "C:".
    p.WindowsDrive = p.WindowsFolder.substr(0, 2);
    p.ProgramFolder = UpperPath(p.ProgramFolder);
    p.ProgramPath = LowerPath(s.programFile);
    p.ProgramDrive = ProgramDriveOf(s.programFile);
    p.ProgramDriveRoot = WithOneBackslash(p.ProgramDrive);
    // Builds the data file paths and upper-cases DataFolder last.
    SetDataFolder(p, p.DataFolder);
    return p;
}

void SetDataFolder(MainPaths& paths, const std::wstring& dataFolder) {
    const std::wstring folder = WithOneBackslash(dataFolder);
    // The file paths keep the folder's given case; only DataFolder is upper-cased.
    paths.PadPath = folder + L"PAD";
    paths.SplashBitmapPath = folder + L"mvt.bmp";
    paths.SettingsFilePath = folder + L"mvt.ini";
    paths.PhraseFilePath = folder + L"mvt.phr";
    paths.DataFolder = UpperPath(folder);
}

void BuildLinkPaths(MainPaths& paths, const std::wstring& linkLabel) {
    // The link paths use lower-cased copies of the upper-case shell folders.
    paths.DesktopLinkPath = LowerPath(paths.DesktopFolder) + linkLabel + L".lnk";
    paths.SendToLinkPath = LowerPath(paths.SendToFolder) + linkLabel + L".lnk";
}

std::wstring ProgramVersionText(int major, int minor, int build) {
    auto digits = [](int v, int width) {
        std::wstring t = std::to_wstring(v);
        // Pads with zeros to the given width; longer values are kept whole.
        return t.size() < static_cast<std::size_t>(width) ? std::wstring(width - t.size(), L'0') + t : t;
    };
    return digits(major, 2) + digits(minor, 2) + digits(build, 4);
}

std::wstring KeyLengthTextFor(std::uint32_t keyLenCodeMax) {
    // For example, a largest code of 8 gives "128 Bit".
    return std::to_wstring(16u * keyLenCodeMax) + L" Bit";
}

// At 96 pixels per inch this gives -(9*96)/72 = -12; the negative value is a character height in
// the LOGFONT sense.
int FixedFontHeight(int logPixelsY) { return -(9 * logPixelsY) / 72; }

std::wstring InstanceFailureMessage(std::uint32_t win32Error) {
    return std::wstring(kCorruptProgramText) + L" (" + std::to_wstring(win32Error) + L")";
}

void FillEngineValues(MainState& s) {
    s.ProgramVersion = ProgramVersionText(suite::kVersionMajor, suite::kVersionMinor, suite::kVersionRelease);
    // The engine version is cut to 8 characters, and each char becomes one wchar_t.
    const std::string engine = C_MVT_SC_ENGINE_CONST::GetEngineVersion().substr(0, 8);
    s.EngineVersion.assign(engine.begin(), engine.end());
    s.KeyLengthText = KeyLengthTextFor(C_MVT_SC_ENGINE_CONST::GetKeyLenCodeMax());
    s.PadSize = C_MVT_SC_ENGINE_CONST::GetPadSize();
}

std::wstring PadStatusText(const C_LANGUAGE& texts, const std::uint8_t padCheck[8]) {
    // Only a result of exactly 1 counts as the default PAD; any other result gives the random-PAD
    // text.
    return texts.GetText(IsDefaultPad(padCheck) == 1 ? txt::kDefaultPadActive : txt::kRandomPadActive);
}

bool MainState::AllocateWorkBuffer() {
    // Allocates only when no buffer exists, so repeated calls keep the same buffer. The nothrow
    // form reports a failed allocation through the false result instead of an exception.
    if (!workBuffer_) workBuffer_.reset(new (std::nothrow) std::uint8_t[kWorkBufferSize]);
    return workBuffer_ != nullptr;
}

// Afterwards WorkBuffer gives an empty span until AllocateWorkBuffer succeeds again.
void MainState::ReleaseWorkBuffer() { workBuffer_.reset(); }
