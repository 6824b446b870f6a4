// The licence-agreement viewer (the agreement text of the current
// language, read-only) and the about box (version, engine, and on request
// the version figures and the check values of the PAD and the program).
#pragma once
#include <windows.h>

#include <string>

#include "app/InfoTexts.h"
#include "platform/Outcome.h"

class C_LANGUAGE;
struct DialogState;

// What both windows work with: their texts come from the current language.
struct InfoDialogServices {
    const C_LANGUAGE& texts;
    DialogState& dialogs;
    HFONT fixedFont = nullptr;  // the about box's figures
};

struct AgreementViewerData {
    bool topmost = false;  // the settings keep the program's windows on top
};

// What the about box shows, its details included.
struct AboutBoxData {
    std::wstring versionFigures;  // the program's and the engine's version
    std::wstring keyLengthText;   // "128 Bit"
    CheckValue padCheck{};
    int activeChannel = 0;  // 'A'..'H', 0 for none
    CheckValue programCheck{};  // of the last activation
};

// Both end Done once the user or the program's end closed the window,
// Failed when it could not be made (with the system's error) or ended on a
// fault.
platform::Outcome ShowLicenseAgreement(HWND owner, const AgreementViewerData& data,
                                       const InfoDialogServices& services);
platform::Outcome ShowAboutDialog(HWND owner, const AboutBoxData& data, const InfoDialogServices& services);
