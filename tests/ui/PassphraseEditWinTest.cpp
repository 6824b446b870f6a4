// Reading a passphrase field leaves no copy of the text behind: the frames
// of a routine that has returned stay on the stack below the caller's,
// where a later routine's uninitialised locals, a dump or a swapped page
// could show them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/Memory.h"
#include "ui/PassphraseEditWin.h"

namespace {

constexpr std::size_t kScanChars = 16 * 1024;

// Zeroes the stack below the caller, so that what a later scan finds there
// was left by what ran after this.
__attribute__((noinline)) void ClearStackBelow() {
    wchar_t area[kScanChars];
    platform::SecureWipe(area, sizeof area);
}

// Whether text lies anywhere in the stack below the caller.
__attribute__((noinline)) bool StackBelowHolds(const wchar_t* text, std::size_t length) {
    volatile wchar_t mark = 0;
    const volatile wchar_t* top = &mark;
    for (const volatile wchar_t* p = top - kScanChars; p + length <= top; ++p) {
        std::size_t i = 0;
        while (i < length && p[i] == text[i]) ++i;
        if (i == length) return true;
    }
    return false;
}

// What a dialog does with the field's text: use it, then wipe it.
__attribute__((noinline)) bool ReadUseAndWipe(HWND field, const wchar_t* expected) {
    std::wstring text = ReadPassphraseField(field);
    const bool same = text == expected;
    platform::SecureWipe(text.data(), text.size() * sizeof(wchar_t));
    return same;
}

TEST(PassphraseField, ReadingAShortPassphraseLeavesNoCopyOnTheStack) {
    // Short enough to lie in the string's own buffer, not on the heap: the
    // read asks for one character more than the text, and the buffer holds
    // seven. A moved-from string clears only its first character: the scan
    // looks for the rest.
    // Tried with the old two-return form (return {} for an empty field,
    // then return text): GCC 12 of MinGW-w64 at -Os builds the text in a
    // local, moves it out and leaves the rest on the stack; this test then
    // fails for both phrases.
    const wchar_t* const phrases[] = {L"\u00DF\u00E6Z", L"Q\u00DF\u00E6Z7\u00F0"};
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_PASSWORD, 0, 0, 100, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(field, nullptr);
    for (const wchar_t* phrase : phrases) {
        SCOPED_TRACE(testing::Message() << wcslen(phrase) << " characters");
        ASSERT_TRUE(SetWindowTextW(field, phrase));
        ClearStackBelow();
        EXPECT_TRUE(ReadUseAndWipe(field, phrase));
        EXPECT_FALSE(StackBelowHolds(phrase + 1, wcslen(phrase) - 1));
    }
    SetWindowTextW(field, L"");
    EXPECT_TRUE(ReadPassphraseField(field).empty());
    DestroyWindow(field);
}

}  // namespace
