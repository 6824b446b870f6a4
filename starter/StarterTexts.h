// The starter's own text table: ids 1 to 16, German and English built in,
// the four other languages from the starter's text resources.
#pragma once
#include <span>

#include "settings/Language.h"

namespace stxt {
enum StarterText : int {
    kLanguageCode = 1,
    kLanguageName = 2,
    kPleaseWait = 3,
    kEncryptDrive = 4,  // "##": the drive root
    kEncryptShare = 5,  // "##": the share root
    kStartNormally = 6,
    kUsedInstallation = 7,
    kSelectInstallation = 8,
    kStartFailed = 9,
    kExitSetupFirst = 10,
    kExitUninstallFirst = 11,  // kept for the translations; no path shows it
    kExitInitFirst = 12,
    kAlreadyStarted = 13,
    kNoInstallation = 14,
    kNoParametersAllowed = 15,
    kCannotStart = 16,
};
}  // namespace stxt

// One past the last text id: the table keeps its last id empty.
constexpr int kStarterLastTextId = 17;
std::span<const BuiltinText> StarterProgramTexts();
