/*
 * Supplies the starter's built-in texts as a read-only span over a constant table, with each row
 * pairing a text id with its German and English wording.
 */
#include "starter/StarterTexts.h"

namespace {

// There is one row per id from 1 to 16, in id order; "##" in the two encryption texts marks where
// the drive or share root goes.
constexpr BuiltinText kStarterTexts[] = {
    {stxt::kLanguageCode, L"de", L"en"},
    {stxt::kLanguageName, L"Deutsch", L"English"},
    {stxt::kPleaseWait, L"Bitte warten...", L"Please wait..."},
    {stxt::kEncryptDrive, L"Datentr\u00E4ger ## chiffrieren", L"Drive ## encoding"},
    {stxt::kEncryptShare, L"## chiffrieren", L"## encoding"},
    {stxt::kStartNormally, L"Morvantide normal starten", L"Start Morvantide usually"},
    {stxt::kUsedInstallation, L"Verwendete Morvantide-Installation:", L"Used Morvantide installation:"},
    {stxt::kSelectInstallation, L"Auswahl der Morvantide-Installation:", L"Select Morvantide installation:"},
    {stxt::kStartFailed, L"Beim Start des Programms ist ein Fehler aufgetreten.",
     L"An error has occurred during the start."},
    {stxt::kExitSetupFirst, L"Bitte beenden Sie erst das Setup-Programm.", L"Please exit the setup program first."},
    {stxt::kExitUninstallFirst, L"Bitte beenden Sie erst die Morvantide-Deinstallation.",
     L"Please exit the Morvantide deinstallation first."},
    {stxt::kExitInitFirst, L"Bitte beenden Sie erst die Morvantide-Initialisierung.",
     L"Please exit the Morvantide initialization first."},
    {stxt::kAlreadyStarted, L"Morvantide ist bereits gestartet.", L"Morvantide has already started."},
    {stxt::kNoInstallation, L"Keine Morvantide-Installation gefunden.", L"Morvantide installation not found."},
    {stxt::kNoParametersAllowed, L"Programmparameter sind in diesem Fall nicht zul\u00E4ssig.",
     L"In this case program parameters are not permitted."},
    {stxt::kCannotStart, L"Start nicht m\u00F6glich.", L"Can not start."},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const BuiltinText> StarterProgramTexts() { return kStarterTexts; }
