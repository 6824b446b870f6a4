/*
 * Maps the suite's file error numbers to fixed English texts by a linear search of a constant
 * table.
 */
#include "settings/IoErrors.h"

const wchar_t* KnownIoErrorText(int number) {
    static constexpr struct {
        int number;
        const wchar_t* text;
    } kTexts[] = {
        {5, L"Illegal function call"},  {6, L"Overflow"},
        {7, L"Out of memory"},          {9, L"Subscript/Pointer out of range"},
        {11, L"Division by zero"},      {24, L"Device timeout"},
        {51, L"Internal error"},        {52, L"Bad file name or number"},
        {53, L"File not found"},        {54, L"Bad file mode"},
        {55, L"File is open"},          {57, L"Device I/O error"},
        {58, L"File already exists"},   {61, L"Disk full"},
        {62, L"Input past end"},        {63, L"Bad record number"},
        {64, L"Bad file name"},         {67, L"Too many files"},
        {68, L"Device unavailable"},    {69, L"Comm error"},
        {70, L"Permission denied"},     {71, L"Disk not ready"},
        {72, L"Disk media error"},      {74, L"Rename across disks"},
        {75, L"Path/file access error"}, {76, L"Path not found"},
    };
    // Unknown numbers fall through to null; the first match wins, though each number appears once.
    for (const auto& t : kTexts)
        if (t.number == number) return t.text;
    return nullptr;
}

std::wstring IoErrorText(int number) {
    const wchar_t* text = KnownIoErrorText(number);
    // Numbers without text read "Error " and the number, e.g. 99 gives "Error 99".
    return text ? std::wstring(text) : L"Error " + std::to_wstring(number);
}
