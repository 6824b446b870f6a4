// The data-folder rule that every program follows, and the I/O error texts
// that their load and run messages show.
#include <gtest/gtest.h>

#include "settings/DataFolder.h"
#include "settings/IoErrors.h"

namespace {

TEST(DataFolderRule, InstalledOnlyBelowEitherProgramFilesFolder) {
    constexpr const wchar_t* kAppData = L"C:\\Users\\u\\AppData\\Roaming\\";
    constexpr const wchar_t* kX86 = L"C:\\Program Files (x86)\\";
    constexpr struct {
        const wchar_t* programFolder;
        const wchar_t* programFiles;
        const wchar_t* programFilesX86;
        const wchar_t* want;
        bool inAppData;
    } kCases[] = {
        // The comparison ignores case and trailing backslashes.
        {L"C:\\PROGRAM FILES\\X\\", L"c:\\program files\\", kX86, L"C:\\Users\\u\\AppData\\Roaming\\X\\", true},
        {L"C:\\Program Files\\Morvantide", L"C:\\Program Files\\\\", kX86,
         L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\", true},
        {L"C:\\Program Files\\Äpfel\\", L"C:\\PROGRAM FILES", kX86, L"C:\\Users\\u\\AppData\\Roaming\\Äpfel\\", true},
        // The 32-bit Program Files folder of a 64-bit Windows counts the same.
        {L"C:\\Program Files (x86)\\X", L"C:\\Program Files\\", kX86, L"C:\\Users\\u\\AppData\\Roaming\\X\\", true},
        {L"c:\\program files (X86)\\Sub\\X\\", L"C:\\Program Files\\", L"C:\\Program Files (x86)",
         L"C:\\Users\\u\\AppData\\Roaming\\X\\", true},
        // A 32-bit Windows has only the one folder.
        {L"C:\\Program Files (x86)\\X\\", L"C:\\Program Files\\", L"", L"C:\\Program Files (x86)\\X\\", false},
        {L"C:\\Program Files\\X\\", L"C:\\Program Files\\", L"", L"C:\\Users\\u\\AppData\\Roaming\\X\\", true},
        // The prefix includes the backslash: a sibling folder is not below.
        {L"C:\\Program Files2\\X\\", L"C:\\Program Files\\", kX86, L"C:\\Program Files2\\X\\", false},
        {L"C:\\Program Files Extra\\X\\", L"C:\\Program Files\\", kX86, L"C:\\Program Files Extra\\X\\", false},
        {L"C:\\Program Files (x86) Extra\\X\\", L"C:\\Program Files\\", kX86,
         L"C:\\Program Files (x86) Extra\\X\\", false},
        {L"R:\\Morvantide\\\\", L"C:\\Program Files\\", kX86, L"R:\\Morvantide\\", false},
        // Without a known Program Files folder nothing counts as installed.
        {L"\\\\server\\share\\X\\", L"", L"", L"\\\\server\\share\\X\\", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.programFolder)));
        const DataFolderPlace p = DataFolderOf(c.programFolder, c.programFiles, c.programFilesX86, kAppData);
        EXPECT_EQ(p.folder, c.want);
        EXPECT_EQ(p.inAppData, c.inAppData);
    }
}

TEST(DataFolderRule, WithoutAnApplicationDataFolderTheDataStayBesideTheProgram) {
    for (const wchar_t* appData : {L"", L"\\", L"\\\\"}) {
        const DataFolderPlace p = DataFolderOf(L"C:\\Program Files\\X", L"C:\\Program Files\\", L"C:\\Program Files (x86)\\", appData);
        EXPECT_EQ(p.folder, L"C:\\Program Files\\X\\");
        EXPECT_FALSE(p.inAppData);
    }
}

TEST(IoErrors, NumbersAndTheirTexts) {
    EXPECT_EQ(IoErrorText(53), L"File not found");
    EXPECT_EQ(IoErrorText(61), L"Disk full");
    EXPECT_EQ(IoErrorText(76), L"Path not found");
    EXPECT_EQ(IoErrorText(5), L"Illegal function call");
    EXPECT_EQ(IoErrorText(99), L"Error 99");  // no text: the number, named as an error
    EXPECT_EQ(KnownIoErrorText(99), nullptr);
    EXPECT_EQ(KnownIoErrorText(0), nullptr);
}

}  // namespace
