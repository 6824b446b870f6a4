// The text table: every user text of a program by language and text id.
// German and English are built in; Hungarian, Turkish, French and Korean
// come from the program's own text resources (RCDATA 2 to 5). Texts that a
// resource language lacks show the English text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Win32 handle types without <windows.h>: the same incomplete types that
// windows.h names HMODULE and HWND, so the core stays portable.
struct HINSTANCE__;
struct HWND__;

// One built-in text: German (language 0) and English (language 1).
struct BuiltinText {
    int id;
    const wchar_t* german;
    const wchar_t* english;
};

// Text resources of the agreement texts (main program only).
constexpr int kAgreementGermanResource = 1000;
constexpr int kAgreementEnglishResource = 1001;
constexpr int kAgreementFrenchResource = 1004;

// Decoders for resource bytes. Byte order and width are explicit: nothing
// here depends on the size of wchar_t. UTF-16LE is platform::Utf16LeToWide.
std::wstring DecodeUtf8(std::span<const std::uint8_t> bytes);  // skips a leading BOM
std::wstring DecodeCp1252(std::span<const std::uint8_t> bytes);

// A language resource: UTF-16LE when it starts with FF FE (the mark stays in
// the result), otherwise ANSI through the given decoder.
using AnsiDecoder = std::function<std::wstring(std::span<const std::uint8_t>)>;
std::wstring DecodeTextResource(std::span<const std::uint8_t> bytes, const AnsiDecoder& ansi);

// Agreement texts: German and English are ANSI text written in code page
// 1252, French is UTF-8. Decoding never goes through the system code page,
// so umlauts survive on Turkish, Hungarian or Korean Windows.
int AgreementResourceFor(int language);
std::wstring DecodeAgreementText(int resourceId, std::span<const std::uint8_t> bytes);

// Start language for a Windows UI language identifier; English for anything
// not listed, 0 included.
int StartLanguageFor(std::uint16_t uiLanguage);

// The user's default UI language, 0 when Windows cannot tell.
std::uint16_t UserDefaultUiLanguage();

class C_LANGUAGE {
  public:
    C_LANGUAGE(int lastTextId, std::span<const BuiltinText> builtins);

    static constexpr int GermanIndex() { return 0; }
    static constexpr int EnglishIndex() { return 1; }
    static constexpr int FrenchIndex() { return 4; }
    static constexpr int FirstLanguage() { return 0; }
    static constexpr int LastLanguage() { return 5; }

    std::wstring GetText(int id) const;
    std::wstring GetLanguageText(int language, int id) const;
    int CurrentLanguage() const { return current_; }
    void SetCurrentLanguage(int language);
    bool IsKoreanLanguage() const;
    int LastTextId() const { return lastTextId_; }

    HINSTANCE__* ResourceModule() const { return module_; }
    void SetResourceModule(HINSTANCE__* module) { module_ = module; }

    // Table building, in start-up order.
    void InitLanguages();
    void LoadBuiltinTexts();
    int LoadResourceLanguages();  // Win32: reads RCDATA 2 to 5 of the resource module
    void FillMissingTexts();

    // LoadResourceLanguages with the resource reading given by the caller:
    // 1 when every resource language parsed cleanly, else 0 (later ones
    // are then not loaded).
    int LoadResourceLanguagesWith(const std::function<std::wstring(int resourceId)>& read);

    // Puts the tagged texts of one decoded resource into a language's row.
    // 0 on success, -1 for an empty resource, -2 when a text would overwrite
    // one already there (that entry keeps its text).
    int ParseLanguageText(int language, std::wstring text);

    // The language whose name (text 2) equals name exactly, first in index
    // order; English when none does.
    int LanguageIndexByName(const std::wstring& name) const;

    // Combo box entries run German, English, French, Hungarian, Turkish, Korean.
    static std::span<const int> ComboOrder();

    // Win32 controls and resources.
    void AddLanguageCombo(HWND__* dialog, int id, int x, int y) const;
    void FillLanguageCombo(HWND__* dialog, int id) const;
    int SelectLanguageByName(HWND__* dialog, int id);
    std::wstring LicenseAgreementText() const;

    static constexpr int kResourceLanguages[4] = {2, 3, 4, 5};

  private:
    std::wstring& Entry(int language, int id) { return table_[static_cast<std::size_t>(language)][static_cast<std::size_t>(id)]; }
    bool InRange(int language, int id) const;

    int lastTextId_;
    std::span<const BuiltinText> builtins_;
    std::vector<std::vector<std::wstring>> table_;
    int current_ = 1;
    HINSTANCE__* module_ = nullptr;
};

// Win32: one RCDATA resource of a module as text (empty when missing).
// Language resources decode ANSI through the system code page.
std::wstring ReadTextResource(HINSTANCE__* module, int resourceId);
// Win32: an agreement text (1000, 1001 or 1004) out of a module, also one
// loaded as a data file from another program's file.
std::wstring ReadAgreementText(HINSTANCE__* module, int resourceId);
