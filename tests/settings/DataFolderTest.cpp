// The data-folder rule that every program follows, and the I/O error texts
// that their load and run messages show.
#include <gtest/gtest.h>

#include "settings/DataFolder.h"
#include "settings/IoErrors.h"

namespace {

TEST(DataFolderRule, InstalledOnlyBelowTheProgramFilesFolder) {
    constexpr const wchar_t* kAppData = L"C:\\Users\\u\\AppData\\Roaming\\";
    constexpr struct {
        const wchar_t* programFolder;
        const wchar_t* programFiles;
        const wchar_t* want;
        bool inAppData;
    } kCases[] = {
        // The comparison ignores case and trailing backslashes.
        {L"C:\\PROGRAM FILES\\X\\", L"c:\\program files\\", L"C:\\Users\\u\\AppData\\Roaming\\X\\", true},
        {L"C:\\Program Files\\Morvantide", L"C:\\Program Files\\\\", L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\",
         true},
        {L"C:\\Program Files\\Äpfel\\", L"C:\\PROGRAM FILES", L"C:\\Users\\u\\AppData\\Roaming\\Äpfel\\", true},
        // The prefix includes the backslash: a sibling folder is not below.
        {L"C:\\Program Files2\\X\\", L"C:\\Program Files\\", L"C:\\Program Files2\\X\\", false},
        {L"C:\\Program Files Extra\\X\\", L"C:\\Program Files\\", L"C:\\Program Files Extra\\X\\", false},
        {L"R:\\Morvantide\\\\", L"C:\\Program Files\\", L"R:\\Morvantide\\", false},
        // Without a known Program Files folder nothing counts as installed.
        {L"\\\\server\\share\\X\\", L"", L"\\\\server\\share\\X\\", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.programFolder)));
        const DataFolderPlace p = DataFolderOf(c.programFolder, c.programFiles, kAppData);
        EXPECT_EQ(p.folder, c.want);
        EXPECT_EQ(p.inAppData, c.inAppData);
    }
}

TEST(DataFolderRule, WithoutAnApplicationDataFolderTheDataStayBesideTheProgram) {
    for (const wchar_t* appData : {L"", L"\\", L"\\\\"}) {
        const DataFolderPlace p = DataFolderOf(L"C:\\Program Files\\X", L"C:\\Program Files\\", appData);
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
