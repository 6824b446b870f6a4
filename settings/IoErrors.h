// The error numbers that the suite's file routines report (the settings
// file, the passphrase file, init's steps; phrfile::FileErrorNumber maps
// the system's codes to them) and their English texts, the same in every
// language.
#pragma once
#include <string>

// A number of that table, as a type of its own, so that it is never passed
// where a system error or a step's own code belongs.
struct IoErrorNumber {
    constexpr IoErrorNumber() = default;
    explicit constexpr IoErrorNumber(int n) : number(n) {}
    int number = 0;
    friend constexpr bool operator==(IoErrorNumber, IoErrorNumber) = default;
};

// The number's text; null for a number the table does not name.
const wchar_t* KnownIoErrorText(int number);
// The number's text, or "Error " and the number where the table has none.
std::wstring IoErrorText(int number);
