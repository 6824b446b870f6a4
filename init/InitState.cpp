/*
 * Builds, fills and tears down the init program's shared state. Bind points the passphrase file,
 * the settings file and its settings and favorites objects at the worked-out paths. ReadSettings
 * then takes the start language and the passphrase length limits from mvt.ini. TakePassphrase
 * keeps the first passphrase scrambled until WipeSecrets or the destructor overwrites it, and Told
 * turns a step's outcome and file error into the text the user sees.
 */
#include "init/InitState.h"

#include "engine/PhraseThreads.h"
#include "platform/Memory.h"

// Secrets go first: WipeSecrets unscrambles and clears the scrambled block and overwrites the
// passphrase. Then the PAD bytes and the check value are wiped, before the engine's key memory is
// freed.
InitState::~InitState() {
    WipeSecrets();
    platform::SecureWipe(padBuffer.data(), padBuffer.size());
    platform::SecureWipe(padCheckValue.data(), padCheckValue.size());
    engine.FreeKeyMemory();
}

void InitState::Bind(const init::InitPaths& p) {
    paths = p;
    phrase.SetPhraseFileName(paths.phrasePath);
    ini.SetSettingsObject(&settings);
    ini.SetFavoritesObject(&favorites);
    ini.InitIniFile(paths.iniPath, 1);
    settings.SETCONST(suite::kProduct, -1, 6, 64);
}

// On a failed read the start language and the length limits keep their defaults (1, 6 and 64).
platform::Result<C_MVT_INIFILE::Found> InitState::ReadSettings() {
    auto r = ini.ReadIniFile();
    if (!r.Ok()) return r;  // kept as it is: nothing taken from it
    if (!C_MVT_INIFILE::WasRead(r)) ini.SetIniDefaults();
    startLanguage = settings.I_LANGUAGE();
    minPhraseLength = settings.I_PHRASEMINLEN();
    maxPhraseLength = settings.I_PHRASEMAXLEN();
    return r;
}

// For example, a failed save (id 27) with error 53 gives the path, two CRs, the save text, three
// CRs, then the system-error prefix followed directly by the description of 53.
std::wstring InitState::Told(const platform::Outcome& ended, init::FileError error) const {
    const std::wstring CR = L"\r", CRLF = L"\r\n";
    const std::wstring said = texts.GetText(ended.Shown());  // none for id 0
    if (ended.Is() != platform::Ending::Failed) return said + CRLF + CRLF + ended.Path();
    std::wstring text = ended.Path();
    if (!said.empty()) text += CR + CR + said;
    // A step that did not complete has no system's reason to give.
    if (said.empty() && error == init::kErrIllegalCall)
        text += CR + CR + init::FileErrorDescription(error);
    else if (error.number != 0)
        text += CR + CR + CR + texts.GetText(itxt::kSystemError) + init::FileErrorDescription(error);
    return text;
}

std::wstring InitState::AgreementTextForLanguage() const {
    if (texts.CurrentLanguage() == C_LANGUAGE::GermanIndex()) return agreementGerman;
    if (texts.CurrentLanguage() == C_LANGUAGE::FrenchIndex()) return agreementFrench;
    return agreementEnglish;
}

void InitState::TakePassphrase(std::wstring& entry) {
    WipeSecrets();
    // Copied, not moved: a move leaves a short text's characters behind in
    // the entry's small buffer. The whole buffer is then wiped.
    passphrase.assign(entry);
    platform::SecureWipe(entry.data(), entry.capacity() * sizeof(wchar_t));
    entry.clear();
    encMem.SCRAMBLE(passphrase.data(), passphrase.size(), sizeof(wchar_t));
    passphraseEntered = true;
}

// The block is unscrambled only while it is scrambled, and always cleared, so calling this twice,
// or before any passphrase was taken, is harmless.
void InitState::WipeSecrets() {
    if (encMem.IsScrambled()) encMem.UNSCRAMBLE();
    encMem.Clear();
    if (!passphrase.empty()) WipePassphrase(passphrase);
    passphrase.clear();
    passphraseEntered = false;
}
