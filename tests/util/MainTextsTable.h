// The main program's text table with its built-in texts, built once per test
// program and speaking the language asked for, English unless a test asks
// for another. The test program links app.
#pragma once
#include "app/MainTexts.h"
#include "settings/Language.h"

namespace testutil {

inline C_LANGUAGE& MainTexts(int language = C_LANGUAGE::EnglishIndex()) {
    static C_LANGUAGE texts = [] {
        C_LANGUAGE t(kMainLastTextId, MainProgramTexts());
        t.InitLanguages();
        t.LoadBuiltinTexts();
        return t;
    }();
    texts.SetCurrentLanguage(language);
    return texts;
}

}  // namespace testutil
