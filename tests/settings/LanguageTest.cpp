/*
 * Tests the language table, which holds one row of texts per language. Languages 0 and 1 come from
 * the built-in catalogue, and 2 to 5 come from tagged resource texts. Each test builds a table,
 * fills it from built-ins, then parses resources, fills gaps from English and reads texts back.
 * The table also covers range checks, choosing the start language and the combo order. The
 * decoders for resource bytes, and the shipped translation files, are tested here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "app/MainTexts.h"
#include "platform/Utf16.h"
#include "settings/Language.h"
#include "settings/LanguageTestUtil.h"
#include "util/TestFiles.h"

using testutil::AsBytes;

namespace {

// A table with the main program's built-in texts, no resource language yet.
C_LANGUAGE BuiltTable() {
    C_LANGUAGE t(kMainLastTextId, MainProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    return t;
}

}  // namespace

TEST(LanguageParser, TagsInResourceTexts) {
    enum class Enc { Utf16Bom, Utf16NoBom, Ansi, NoBytes };
    struct Case {
        const char* name;
        std::wstring text;
        Enc enc;
        int result;
        std::map<int, std::wstring> want;  // after parsing, before any fallback
    };
    // A result of 0 is success and -1 means an empty resource. For the `<1>` case, the parser
    // looks for the whole tag with its closing bracket, which does not occur inside `<10>` or
    // `<100>`, so id 1 stays empty.
    const Case kCases[] = {
        {"plain tags with comments and blank lines",
         L"// comment <9>not a tag pair\r\n\r\n<1>hu</1>\r\n\r\n<2>Magyar</2>\r\n", Enc::Utf16Bom, 0,
         {{1, L"hu"}, {2, L"Magyar"}, {9, L""}}},
        {"CR LF inside a text stays", L"<220>A\r\nB ## C\r\n</220>", Enc::Utf16Bom, 0, {{220, L"A\r\nB ## C\r\n"}}},
        {"blanks at both ends stay", L"<28>  x: </28>", Enc::Utf16Bom, 0, {{28, L"  x: "}}},
        {"<1> is not found inside <10> or <100>", L"<10>ten</10><100>hundred</100>", Enc::Utf16Bom, 0,
         {{1, L""}, {10, L"ten"}, {100, L"hundred"}}},
        {"a repeated id takes its first pair", L"<5>first</5><5>second</5>", Enc::Utf16Bom, 0, {{5, L"first"}}},
        {"an empty text stays empty", L"<7></7><8>x</8>", Enc::Utf16Bom, 0, {{7, L""}, {8, L"x"}}},
        {"a closing tag before the opening tag is left out", L"</6><6>rest of the file<7>b</7>", Enc::Utf16Bom, 0,
         {{6, L""}, {7, L"b"}}},
        {"an opening tag without closing tag is left out", L"<6>open<7>b</7>", Enc::Utf16Bom, 0,
         {{6, L""}, {7, L"b"}}},
        {"ids 0 and the last id are never read", L"<0>zero</0><307>last</307><302>ok</302>", Enc::Utf16Bom, 0,
         {{0, L""}, {307, L""}, {302, L"ok"}}},
        {"leading zeros are not the id", L"<05>x</05>", Enc::Utf16Bom, 0, {{5, L""}}},
        {"UTF-16 without the mark reads as ANSI: no tag matches", L"<1>hu</1><2>Magyar</2>", Enc::Utf16NoBom, 0,
         {{1, L""}, {2, L""}}},
        {"ANSI text in code page 1252", L"<2>Fran\u00E7ais</2>", Enc::Ansi, 0, {{2, L"Fran\u00E7ais"}}},
        {"an empty resource fails", L"", Enc::NoBytes, -1, {}},
        {"a resource of only the mark fails", L"", Enc::Utf16Bom, -1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        if (c.enc == Enc::Ansi) {
            // Each character is cut to one byte. This gives back the same text only because every
            // character used is below 0x100 and decodes to itself in code page 1252; for example
            // U+00E7 becomes byte 0xE7 and comes back as ç.
            for (wchar_t ch : c.text) bytes.push_back(static_cast<std::uint8_t>(ch));
        } else if (c.enc != Enc::NoBytes) {
            bytes = platform::WideToUtf16Le(c.text, c.enc == Enc::Utf16Bom);
        }
        C_LANGUAGE t = BuiltTable();
        // Language 2 is a resource slot that starts empty, so each case shows only what parsing
        // put there.
        EXPECT_EQ(t.ParseLanguageText(2, DecodeTextResource(bytes, DecodeCp1252)), c.result);
        for (const auto& [id, text] : c.want) EXPECT_EQ(t.GetLanguageText(2, id), text) << "id " << id;
    }
}

TEST(LanguageParser, FilledEntriesAreNotOverwritten) {
    C_LANGUAGE t = BuiltTable();
    // The leading byte-order mark in the wide text is skipped, so `<1>` right after it is still
    // found.
    EXPECT_EQ(t.ParseLanguageText(3, L"\xFEFF<1>tr</1><24>\u015Eifrele</24>"), 0);
    // The result is -2 because id 24 was already filled. Parsing still goes on, so id 25 loads.
    EXPECT_EQ(t.ParseLanguageText(3, L"<24>other</24><25>\u00C7\u00F6z</25>"), -2);
    EXPECT_EQ(t.GetLanguageText(3, 24), L"\u015Eifrele");
    EXPECT_EQ(t.GetLanguageText(3, 25), L"\u00C7\u00F6z");  // the rest of the resource still loads
    EXPECT_EQ(t.GetLanguageText(3, 1), L"tr");                // the mark was dropped before the tag
}

TEST(LanguageTable, ResourceLanguagesLoadInOrderAndStopAtTheFirstFailure) {
    std::vector<int> asked;
    std::map<int, std::wstring> res = {
        {2, L"<1>hu</1>"}, {3, L"<1>tr</1>"}, {4, L""}, {5, L"<1>kr</1>"}};
    // The reader records every id asked for; resource languages are asked for in the order 2, 3,
    // 4, 5.
    auto read = [&](int id) { asked.push_back(id); return res[id]; };

    C_LANGUAGE t = BuiltTable();
    // Language 4 is empty and fails, so loading stops, reports 0 and never asks for language 5.
    EXPECT_EQ(t.LoadResourceLanguagesWith(read), 0);
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 4}));  // Korean is never read
    EXPECT_EQ(t.GetLanguageText(5, 1), L"");

    res[4] = L"<1>fr</1>";
    C_LANGUAGE u = BuiltTable();
    // When all four languages load, the result is 1. The asked list keeps growing here but is not
    // checked again.
    EXPECT_EQ(u.LoadResourceLanguagesWith(read), 1);
    // A second load finds every entry filled.
    EXPECT_EQ(u.LoadResourceLanguagesWith(read), 0);
}

// FillMissingTexts copies English into entries that are still empty. An id with no built-in text
// stays empty wherever no resource gave one.
TEST(LanguageTable, MissingTextsFallBackToEnglish) {
    C_LANGUAGE t = BuiltTable();
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        return id == 4 ? std::wstring(L"<1>fr</1><2>Fran\u00E7ais</2><24>Chiffrer</24><132>seulement ici</132>")
                       : L"<1>xx</1>";
    }), 1);
    t.FillMissingTexts();
    EXPECT_EQ(t.GetLanguageText(4, 24), L"Chiffrer");
    EXPECT_EQ(t.GetLanguageText(4, txt::kDecrypt), L"Decrypt");
    EXPECT_EQ(t.GetLanguageText(2, txt::kLanguageName), L"English");  // Hungarian lacks its name
    // Id 132 is not built in: empty in German and English, French has its own.
    EXPECT_EQ(t.GetLanguageText(0, 132), L"");
    EXPECT_EQ(t.GetLanguageText(1, 132), L"");
    EXPECT_EQ(t.GetLanguageText(4, 132), L"seulement ici");
    EXPECT_EQ(t.GetLanguageText(3, 132), L"");
    for (int language = 0; language <= 5; ++language) {
        EXPECT_EQ(t.GetLanguageText(language, 0), L"");
        EXPECT_EQ(t.GetLanguageText(language, kMainLastTextId), L"");
    }
    // The language lacking its name is chosen as English by name.
    EXPECT_EQ(t.LanguageIndexByName(L"English"), 1);
    EXPECT_EQ(t.LanguageIndexByName(L"Fran\u00E7ais"), 4);
    EXPECT_EQ(t.LanguageIndexByName(L"fran\u00E7ais"), 1);  // exact comparison only
    EXPECT_EQ(t.LanguageIndexByName(L""), 1);
}

TEST(LanguageTable, RangesAndCurrentLanguage) {
    C_LANGUAGE t = BuiltTable();
    t.SetCurrentLanguage(0);
    EXPECT_EQ(t.GetText(txt::kEncrypt), L"Verschl\u00FCsseln");
    for (int bad : {-1, 6, 100}) {
        t.SetCurrentLanguage(bad);
        // A new table starts at language 1. Staying at 0 therefore shows that an out-of-range
        // value is ignored, not replaced by the default.
        EXPECT_EQ(t.CurrentLanguage(), 0);
    }
    EXPECT_EQ(t.GetText(-1), L"");
    EXPECT_EQ(t.GetText(kMainLastTextId), L"");
    EXPECT_EQ(t.GetLanguageText(6, txt::kEncrypt), L"");
    EXPECT_EQ(t.GetLanguageText(-1, txt::kEncrypt), L"");

    // Of the six languages, only index 5 counts as Korean.
    const bool kKorean[] = {false, false, false, false, false, true};
    for (int language = 0; language <= 5; ++language) {
        t.SetCurrentLanguage(language);
        EXPECT_EQ(t.IsKoreanLanguage(), kKorean[language]) << language;
    }
    C_LANGUAGE fresh(kMainLastTextId, MainProgramTexts());
    EXPECT_EQ(fresh.CurrentLanguage(), 1);
    EXPECT_EQ(fresh.GetText(txt::kEncrypt), L"");  // no table yet: nothing, and no crash
}

TEST(LanguageTable, StartLanguageFromUiLanguage) {
    const struct { std::uint16_t ui; int want; } kCases[] = {
        {0x0407, 0}, {0x0807, 0}, {0x0C07, 0}, {0x1007, 0}, {0x1407, 0}, {0x0404, 1}, {0x0804, 1},
        {0x0C04, 1}, {0x1004, 1}, {0x040E, 2}, {0x041F, 3}, {0x040C, 4}, {0x080C, 1}, {0x0412, 5},
        {0x0409, 1}, {0x0000, 1}, {0x0007, 1},
    };
    // In the table, every value ending in 07 gives 0 and every value ending in 04 gives 1. 0x040C
    // gives 4, but 0x080C gives 1, so the full value matters and not just its low byte.
    for (const auto& c : kCases) EXPECT_EQ(StartLanguageFor(c.ui), c.want) << std::hex << c.ui;
}

TEST(LanguageTable, ComboListsFrenchBeforeHungarian) {
    const auto order = C_LANGUAGE::ComboOrder();
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), (std::vector<int>{0, 1, 4, 2, 3, 5}));
}

TEST(LanguageBuiltins, MainProgramCatalogue) {
    std::set<int> seen;
    for (const BuiltinText& b : MainProgramTexts()) {
        // Built-in ids must lie between 1 and the last id minus one and appear only once, or the
        // table would hold two texts for one slot.
        EXPECT_TRUE(b.id >= 1 && b.id < kMainLastTextId) << b.id;
        EXPECT_TRUE(seen.insert(b.id).second) << "duplicate id " << b.id;
    }
    C_LANGUAGE t = BuiltTable();
    EXPECT_EQ(t.GetLanguageText(0, txt::kLanguageCode), L"de");
    EXPECT_EQ(t.GetLanguageText(1, txt::kLanguageName), L"English");
    for (int id : {txt::kUnused251, txt::kUnused253, txt::kUnused284}) {
        EXPECT_EQ(t.GetLanguageText(0, id), L"UNUSED");
        EXPECT_EQ(t.GetLanguageText(1, id), L"UNUSED");
    }
    // Every help tip has an English wording of its own.
    for (int id = txt::kEnterExistingToChange; id <= txt::kTipFavoriteSymbols; ++id) {
        // German texts that are empty are skipped, so only filled tips must differ in English.
        if (id != txt::kUnused284 && !t.GetLanguageText(0, id).empty()) {
            EXPECT_NE(t.GetLanguageText(1, id), t.GetLanguageText(0, id)) << id;
        }
    }
    // Callers append values directly: the blanks at the ends belong to the texts.
    for (int id : std::initializer_list<int>{txt::kFileCountLabel, txt::kExtentLabel, txt::kTimeLabel, txt::kSystemErrorLabel}) {
        for (int language : {0, 1}) EXPECT_EQ(t.GetLanguageText(language, id).back(), L' ') << id;
    }
    for (int id = txt::kReasonFolderLocked; id <= txt::kReasonDiskDamaged; ++id) {
        // The first three characters of each reason must be exactly two blanks and a dash. For
        // example, "  -x" gives the substring "  -", found at position 0.
        for (int language : {0, 1}) EXPECT_EQ(t.GetLanguageText(language, id).substr(0, 3).find(L"  -"), 0u) << id;
    }
    EXPECT_EQ(t.GetLanguageText(1, txt::kSendToShortcut), L"Shortcut to \"Send to\"");
    EXPECT_EQ(t.GetLanguageText(0, txt::kBigClusters),
              L"Das Laufwerk wurde mit gro\u00DFen Zuordnungseinheiten (##) formatiert.\r\n\r\n"
              L"Morvantide wurde f\u00FCr eine maximale Gr\u00F6\u00DFe von ## optimiert.");
    EXPECT_EQ(t.GetLanguageText(0, txt::kEmptyText), L"");
    EXPECT_EQ(t.GetLanguageText(1, 132), L"");
}

TEST(LanguageDecoding, ResourceEncodings) {
    // Code page 1252 is not Latin-1: quotes, euro and dashes live in 0x80..0x9F.
    EXPECT_EQ(DecodeCp1252(AsBytes("\x84" "Anwender\x93 \x80 \x96 \xE4\xF6\xFC\xDF\xC4")),
              L"\u201EAnwender\u201C \u20AC \u2013 \u00E4\u00F6\u00FC\u00DF\u00C4");
    // These two bytes come out as the code points with the same value instead of being dropped.
    EXPECT_EQ(DecodeCp1252(AsBytes("\x81\x8D")), L"\u0081\u008D");

    EXPECT_EQ(DecodeUtf8(AsBytes("\xEF\xBB\xBF" "l'\xC2\xAB \xC3\xA9" "diteur\xC2\xBB")), L"l'\u00AB \u00E9diteur\u00BB");
    EXPECT_EQ(DecodeUtf8(AsBytes("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4")), L"\uD55C\uAD6D\uC5B4");
    // Each bad or cut sequence becomes one U+FFFD, and decoding goes on from the next byte.
    EXPECT_EQ(DecodeUtf8(AsBytes("a\xC3")), L"a\uFFFD");            // cut sequence
    EXPECT_EQ(DecodeUtf8(AsBytes("\xC0\xAF" "b")), L"\uFFFD" "b");  // overlong
    EXPECT_EQ(DecodeUtf8(AsBytes("\xFF" "c")), L"\uFFFD" "c");

    const std::wstring emoji = DecodeUtf8(AsBytes("\xF0\x9F\x94\x92"));
    const std::vector<std::uint8_t> pair = {0x3D, 0xD8, 0x12, 0xDD};
    EXPECT_EQ(platform::Utf16LeToWide(pair), emoji);
    // With a 2-byte wchar_t, the four-byte UTF-8 sequence becomes a surrogate pair, the same pair
    // the UTF-16 bytes give; with a 4-byte wchar_t it is one unit.
    EXPECT_EQ(emoji.size(), sizeof(wchar_t) == 2 ? 2u : 1u);

    // The French agreement is UTF-8 and loses its mark; the others are 1252.
    EXPECT_EQ(DecodeAgreementText(kAgreementFrenchResource, AsBytes("\xEF\xBB\xBF\xC3\x80 la fin")), L"\u00C0 la fin");
    EXPECT_EQ(DecodeAgreementText(kAgreementGermanResource, AsBytes("Gew\xE4hr \x84x\x93")), L"Gew\u00E4hr \u201Ex\u201C");
    EXPECT_EQ(AgreementResourceFor(0), 1000);
    EXPECT_EQ(AgreementResourceFor(4), 1004);
    // Only languages 0 and 4 have agreements of their own; every other language gets the resource
    // numbered 1001.
    for (int other : {1, 2, 3, 5}) EXPECT_EQ(AgreementResourceFor(other), 1001);
}

// The shipped language files, read straight from the source tree.
TEST(LanguageResources, TranslationsKeepPlaceholdersAndLineBreaks) {
    C_LANGUAGE t = BuiltTable();
    ASSERT_EQ(t.LoadResourceLanguagesWith([](int id) {
        // Slots 0 and 1 are never asked for, because only resource languages 2 to 5 are loaded.
        static const char* const kFiles[] = {"", "", "hu.txt", "tr.txt", "fr.txt", "ko.txt"};
        std::ifstream in(std::string(MVT_LANG_DIR) + "/" + kFiles[id], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeTextResource(bytes, DecodeCp1252);
    }), 1);
    t.FillMissingTexts();
    // Each mismatch is reported as its own failure, so one run lists them all.
    for (const std::string& p : TranslationMismatches(t)) ADD_FAILURE() << p;
    const wchar_t* const kCodes[] = {L"de", L"en", L"hu", L"tr", L"fr", L"kr"};
    std::set<std::wstring> names;
    for (int language = 0; language <= 5; ++language) {
        EXPECT_EQ(t.GetLanguageText(language, txt::kLanguageCode), kCodes[language]);
        EXPECT_TRUE(names.insert(t.GetLanguageText(language, txt::kLanguageName)).second)
            << "name of " << language << " not unique";
    }
}
