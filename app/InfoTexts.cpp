/*
 * Builds the strings and check values of the reference check and the about box from language
 * texts, version constants and checksums. Every function is a pure builder, except
 * TrimCheckPhrase, which edits the phrase in place.
 */
#include "app/InfoTexts.h"

#include <cstdlib>

#include "app/MainState.h"
#include "app/MainTexts.h"
#include "engine/CheckSum.h"
#include "platform/Path.h"
#include "resources/version/Version.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"

std::wstring VersionFigures(const MainState& s) { return s.ProgramVersion + L"-" + s.EngineVersion; }

std::wstring PadCaption(const C_LANGUAGE& texts, const CheckValue& padCheck) {
    // Only a result of exactly 1 adds the default mark; any other value gives plain "PAD".
    if (IsDefaultPad(padCheck.data()) == 1) return L"PAD (" + texts.GetText(txt::kDefaultPad) + L")";
    return L"PAD";
}

std::wstring ChecksumCaption(const C_LANGUAGE& texts, const std::wstring& programPath,
                             const std::wstring& padProgramPath, bool padProgramPresent) {
    std::wstring t = texts.GetText(txt::kProgramChecksum) + L" (" + NameOf(programPath);
    if (padProgramPresent) t += L", " + NameOf(padProgramPath);
    return t + L")";
}

void TrimCheckPhrase(std::wstring& phrase) {
    const std::size_t first = phrase.find_first_not_of(L' ');
    // "  ab " gives first 2 and last 3, so length 2; an all-blank or empty phrase gives npos and
    // length 0.
    const std::size_t length = first == std::wstring::npos ? 0 : phrase.find_last_not_of(L' ') - first + 1;
    // Shifts the kept characters to the front within the same buffer, then blanks the tail before
    // resize, so "  ab " passes through "ab   " before becoming "ab".
    for (std::size_t i = 0; i < length; ++i) phrase[i] = phrase[first + i];
    for (std::size_t i = length; i < phrase.size(); ++i) phrase[i] = L' ';
    phrase.resize(length);  // shorter: the same buffer
}

CheckValue ProgramChecksum(const CheckValue& programFile, const CheckValue& padProgram, bool padProgramPresent) {
    CheckValue r = programFile;
    if (padProgramPresent)
        for (std::size_t i = 0; i < r.size(); ++i) r[i] ^= padProgram[i];
    return r;
}

std::wstring AboutTitleLine(const C_LANGUAGE& texts) {
    const std::string v = MVT_VERSION_TEXT;
    // The narrow version text is widened one char at a time, which keeps ASCII characters
    // unchanged.
    return FillPlaceholders(texts.GetText(txt::kProgramTitle), std::wstring(v.begin(), v.end()));
}

std::wstring EngineLine(const C_LANGUAGE& texts, const std::wstring& keyLengthText) {
    return texts.GetText(txt::kEngine) + L": " + keyLengthText + L" " + texts.GetText(txt::kStreamCipher);
}

std::wstring ProgramWithCaption(const C_LANGUAGE& texts, int activeChannel) {
    // Only codes 65 to 72 ('A' to 'H') give a letter; anything else fills the placeholder with an
    // empty string.
    const std::wstring letter =
        activeChannel >= 65 && activeChannel <= 72 ? std::wstring(1, static_cast<wchar_t>(activeChannel)) : L"";
    return FillPlaceholders(texts.GetText(txt::kProgramWith), letter);
}

std::wstring DefaultPadFailedText(const C_LANGUAGE& texts, int result) {
    std::wstring t = texts.GetText(txt::kUnexpectedError);
    // A negative result adds its magnitude on its own line, so -5 adds "\r(5)"; zero or positive
    // adds nothing.
    if (result < 0) t += L"\r(" + std::to_wstring(std::abs(result)) + L")";
    return t + L"\r\r" + texts.GetText(txt::kDefaultPad) + L"\r\r" + texts.GetText(txt::kFileLoadFailed);
}

std::wstring PadReloadFailedText(const C_LANGUAGE& texts, const std::wstring& padPath) {
    return texts.GetText(txt::kUnexpectedError) + L"\r\r\r\r" + padPath + L"\r\r" + texts.GetText(txt::kFileLoadFailed);
}

std::wstring RoutineFailedText(const C_LANGUAGE& texts, const wchar_t* routine) {
    return texts.GetText(txt::kUnexpectedError) + L" in Ref." + routine + L"()";
}
