/*
 * Tests the language text table against the resources linked into this test program. LoadedTable
 * replays the start-up order, after which the tests check each language's sample texts, its
 * license agreement text and the language combo box. The combo test builds its dialog from a
 * template in memory, so it needs no dialog resource. The locale test runs only when the
 * MVT_EXPECT_START_LANGUAGE environment variable names the start language it expects.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainTexts.h"
#include "settings/Language.h"
#include "settings/LanguageTestUtil.h"

namespace {

// The start-up sequence of a program, with this test program's resources.
struct LoadedTable {
    // Built before the constructor body runs, because members are constructed in declaration
    // order.
    C_LANGUAGE texts{kMainLastTextId, MainProgramTexts()};
    int loaded = 0;
    LoadedTable() {
        // The module is set before LoadResourceLanguages, which reads the language resources from
        // it; the kernel32 test shows a module without them fails the load.
        texts.SetResourceModule(GetModuleHandleW(nullptr));
        texts.InitLanguages();
        texts.LoadBuiltinTexts();
        // 1 when the resource languages loaded; the tests also see 0 for a second load and for a
        // module without the resources.
        loaded = texts.LoadResourceLanguages();
        texts.FillMissingTexts();
    }
};

// Samples of each language: code, name and the Encrypt button.
struct Sample {
    const wchar_t* code;
    const wchar_t* name;
    const wchar_t* encrypt;
};
// Indexed by the language number that GetLanguageText and SetCurrentLanguage take, so entry 3 is
// the sample of language 3.
const Sample kSamples[] = {
    {L"de", L"Deutsch", L"Verschl\u00FCsseln"},
    {L"en", L"English", L"Encrypt"},
    {L"hu", L"Magyar", L"Titkos\u00EDt\u00E1s"},
    {L"tr", L"T\u00FCrk\u00E7e", L"\u015Eifrele"},
    {L"fr", L"Fran\u00E7ais", L"Chiffrer"},
    {L"kr", L"\uD55C\uAD6D\uC5B4 (Korean)", L"\uC554\uD638\uD654"},
};

// Pieces of the agreement texts that a wrong code page would break.
const wchar_t kGermanAgreement[] = L"dem \u201EAnwender\u201C";
const wchar_t kFrenchAgreement[] = L"l'\u00AB utilisateur \u00BB";

// Checks an agreement text for a language: at least 2000 characters, beginning with the marker at
// offset 0. Language 0 must hold the German pieces, 4 the French ones, and every other language
// the English heading.
void ExpectAgreement(int language, const std::wstring& text) {
    SCOPED_TRACE(language);
    EXPECT_GE(text.size(), 2000u);
    EXPECT_EQ(text.find(L"MORVANTIDE"), 0u);  // no mark, no stray byte in front
    if (language == 0) {
        EXPECT_NE(text.find(kGermanAgreement), std::wstring::npos);
        EXPECT_NE(text.find(L"Gew\u00E4hrleistung"), std::wstring::npos);
        EXPECT_NE(text.find(L"Haftungsbeschr\u00E4nkung"), std::wstring::npos);
    } else if (language == 4) {
        EXPECT_NE(text.find(L"CONTRAT DE LICENCE"), std::wstring::npos);
        EXPECT_NE(text.find(L"\u00C0 la fin de la licence"), std::wstring::npos);
    } else {
        EXPECT_NE(text.find(L"END USER LICENSE AGREEMENT"), std::wstring::npos);
    }
}

}  // namespace

// Loads all six languages. Each mismatch that TranslationMismatches reports becomes a failure of
// its own.
TEST(LanguageResourcesWin, AllLanguagesLoadFromTheProgram) {
    LoadedTable t;
    ASSERT_EQ(t.loaded, 1);
    for (int language = 0; language <= 5; ++language) {
        SCOPED_TRACE(language);
        const Sample& s = kSamples[language];
        EXPECT_EQ(t.texts.GetLanguageText(language, txt::kLanguageCode), s.code);
        EXPECT_EQ(t.texts.GetLanguageText(language, txt::kLanguageName), s.name);
        if (s.encrypt) {
            EXPECT_EQ(t.texts.GetLanguageText(language, txt::kEncrypt), s.encrypt);
        }
    }
    for (const std::string& p : TranslationMismatches(t.texts)) ADD_FAILURE() << p;
    // Every entry is filled now, so a second load must refuse.
    EXPECT_EQ(t.texts.LoadResourceLanguages(), 0);
}

// Same start-up steps as LoadedTable, but with a module that lacks the language resources, so the
// load must return 0.
TEST(LanguageResourcesWin, MissingResourcesFailTheLoad) {
    C_LANGUAGE t(kMainLastTextId, MainProgramTexts());
    t.SetResourceModule(GetModuleHandleW(L"kernel32.dll"));  // has no RCDATA 2 to 5
    t.InitLanguages();
    t.LoadBuiltinTexts();
    EXPECT_EQ(t.LoadResourceLanguages(), 0);
    // An id with no text resource in this program reads as an empty string.
    EXPECT_EQ(ReadTextResource(GetModuleHandleW(nullptr), 77), L"");
}

// Each language's agreement is taken through the current language. The French resource is then
// read directly to check its decoding.
TEST(LanguageResourcesWin, AgreementTextPerLanguage) {
    LoadedTable t;
    for (int language = 0; language <= 5; ++language) {
        t.texts.SetCurrentLanguage(language);
        ExpectAgreement(language, t.texts.LicenseAgreementText());
    }
    // The French text is UTF-8: its mark is gone and its accents are whole.
    const std::wstring fr = ReadAgreementText(GetModuleHandleW(nullptr), kAgreementFrenchResource);
    EXPECT_NE(fr.find(kFrenchAgreement), std::wstring::npos);
    EXPECT_EQ(fr.find(L'\xFEFF'), std::wstring::npos);
}

namespace {

// TRUE on WM_INITDIALOG lets the system set the default focus; every other message returns FALSE
// and is left to default handling.
INT_PTR CALLBACK EmptyDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A small modeless dialog from an in-memory template: no resource needed.
HWND CreateTestDialog() {
    // 32 WORDs hold the 18-byte header (9 WORDs), the 4 WORDs below and the 13 WORDs of the font
    // name with its NUL, so 26 are used. DLGTEMPLATE needs DWORD alignment. The zero fill leaves
    // cdit at 0, so the dialog has no controls.
    alignas(4) static WORD tmpl[32] = {};
    auto* d = reinterpret_cast<DLGTEMPLATE*>(tmpl);
    d->style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    d->cx = 200;
    d->cy = 120;
    // The WORD arrays that follow the header. Because of DS_SETFONT, the point size and the font
    // name come after the caption.
    WORD* p = reinterpret_cast<WORD*>(d + 1);
    *p++ = 0;  // no menu
    *p++ = 0;  // default class
    *p++ = 0;  // no caption
    *p++ = 8;  // font size
    // Copies the NUL too: the check comes after the write, so the loop stops only once the
    // terminator is stored.
    for (const wchar_t* f = L"MS Shell Dlg"; ; ++f) {
        *p++ = static_cast<WORD>(*f);
        if (!*f) break;
    }
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), d, nullptr, EmptyDlgProc, 0);
}

// Returns the combo items in list order, read one at a time into a 64-character buffer.
std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        wchar_t buf[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        items.emplace_back(buf);
    }
    return items;
}

}  // namespace

TEST(LanguageComboWin, FillAndSelectByName) {
    LoadedTable t;
    ASSERT_EQ(t.loaded, 1);
    HWND dlg = CreateTestDialog();
    ASSERT_NE(dlg, nullptr);
    constexpr int kCombo = 1010;
    t.texts.AddLanguageCombo(dlg, kCombo, 10, 20);
    HWND combo = GetDlgItem(dlg, kCombo);
    ASSERT_NE(combo, nullptr);
    // The low two style bits hold the combo type; CBS_DROPDOWNLIST is 3.
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    // 80 dialog units converted to pixels with this dialog's font; the combo must be exactly that
    // wide.
    RECT units = {0, 0, 80, 0}, r;
    MapDialogRect(dlg, &units);
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.right - r.left, units.right);

    t.texts.SetCurrentLanguage(3);
    t.texts.FillLanguageCombo(dlg, kCombo);
    // The expected order by kSamples index is 0, 1, 4, 2, 3, 5. Turkish (language 3) is therefore
    // item 4.
    const std::vector<std::wstring> want = {kSamples[0].name, kSamples[1].name, kSamples[4].name,
                                            kSamples[2].name, kSamples[3].name, kSamples[5].name};
    EXPECT_EQ(ComboItems(combo), want);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);  // Turkish
    // Filling twice does not double the list.
    t.texts.FillLanguageCombo(dlg, kCombo);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 6);

    // Each item maps back through the order above: item 2 holds kSamples[4], so picking it must
    // select language 4.
    const struct { int item; int language; } kPicks[] = {{2, 4}, {5, 5}, {0, 0}, {3, 2}, {1, 1}};
    for (const auto& pick : kPicks) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(pick.item), 0);
        EXPECT_EQ(t.texts.SelectLanguageByName(dlg, kCombo), 1);
        EXPECT_EQ(t.texts.CurrentLanguage(), pick.language) << pick.item;
    }
    // Nothing selected: English.
    t.texts.SetCurrentLanguage(0);
    // A position of -1 clears the selection. SelectLanguageByName then falls back to language 1,
    // even though language 0 was current.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    t.texts.SelectLanguageByName(dlg, kCombo);
    EXPECT_EQ(t.texts.CurrentLanguage(), 1);
    DestroyWindow(dlg);
}

// Run by CTest once per locale with LANG set (see CMakeLists.txt); skipped
// when started by hand without MVT_EXPECT_START_LANGUAGE.
TEST(LanguageLocale, StartLanguageTextsAndAgreement) {
    // Holds the expected start language index. atoi turns anything that is not a number into 0.
    const char* expect = std::getenv("MVT_EXPECT_START_LANGUAGE");
    if (!expect) GTEST_SKIP() << "runs only with a locale from CTest";
    const int want = std::atoi(expect);
    LoadedTable t;
    ASSERT_EQ(t.loaded, 1);
    EXPECT_EQ(t.texts.CurrentLanguage(), want) << "UI language " << std::hex << GetUserDefaultUILanguage();
    // want indexes kSamples, so it must lie in 0..5.
    const Sample& s = kSamples[want];
    EXPECT_EQ(t.texts.GetText(txt::kLanguageCode), s.code);
    EXPECT_EQ(t.texts.GetText(txt::kLanguageName), s.name);
    if (s.encrypt) {
        EXPECT_EQ(t.texts.GetText(txt::kEncrypt), s.encrypt);
    }
    ExpectAgreement(want, t.texts.LicenseAgreementText());
    // The German agreement keeps its umlauts and quotes whatever the system
    // code page (1254 Turkish, 1250 Hungarian, 949 Korean).
    t.texts.SetCurrentLanguage(0);
    const std::wstring de = t.texts.LicenseAgreementText();
    EXPECT_NE(de.find(kGermanAgreement), std::wstring::npos) << "code page " << GetACP();
    for (const wchar_t* word : {L"F\u00DCR ENDBENUTZER", L"sorgf\u00E4ltig", L"ausschlie\u00DFliche",
                                L"Sicheres L\u00F6schen", L"\u00FCbernimmt"}) {
        EXPECT_NE(de.find(word), std::wstring::npos) << "code page " << GetACP();
    }
}
