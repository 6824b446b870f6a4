// The texts and figures of the reference check and the about box: the
// version line, the PAD caption with the default-PAD mark, the program
// checksum with and without the PAD program, and the messages of the
// reference check's failures. Portable; the windows are in
// ReferenceCheck_win.cpp and Agreement_win.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/FileFormat.h"

class C_LANGUAGE;
struct MainState;

using CheckValue = mvtformat::Check;

// Shown where no checksum has been computed yet.
inline constexpr wchar_t kNoChecksumText[] = L"XXXXXXXX-XXXXXXXX";

// ProgramVersion "-" EngineVersion.
std::wstring VersionFigures(const MainState& s);
// "PAD", with " (" text 128 ")" when the check value is the default PAD's.
std::wstring PadCaption(const C_LANGUAGE& texts, const CheckValue& padCheck);
// Text 105, then " (" the program file's name, ", " the PAD program's name
// when it takes part, ")".
std::wstring ChecksumCaption(const C_LANGUAGE& texts, const std::wstring& programPath,
                             const std::wstring& padProgramPath, bool padProgramPresent);
// The program file's value, combined byte by byte (XOR) with the PAD
// program's when that takes part.
CheckValue ProgramChecksum(const CheckValue& programFile, const CheckValue& padProgram, bool padProgramPresent);

// The check phrase without the blanks around it, within its own buffer:
// the characters that the shift leaves behind the new end are blanked, and
// no trimmed copy exists that nobody would wipe.
void TrimCheckPhrase(std::wstring& phrase);

// About box: text 118 with the version; the engine line; the caption of
// the program check value with the active channel's letter (65..72).
std::wstring AboutTitleLine(const C_LANGUAGE& texts);
std::wstring EngineLine(const C_LANGUAGE& texts, const std::wstring& keyLengthText);
std::wstring ProgramWithCaption(const C_LANGUAGE& texts, int activeChannel);

// Reference check failures. The built-in PAD not built on opening: with
// the code line when the result was negative.
std::wstring DefaultPadFailedText(const C_LANGUAGE& texts, int result);
// The user's PAD not reloaded (or another PAD found there) on closing.
std::wstring PadReloadFailedText(const C_LANGUAGE& texts, const std::wstring& padPath);
// Text 235 " in Ref." routine "()".
std::wstring RoutineFailedText(const C_LANGUAGE& texts, const wchar_t* routine);
