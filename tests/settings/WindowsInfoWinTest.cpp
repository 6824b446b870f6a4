/*
 * Tests C_WINDOWS_INFO against the running system. The Windows, system, shell and temporary
 * folders must each end in exactly one backslash, including when TMP carries a doubled one. The
 * version and language answers must match the system's, and SystemLibrary must accept only bare
 * names that it finds in the system folder.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "WindowsInfoTestUtil.h"
#include "settings/WindowsInfo.h"

using namespace witest;

TEST(WindowsInfo, FoldersOfThisSystem) {
    C_WINDOWS_INFO wi;
    wchar_t buf[MAX_PATH] = {};
    GetWindowsDirectoryW(buf, MAX_PATH);
    // The API result has no trailing backslash, so one is added for comparison.
    EXPECT_EQ(wi.WindowsFolder(), std::wstring(buf) + L"\\");
    GetSystemDirectoryW(buf, MAX_PATH);
    EXPECT_EQ(wi.SystemFolder(), std::wstring(buf) + L"\\");

    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_SENDTO, CSIDL_APPDATA, CSIDL_PROGRAM_FILES}) {
        SCOPED_TRACE(csidl);
        const std::wstring f = wi.ShellFolder(csidl);
        // At least a drive, a colon, one name character and the backslash.
        ASSERT_GE(f.size(), 4u);
        EXPECT_EQ(f.back(), L'\\');
        EXPECT_NE(f[f.size() - 2], L'\\');
        EXPECT_NE(GetFileAttributesW(f.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // An unknown CSIDL gives an empty string.
    EXPECT_EQ(wi.ShellFolder(0x7F), L"");  // no such CSIDL
}

TEST(WindowsInfo, TempFolderWithDoubledBackslashHasOne) {
    wchar_t old[MAX_PATH] = {};
    // Saved so TMP can be restored; had 0 means it was unset, and it is then deleted with nullptr.
    const DWORD had = GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
    const std::wstring temp = C_WINDOWS_INFO().TempFolder();
    ASSERT_FALSE(temp.empty());
    // Adds a second backslash, which TempFolder must collapse back to the same folder.
    SetEnvironmentVariableW(L"TMP", (temp + L"\\").c_str());
    const std::wstring again = C_WINDOWS_INFO().TempFolder();
    SetEnvironmentVariableW(L"TMP", had ? old : nullptr);
    EXPECT_EQ(again, temp);
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_NE(temp[temp.size() - 2], L'\\');
}

TEST(WindowsInfo, VersionAndLanguage) {
    C_WINDOWS_INFO wi;
    EXPECT_EQ(wi.IsVersion51OrLater(), 1);
    EXPECT_EQ(wi.UILanguage(), GetUserDefaultUILanguage());
    EXPECT_EQ(wi.IsGerman(), IsGermanLanguageId(GetUserDefaultUILanguage()) ? 1 : 0);
}

TEST(SystemLibrary, LoadsFromTheSystemFolderOnly) {
    SystemLibrary help(L"hhctrl.ocx");
    ASSERT_TRUE(help.IsLoaded());
    EXPECT_NE(help.Find<void (*)()>("HtmlHelpW"), nullptr);
    EXPECT_EQ(help.Find<void (*)()>("NoSuchEntryPoint"), nullptr);

    EXPECT_FALSE(SystemLibrary(L"nosuchlibrary.dll").IsLoaded());
    // A relative path and a full path are both refused; only bare names are loaded.
    EXPECT_FALSE(SystemLibrary(L"..\\system32\\hhctrl.ocx").IsLoaded());
    EXPECT_FALSE(SystemLibrary(L"C:\\windows\\system32\\hhctrl.ocx").IsLoaded());

    // A module beside the program is found by the normal search order, never here.
    const std::wstring local = ProgramFolder() + L"\\mvtlocalmodule.dll";
    // Copies a program next to the test program under a DLL name. The normal search then finds it,
    // while SystemLibrary must not.
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\settings_probe_plain.exe").c_str(), local.c_str(), FALSE));
    HMODULE normal = LoadLibraryExW(L"mvtlocalmodule.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(normal, nullptr);
    if (normal) FreeLibrary(normal);
    EXPECT_FALSE(SystemLibrary(L"mvtlocalmodule.dll").IsLoaded());
    DeleteFileW(local.c_str());
}
