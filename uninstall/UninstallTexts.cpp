/*
 * Builds the uninstaller's German and English texts into the program and hands them out through
 * UninstallProgramTexts. Each row pairs an id from utxt with its German text and then its English
 * one, listed in rising id order. Some rows end open for text the caller appends: the profile
 * notice ends in "%appdata%\" before a folder name, and the system-error row ends in ": " before
 * the error text.
 */
#include "uninstall/UninstallTexts.h"

namespace {

using namespace utxt;

// Line breaks inside a text are written as \r\n pairs, and each German text comes before its
// English one.
constexpr BuiltinText kUninstallTexts[] = {
    {kLanguageCode, L"de", L"en"},
    {kLanguageName, L"Deutsch", L"English"},
    {kYes, L"Ja", L"Yes"},
    {kNo, L"Nein", L"No"},
    {kCancel, L"Abbruch", L"Cancel"},
    {kReallyRemove, L"M\u00F6chten Sie Morvantide wirklich entfernen?", L"Do you really want to remove Morvantide?"},
    {kPadNotice,
     L"Wichtige Information f\u00FCr Benutzer, die den zweiten Verfahrensschl\u00FCssel aktiviert hatten:\r\n\r\n"
     L"Nach der Deinstallation k\u00F6nnen verschl\u00FCsselte Daten nur noch entschl\u00FCsselt werden, wenn der "
     L"Anwender \u00FCber eine Kopie der entsprechenden PAD-Datei verf\u00FCgt. ",
     L"Important information for users who had PAD file enabled:\r\n\r\nAfter uninstalling, you can only decrypt "
     L"data if you have a copy of the PAD file(s). "},
    {kPadKeptInProfile,
     L"Die auf diesem Computer gespeicherten PAD-Dateien bleiben in jedem Benutzerprofil erhalten.\r\n\r\n"
     L"Speicherort: %appdata%\\",
     L"Generated PAD files are maintained in each user profile.\r\n\r\nLocation: %appdata%\\"},
    {kPadKeptPortable,
     L"Deshalb bleibt Ihre PAD-Datei nach der Deinstallation erst einmal erhalten. Wenn Sie sich sicher sind, "
     L"k\u00F6nnen Sie Ihre PAD-Datei selbst l\u00F6schen.",
     L"Therefore, your PAD file will be preserved after uninstallation. If you are sure, you can delete your PAD "
     L"file yourself."},
    {kCaption, L"Morvantide deinstallieren", L"Morvantide uninstall"},
    {kTypeOk, L"Bitte geben Sie im Eingabefeld 'ok' ein!", L"Please enter 'ok' in the text field!"},
    {kNotSuccessful, L"Deinstallation nicht erfolgreich.", L"Deinstallation not successful."},
    {kAdminRequired, L"Adminrechte ben\u00F6tigt.", L"Admin rights are required."},
    {kInstallationFaulty, L"Installation ist fehlerhaft.", L"Installation is faulty."},
    {kUninstallerCorrupt, L"Das Deinstallationsprogramm ist korrupt.", L"The deinstallation program is corrupt."},
    {kUnused, L"UNUSED", L"UNUSED"},
    {kStartAsAdmin, L"Starten Sie die Deinstallation als Administrator.", L"Start the uninstallation as administrator."},
    {kOtherUserLoggedOn,
     L"Es ist ein weiterer Benutzer auf diesem Computer angemeldet.\r\n\r\nWechseln Sie zu dem entsprechenden "
     L"Benutzer und melden Sie diesen ab, bevor Sie den Vorgang fortsetzen.",
     L"There is another user logged on to this computer.\r\n\r\nSwitch to and log off each user before you "
     L"continue."},
    {kQuitMorvantide, L"Beenden Sie erst Morvantide, wenn Sie die Deinstallation ausf\u00FChren m\u00F6chten.",
     L"If you want to uninstall, quit Morvantide."},
    {kQuitSetup, L"Beenden Sie erst das Setup-Programm, wenn Sie die Deinstallation ausf\u00FChren m\u00F6chten.",
     L"If you want to uninstall, quit setup program."},
    {kNotPossible, L"Deinstallation ist nicht m\u00F6glich.", L"Uninstallation is not possible."},
    {kFolderRefused,
     L"Das Deinstallationsprogramm liegt nicht in einem eigenen Programmordner; es wird nichts entfernt.",
     L"The uninstaller does not lie in a program folder of its own; nothing is removed."},
    {kSystemError, L"Systemfehlermeldung: ", L"System error: "},
};

}  // namespace

// The span wraps the array itself, so nothing is copied; the array's static storage keeps the span
// valid for the whole run.
std::span<const BuiltinText> UninstallProgramTexts() { return kUninstallTexts; }
