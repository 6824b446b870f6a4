// Checks shared by the native and the Win32 text-table tests.
#pragma once
#include <string>
#include <vector>

#include "settings/Language.h"

// Every text of every language against the English text of its id: the
// same "##" placeholders, line breaks and "&" marks. One line per mismatch.
std::vector<std::string> TranslationMismatches(const C_LANGUAGE& texts);

// Short printable form of a text for failure messages.
std::string Printable(const std::wstring& text);
