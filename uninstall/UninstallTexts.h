// The uninstaller's own text table: ids 1 to 21, German and English built
// in, the four other languages from its text resources.
#pragma once
#include <span>

#include "settings/Language.h"

namespace utxt {
enum UninstallText : int {
    kLanguageCode = 1,
    kLanguageName = 2,
    kYes = 3,
    kNo = 4,
    kCancel = 5,
    kReallyRemove = 6,
    kPadNotice = 7,
    kPadKeptInProfile = 8,  // followed by the folder name
    kPadKeptPortable = 9,
    kCaption = 10,
    kTypeOk = 11,
    kNotSuccessful = 12,
    kAdminRequired = 13,
    kInstallationFaulty = 14,
    kUninstallerCorrupt = 15,
    kUnused = 16,
    kStartAsAdmin = 17,
    kOtherUserLoggedOn = 18,
    kQuitMorvantide = 19,
    kQuitSetup = 20,
    kNotPossible = 21,
    kFolderRefused = 22,
    kSystemError = 23,  // followed by the error's text
};
}  // namespace utxt

constexpr int kUninstallLastTextId = 24;
std::span<const BuiltinText> UninstallProgramTexts();
