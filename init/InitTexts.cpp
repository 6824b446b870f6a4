/*
 * Holds the init program's built-in texts, one row per text id giving the id, its German text and
 * its English text, and hands the whole table out as a read-only span. InitState's constructor
 * passes that span, with kInitLastTextId, to its C_LANGUAGE object, and InitState's code reads
 * texts back by id through GetText, as Told does. Ids 1 to 41 each have exactly one row, in the
 * order of the itxt enumeration; id 0 and the last two ids have none.
 */
#include "init/InitTexts.h"

namespace {

constexpr BuiltinText kInitTexts[] = {
    {itxt::kLanguageCode, L"de", L"en"},
    {itxt::kLanguageName, L"Deutsch", L"English"},
    {itxt::kCaption, L"Morvantide - Endbenutzerlizenzvertrag", L"Morvantide - User license agreement"},
    {itxt::kCaptionFailed, L"Morvantide - Initialisierung", L"Morvantide - Initialization"},
    {itxt::kReadAgreement,
     L"Bitte lesen Sie den folgenden Lizenzvertrag, verwenden Sie die Bild-ab-Taste, um das gesamte Dokument "
     L"anzuzeigen.",
     L"Please read the following license agreement."},
    {itxt::kAgreeQuestion,
     L"Stimmen Sie s\u00E4mtlichen Bedingungen des vorstehenden Lizenzvertrags zu? Wenn Sie \"Ablehnen\" "
     L"w\u00E4hlen, wird das Programm beendet. Sie m\u00FCssen den Vertrag akzeptieren, um das Programm "
     L"auszuf\u00FChren.",
     L"Do you agree to all conditions of this license agreement? Program terminates if you do not agree. You must "
     L"accept the license to run this application."},
    {itxt::kAccept, L"&Akzeptieren", L"&Accept"},
    {itxt::kDecline, L"Ab&lehnen", L"Dec&line"},
    {itxt::kPleaseWait, L"Bitte warten...", L"Please wait..."},
    {itxt::kSuccess, L"Morvantide wurde erfolgreich initialisiert.", L"Morvantide has been initialized successfully."},
    {itxt::kNotSuccessful, L"Initialisierung nicht erfolgreich.", L"Initialization not successful."},
    {itxt::kVersionConflict, L"Versionskonflikt oder Programm ist besch\u00E4digt.",
     L"Version conflict or program is corrupt."},
    {itxt::kProgramCorrupt, L"Programmdatei ist besch\u00E4digt.", L"Program file is corrupt."},
    {itxt::kNoChecksum, L"Die Pr\u00FCfsumme kann nicht erzeugt werden.", L"Can't generate checksum."},
    {itxt::kNoFolder, L"Ordner kann nicht angelegt werden.", L"Can't create folder."},
    {itxt::kNoBackup, L"Datei kann nicht gesichert werden.", L"Can't backup file."},
    {itxt::kNoListing, L"Das Verzeichnis kann nicht aufgelistet werden.", L"Can't list directory."},
    {itxt::kInconsistentArchive, L"Inkonsistente Ordnerablage.", L"Inconsistent folder storage."},
    {itxt::kOnlyIfSure, L"Tun Sie dies nur, wenn Sie absolut sicher sind!", L"Do this only if you are absolutely sure!"},
    {itxt::kStartFailed, L"Beim Start des Programms ist ein Fehler aufgetreten.",
     L"An error has occurred during the start."},
    {itxt::kSystemError, L"Systemfehlermeldung: ", L"System error: "},
    {itxt::kCompareFailed, L"Dateivergleich fehlgeschlagen.", L"File comparison failed."},
    {itxt::kFileNotFound, L"Datei nicht gefunden.", L"File not found."},
    {itxt::kCantDelete, L"Die Datei kann nicht gel\u00F6scht werden.", L"Can't delete file."},
    {itxt::kCantLoad, L"Die Datei kann nicht geladen werden.", L"Can't load file."},
    {itxt::kPhraseFileDeleted,
     L"Die Datei kann nicht geladen werden und wird deshalb gel\u00F6scht. Sie m\u00FCssen Ihre Passphrase(n) neu "
     L"programmieren.",
     L"Can't load file and therefore becomes deleted. You need to reprogram your passphrase(s)."},
    {itxt::kCantSave, L"Die Datei kann nicht gespeichert werden.", L"Can't save file."},
    {itxt::kOwnPadInArchive,
     L"Die PAD-Datei fehlt. Eine Kopie Ihrer eigenen PAD-Datei liegt im Archiv (unten). Um sie weiter zu "
     L"verwenden, kopieren Sie sie zur\u00FCck und w\u00E4hlen Sie erneut Akzeptieren. Mit OK wird stattdessen die "
     L"Standard-PAD-Datei erzeugt, und Ihre Passphrasen gelten nicht mehr.",
     L"The PAD file is missing. A copy of your own PAD lies in the archive (below). To keep using it, copy it back "
     L"and choose Accept again. With OK the default PAD is made instead, and your passphrases no longer apply."},
    {itxt::kPasteItem, L"Einf\u00FCgen\tStrg+V", L"Paste\tCtrl+V"},
    {itxt::kPassphraseInvalid, L"Passphrase ung\u00FCltig.", L"Passphrase invalid."},
    {itxt::kOk, L"OK", L"OK"},
    {itxt::kCancel, L"Abbrechen", L"Cancel"},
    {itxt::kPadNotThePhraseFiles,
     L"Dies ist nicht das PAD, zu dem die Passphrasendatei geh\u00F6rt: sein Pr\u00FCfwert stimmt nicht mehr. Stellen "
     L"Sie das richtige PAD wieder her; die Passphrasendatei ist unver\u00E4ndert.",
     L"This is not the PAD the passphrase file belongs to: its check value no longer matches. Restore the right PAD; "
     L"the passphrase file is unchanged."},
    {itxt::kPhraseFileSetAside,
     L"Mit OK wird die Passphrasendatei ins Archiv gelegt und mit einer neuen ersten Passphrase eine neue f\u00FCr "
     L"dieses PAD angelegt: Ihre bisherigen Passphrasen gelten dann nicht mehr. Abbrechen \u00E4ndert nichts.",
     L"With OK the passphrase file is set aside in the archive, and a new one is made for this PAD from a new first "
     L"passphrase: your passphrases then no longer apply. Cancel changes nothing."},
    {itxt::kPadGivesNoKey,
     L"Dieses PAD ergibt keinen brauchbaren Schl\u00FCssel: Mit ihm kann keine Passphrase gespeichert werden.",
     L"This PAD gives no usable key: no passphrase can be stored with it."},
    {itxt::kEnterFirstPassphrase, L"Geben Sie hier Ihre erste Passphrase ein!", L"Enter your first passphrase here!"},
    {itxt::kNewPassphrase, L"Neue Passphrase eingeben:", L"Enter new passphrase:"},
    {itxt::kConfirmPassphrase, L"Passphrase best\u00E4tigen:", L"Confirm passphrase:"},
    {itxt::kEntriesDiffer, L"Die beiden Eingaben stimmen nicht \u00FCberein.", L"The two entries do not match."},
    {itxt::kTooShort, L"Die Passphrase muss mindestens ## Zeichen lang sein!",
     L"The passphrase must be at least ## characters long!"},
    {itxt::kTooLong, L"Die maximale L\u00E4nge von ## Zeichen ist erreicht.",
     L"The maximum number of ## characters entered."},
};

}  // namespace

// The array has static storage duration, so the span stays valid for the whole run. It converts
// implicitly and takes its size, 41 rows, from the array.
std::span<const BuiltinText> InitProgramTexts() { return kInitTexts; }
