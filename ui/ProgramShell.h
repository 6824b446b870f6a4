// The texts of the program shell (ProgramShellWin.h) that portable rules
// compose too. Portable.
#pragma once

// Every program's message when its own resources cannot be set up.
inline constexpr wchar_t kCorruptProgramText[] = L"Initialization error or program is corrupt.";
// The one message of a fault that no handler expected.
inline constexpr wchar_t kUnexpectedErrorText[] = L"Unexpected error";
