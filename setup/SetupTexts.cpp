/*
 * Holds the setup's German and English wording for each setup text id as a constant table, and
 * hands it out through SetupProgramTexts. Each row pairs an id from the sutxt enum with its German
 * text and then its English text, in the order the kLanguageCode row shows ("de" before "en").
 * Texts with "##" get their value put in by the caller: the wizard passes them, for example,
 * through FillPlaceholders with the drive or target. The table is read-only and has internal
 * linkage, so the span is the only way to reach it.
 */
#include "setup/SetupTexts.h"

namespace {

using namespace sutxt;

constexpr BuiltinText kSetupTexts[] = {
    {kLanguageCode, L"de", L"en"},
    {kLanguageName, L"Deutsch", L"English"},
    {kLanguageNote, L"Die Sprachauswahl wirkt sich erst auf das installierte Programm aus.",
     L"The selected language only applies to the installed program."},
    {kCipherLine, L"Stromchiffrierung - eigene Entwicklung", L"Stream cipher - own design"},
    {kCancel, L"Abbruch", L"Cancel"},
    {kContinue, L"Weiter", L"Continue"},
    {kBack, L"Zur\u00FCck", L"Back"},
    {kInstall, L"Installieren", L"Install"},
    {kUpdate, L"Update", L"Update"},
    {kDestination, L"Zielverzeichnis", L"Destination"},
    {kExplore, L"Durchsuchen", L"Explore"},
    {kStartMenuEntry, L"Startmen\u00FC-Eintrag", L"Startmenu entry"},
    {kRouteFolder, L"Installation auf Festplatte oder in beliebiges Verzeichnis",
     L"Install to the default path or another directory on hard disk"},
    {kRouteUsb, L"Installation auf USB-Laufwerk, USB-Stick, SD-Karte, usw.",
     L"Installation to USB drive, SD-Card, etc."},
    {kDestinationDrive, L"Ziellaufwerk", L"Destination drive"},
    {kPleaseChoose, L"Bitte w\u00E4hlen...", L"Please choose..."},
    {kDetected, L"erkannt", L"detected"},
    {kFolderNotCreated, L"Das Zielverzeichnis konnte nicht angelegt werden.",
     L"The destination directory could not be created."},
    {kInstallationCompleted, L"Installation abgeschlossen.", L"Installation completed."},
    {kErrorInstallingTo, L"Fehler beim Installieren nach ", L"Error when installing to "},
    {kIsUpdated, L"Folgende bestehende Installation ## wird aktualisiert:",
     L"The following existing installation ## is updated:"},
    {kNeedsHigherSetup,
     L"Folgende bestehende Installation ## kann nur mit dem Setup einer h\u00F6heren Version aktualisiert werden:",
     L"The following existing installation ## can be updated only with the Setup of higher version:"},
    {kNeedsMajorVersion,
     L"Folgende bestehende Installation kann nur mit dem Setup der Hauptversion ## aktualisiert werden:",
     L"The following existing installation can be updated only with the Setup of the major version ##:"},
    {kOtherUserLoggedOn,
     L"Es ist ein weiterer Benutzer auf diesem Computer angemeldet.\r\n\r\nWechseln Sie zu dem entsprechenden "
     L"Benutzer und melden Sie diesen ab, bevor Sie den Vorgang fortsetzen.",
     L"There is another user logged on to this computer.\r\n\r\nSwitch to and log off each user before you "
     L"continue."},
    {kQuitMorvantide, L"Beenden Sie erst Morvantide, wenn Sie das Setup ausf\u00FChren m\u00F6chten.",
     L"If you want to run Setup, quit Morvantide."},
    {kOldSetupRunning, L"Ein altes Setup-Programm ist bereits gestartet.", L"An old setup program has already started."},
    {kAllFiles, L"Alle Dateien (*.*)", L"All files (*.*)"},
    {kNotEnoughSpace, L"Nicht genug freier Speicherplatz vorhanden.\r\nEs werden ## MB freier Speicher ben\u00F6tigt.",
     L"Not enough free storage available.\r\n## MB free space is needed."},
    {kAgreementAccepted, L"Vertrag gelesen und angenommen", L"Agreement read and accepted"},
    {kRestrictedRights,
     L"Eventuell verf\u00FCgen Sie mit dem derzeit angemeldeten\r\nBenutzeraccount nur \u00FCber eingeschr\u00E4nkte "
     L"Schreibrechte.\r\n\r\nW\u00E4hlen Sie ein anderes Zielverzeichnis oder starten Sie\r\ndas Setup mit einem "
     L"Account mit erweiterten Rechten!",
     L"Perhaps you only have restricted write authorities\r\nwith the registered account.\r\n\r\nChoose another "
     L"target directory or start the setup\r\nwith an account with extended rights!"},
    {kProgress, L"Fortschrittsanzeige", L"Progress"},
    {kFinish, L"Beenden", L"Finish"},
    {kInstalledOk, L"Installation erfolgreich abgeschlossen.", L"Installation completed successfully."},
    {kUpdatedOk, L"Aktualisierung erfolgreich durchgef\u00FChrt.", L"Update completed successfully."},
    {kExploreDrive, L" Laufwerk ## im Explorer anzeigen", L" Explore ##"},
    {kExploreFolder, L" Ordner im Explorer anzeigen: \"##\"", L" Explore: \"##\""},
    {kLicenseConflict, L"Lizenzkonflikt oder Programm ist besch\u00E4digt.", L"License conflict or program is corrupt."},
    {kUnknownInstallation,
     L"Folgende bestehende Installation wird nicht aktualisiert, da es sich um eine unbekannte oder veraltete "
     L"Programmdatei handelt:",
     L"The following existing installation will not be updated because it is an unknown or obsolete program "
     L"file:"},
    {kNowFinish, L"Sie k\u00F6nnen das Setup nun beenden und die Software ausf\u00FChren.",
     L"Now you can finish the setup and execute the software."},
    {kDriveNotReady, L"Das Laufwerk ## ist nicht bereit oder das Laufwerk ist schreibgesch\u00FCtzt.",
     L"The drive ## is not ready or the drive is write-protected."},
    {kUnused, L"UNUSED", L"UNUSED"},
    {kPreparing, L"Vorbereitung der Installation.", L"Preparing to Installation."},
    {kPreparingFailed, L"Die Vorbereitung der Installation ist fehlgeschlagen.", L"Preparing for Installation failed."},
    {kPleaseWait, L"Bitte warten...", L"Please wait..."},
    {kSetupCorrupt, L"Die Setup-Dateien sind korrupt.", L"The setup files are corrupt."},
    {kNotPossible, L"Installation nicht m\u00F6glich.", L"Installation not possible."},
    {kSetupPurpose,
     L"Dieses Setup-Programm installiert die Software neu oder aktualisiert eine bereits vorhandene Installation.",
     L"This setup program reinstalls the software or updates an existing installation."},
    {kFreeSpaceUnknown, L"Der freie Speicherplatz von ## konnte nicht ermittelt werden.",
     L"The free storage of ## could not be determined."},
    {kForeignStarter,
     L"Die Datei ## ist kein Morvantide-Starter und wird nicht ersetzt.\r\n\r\nEs wurde nichts ver\u00E4ndert.",
     L"The file ## is not a Morvantide starter and is not replaced.\r\n\r\nNothing was changed."},
    {kHelperRefused,
     L"Das Installationsprogramm ## ist nicht das dieses Setups und wurde nicht gestartet.\r\n\r\nEs wurde nichts "
     L"ver\u00E4ndert.",
     L"The install program ## is not the one this setup carries and was not started.\r\n\r\nNothing was changed."},
    {kTargetNotWhole, L"Das Zielverzeichnis ## ist kein vollst\u00E4ndiger Pfad.",
     L"The destination directory ## is not a complete path."},
    {kForeignProgramFile,
     L"Die Datei ## ist keine Programmdatei von Morvantide und wird nicht ersetzt.\r\n\r\nEs wurde nichts "
     L"ver\u00E4ndert.",
     L"The file ## is not a Morvantide program file and is not replaced.\r\n\r\nNothing was changed."},
    {kSystemError, L"Systemfehlermeldung: ", L"System error: "},
    {kHelperExitCode, L"R\u00FCckgabewert: ", L"Exit code: "},
};

}  // namespace

// The span covers the whole static array, so its size is the number of rows. It stays valid for
// the life of the program, and no text is copied.
std::span<const BuiltinText> SetupProgramTexts() { return kSetupTexts; }
