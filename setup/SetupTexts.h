// The setup's own text table: German and English built in, the four other
// languages from the setup's text resources (RCDATA 2 to 5).
#pragma once
#include <span>

#include "settings/Language.h"

namespace sutxt {
enum SetupText : int {
    kLanguageCode = 1,
    kLanguageName = 2,
    kLanguageNote = 3,
    kCipherLine = 4,
    kCancel = 5,
    kContinue = 6,
    kBack = 7,
    kInstall = 8,
    kUpdate = 9,
    kDestination = 10,
    kExplore = 11,
    kStartMenuEntry = 12,
    kRouteFolder = 13,
    kRouteUsb = 14,
    kDestinationDrive = 15,
    kPleaseChoose = 16,
    kDetected = 17,
    kFolderNotCreated = 18,
    kInstallationCompleted = 19,
    kErrorInstallingTo = 20,
    kIsUpdated = 21,            // "##": the installed version
    kNeedsHigherSetup = 22,     // "##": the installed version
    kNeedsMajorVersion = 24,    // "##": the installed major version
    kOtherUserLoggedOn = 29,
    kQuitMorvantide = 30,
    kOldSetupRunning = 31,
    kAllFiles = 32,
    kNotEnoughSpace = 33,       // "##": the megabytes needed
    kAgreementAccepted = 34,
    kRestrictedRights = 35,
    kProgress = 36,
    kFinish = 37,
    kInstalledOk = 38,
    kUpdatedOk = 39,
    kExploreDrive = 40,         // "##": the drive
    kExploreFolder = 41,        // "##": the folder
    kLicenseConflict = 44,
    kUnknownInstallation = 45,
    kNowFinish = 47,
    kDriveNotReady = 48,        // "##": the drive
    kUnused = 49,
    kPreparing = 50,
    kPreparingFailed = 51,
    kPleaseWait = 52,
    kSetupCorrupt = 53,
    kNotPossible = 54,
    kSetupPurpose = 55,
    kFreeSpaceUnknown = 56,     // "##": the install folder
    kForeignStarter = 57,       // "##": the file at the drive root
    kHelperRefused = 58,        // "##": the install program's path
    kTargetNotWhole = 59,       // "##": the target as typed
    kForeignProgramFile = 60,   // "##": the file
    kSystemError = 61,          // followed by the error's text
    kHelperExitCode = 62,       // followed by the install program's exit code
};
}  // namespace sutxt

// One past the last text id: the table keeps its last id empty.
constexpr int kSetupLastTextId = 63;
std::span<const BuiltinText> SetupProgramTexts();
