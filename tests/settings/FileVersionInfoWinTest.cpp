/*
 * Reads the version resources of probe programs and checks the strings, the numeric file and
 * product versions and the translation code they give. LoadWithStrings looks for strings only
 * under the preferred language, 1033 unless set, and LoadFirstTranslation takes the first
 * translation of the block the last load read. A failed string load can still fill the fixed
 * numeric part, and each later load replaces everything before it. A program without a block, a
 * text file and a missing path fail every load and leave all values empty or zero. A last test
 * reads the manifest embedded in a program.
 */
#include <gtest/gtest.h>

#include "WindowsInfoTestUtil.h"
#include "resources/version/Version.h"
#include "settings/FileVersionInfo.h"

using namespace witest;

namespace {

// Probe programs are looked up in the running program's folder, so these tests need the build to
// place them there.
std::wstring Probe(const wchar_t* name) { return ProgramFolder() + L"\\settings_probe_" + name + L".exe"; }

// Only the string getters are checked here, the translation code among them, because a load that
// fails on the strings may still have set the numeric versions.
void ExpectEmpty(const C_FILE_VERSION_INFO& v) {
    for (const std::wstring& s : {v.CompanyName(), v.FileDescription(), v.FileVersion(), v.InternalName(),
                                  v.OriginalFilename(), v.LegalCopyright(), v.ProductName(), v.ProductVersion(),
                                  v.Comments(), v.SystemValue(), v.TranslationCode()})
        EXPECT_EQ(s, L"");
}

}  // namespace

TEST(FileVersionInfo, MainProgramBlockReadsBack) {
    C_FILE_VERSION_INFO v;
    ASSERT_TRUE(v.LoadWithStrings(Probe(L"mvt")));
    EXPECT_EQ(v.OriginalFilename(), L"mvt.exe");
    EXPECT_EQ(v.ProductName(), L"Morvantide");
    EXPECT_EQ(v.FileDescription().substr(0, 21), L"Morvantide-Encryption");
    EXPECT_EQ(v.FileDescription(), L"Morvantide-Encryption");
    EXPECT_NE(v.LegalCopyright().find(L"Quorl"), std::wstring::npos);
    EXPECT_EQ(v.CompanyName(), L"Quorl");
    EXPECT_EQ(v.InternalName(), L"mvt");
    EXPECT_EQ(v.ProductVersion(), L"2.4.33");
    // MVT_VERSION_TEXT is a narrow literal, and placing it after L"" joins the two into one wide
    // literal.
    EXPECT_EQ(v.FileVersion(), L"" MVT_VERSION_TEXT);
    EXPECT_EQ(v.TranslationCode(), L"040904B0");
    EXPECT_EQ(v.SystemValue(), L"");
    // The fixed numeric versions come from the same block: 2.4.33 with build 0.
    EXPECT_EQ(v.FileVersionMajor(), 2);
    EXPECT_EQ(v.FileVersionMinor(), 4);
    EXPECT_EQ(v.FileVersionRelease(), 33);
    EXPECT_EQ(v.FileVersionBuild(), 0);
    EXPECT_EQ(v.ProductVersionMajor(), 2);
    EXPECT_EQ(v.ProductVersionMinor(), 4);
    EXPECT_EQ(v.ProductVersionRelease(), 33);
}

TEST(FileVersionInfo, StarterBlockReadsBack) {
    C_FILE_VERSION_INFO v;
    ASSERT_TRUE(v.LoadWithStrings(Probe(L"starter")));
    EXPECT_EQ(v.FileDescription(), L"Morvantide-Starter");
    EXPECT_EQ(v.ProductName(), L"Morvantide-Starter");
    EXPECT_EQ(v.InternalName(), L"mvtusb");
    EXPECT_EQ(v.OriginalFilename(), L"Morvantide.exe");
    EXPECT_EQ(v.ProductVersion(), L"2.4.33");
}

TEST(FileVersionInfo, OtherTranslationOnlyThroughTheFirstOrPreferred) {
    C_FILE_VERSION_INFO v;
    EXPECT_FALSE(v.LoadWithStrings(Probe(L"german")));
    ExpectEmpty(v);
    EXPECT_EQ(v.FileVersionMajor(), 2);
    EXPECT_EQ(v.FileVersionMinor(), 6);
    EXPECT_EQ(v.FileVersionRelease(), 1);
    EXPECT_EQ(v.FileVersionBuild(), 28);
    EXPECT_EQ(v.ProductVersionMajor(), 3);
    EXPECT_EQ(v.ProductVersionBuild(), 1);

    // Works from the block the failed load already read and ignores the preferred language, giving
    // translation 040704E4.
    ASSERT_TRUE(v.LoadFirstTranslation());
    EXPECT_EQ(v.TranslationCode(), L"040704E4");
    EXPECT_EQ(v.ProductName(), L"Pellomirax-Starter");
    EXPECT_EQ(v.Comments(), L"Nur deutsch");
    EXPECT_EQ(v.SystemValue(), L"Windows");

    // Only the low word 0x0407 counts, so the 1 in the high word is dropped and the German strings
    // now match.
    v.SetPreferredLanguage(0x10407);
    ASSERT_TRUE(v.LoadWithStrings(Probe(L"german")));
    EXPECT_EQ(v.OriginalFilename(), L"Pellomirax.exe");

    // A later load replaces everything.
    EXPECT_FALSE(v.LoadWithStrings(Probe(L"mvt")));
    // The preferred language is still 0x0407, so the main program's 0409 strings are not found and
    // the German strings read before are cleared, yet its fixed part loads and the minor version
    // changes from 6 to 4.
    ExpectEmpty(v);
    EXPECT_EQ(v.FileVersionMinor(), 4);
}

// A program without a version block, a plain text file and a path that does not exist must each
// fail all three loads.
TEST(FileVersionInfo, FilesWithoutABlock) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / L"notes.txt", AsBytes("no version here")));
    for (const std::wstring& path : {Probe(L"plain"), dir / L"notes.txt", dir / L"missing.exe"}) {
        SCOPED_TRACE(testing::Message() << path.size());
        C_FILE_VERSION_INFO v;
        EXPECT_FALSE(v.LoadWithStrings(path));
        EXPECT_FALSE(v.LoadFixedInfo(path));
        EXPECT_FALSE(v.LoadFirstTranslation());
        ExpectEmpty(v);
        // The fixed versions stay at zero as well, since no block was read.
        EXPECT_EQ(v.FileVersionMajor() + v.FileVersionMinor() + v.ProductVersionMajor(), 0);
    }
    EXPECT_FALSE(C_FILE_VERSION_INFO().LoadFirstTranslation());  // nothing loaded yet
}

TEST(FileVersionInfo, ProgramsCarryTheManifest) {
    // LOAD_LIBRARY_AS_DATAFILE maps the image only for its resources, so none of the probe's code
    // runs.
    HMODULE m = LoadLibraryExW(Probe(L"mvt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    // Type 24 is RT_MANIFEST, and ID 1 is the manifest that an executable carries.
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(r, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(m, r)));
    // The resource is not null-terminated, so the string takes the exact SizeofResource length,
    // and it is copied before FreeLibrary unmaps the image that the pointer points into.
    const std::string manifest(text, SizeofResource(m, r));
    FreeLibrary(m);
    // The manifest must ask to run without elevation, pull in common controls 6.0 and declare
    // system DPI awareness.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">system</dpiAwareness>"), std::string::npos);
}
