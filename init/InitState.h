// The initialisation program's process-wide state: the objects and paths
// that its main routine sets up and every step reads. Portable.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "init/EncMem.h"
#include "init/InitRules.h"
#include "init/InitTexts.h"
#include "platform/Outcome.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "ui/DialogState.h"

struct InitState {
    InitState() : texts(kInitLastTextId, InitProgramTexts()) {}
    InitState(const InitState&) = delete;
    InitState& operator=(const InitState&) = delete;
    ~InitState();

    // The paths, the data files' objects bound to them; the settings file
    // is not read yet.
    void Bind(const init::InitPaths& p);
    // Reads mvt.ini when it exists: 0 read, 53 missing (defaults set), any
    // other value unreadable (nothing set, the file must not be replaced).
    platform::Result<C_MVT_INIFILE::Found> ReadSettings();

    C_LANGUAGE texts;
    DialogState dialogs;  // of init's two windows
    C_ENC_MEM encMem;
    C_MVT_SC_ENGINE engine;
    C_MVT_PHRFILE phrase;
    C_MVT_INIFILE ini;
    C_MVT_INI_DATA settings;
    C_MVT_INI_FAV favorites;
    init::InitPaths paths;

    std::vector<std::uint8_t> padBuffer;
    std::array<std::uint8_t, 8> padCheckValue{};

    int startLanguage = 1;
    int minPhraseLength = 6, maxPhraseLength = 64;

    std::wstring agreementGerman, agreementEnglish, agreementFrench;
    // What the run does now, told when its worker stops part-way.
    std::wstring underWay;
    // How the dialog's step that failed ended; told when the dialog is gone.
    init::FileResult failed = init::FileDone();
    // What the user is told of a step that did not end well: a check that
    // turned Accept away says its text, then what it names; a step that
    // failed names what failed, then its text, then the file error.
    std::wstring Told(const platform::Outcome& ended, init::FileError error = {}) const;
    std::wstring Told(const init::FileResult& r) const { return Told(r.Ended(), r.Value()); }

    // The first passphrase; scrambled from its entry until the run needs it.
    std::wstring passphrase;
    bool passphraseEntered = false;
    // The PAD is missing: the archived copies of the user's own PAD.
    std::vector<std::wstring> ownPadCopies;
    // Told on the data-folder worker as its move and its copy begin, with
    // the step's text; tests stop a step there.
    std::function<void(const std::wstring&)> dataStepBegins;

    std::wstring AgreementTextForLanguage() const;
    // Takes an accepted entry as the first passphrase, scrambled; every
    // character the entry's own buffer held is wiped.
    void TakePassphrase(std::wstring& entry);
    // Overwrites the passphrase and forgets the scrambled block.
    void WipeSecrets();
};
