// Setup's check right before the install helper starts, on its own: the
// file at the helper's path must be the one setup holds, and its content
// the carried helper's. Here the held file is the one at the path, so only
// the digest tells the changed helper from the carried one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PhrFile.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "settings/IoErrors.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"
#include "util/TestStrings.h"

namespace {

TEST(SetupHelperCheck, TheHeldHelperMustStillBeTheCarriedOne) {
    std::vector<std::uint8_t> carried;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::ReadWholeFile(testutil::Wide(MVT_INSTALL_EXE), carried, err));
    std::vector<std::uint8_t> changed = carried;
    changed[changed.size() / 2] ^= 0x01;
    const struct {
        const char* what;
        const std::vector<std::uint8_t>& bytes;
        bool ours;
    } cases[] = {{"carried", carried, true}, {"one byte changed", changed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring temp = platform::MakeTempDirectory(L"mvthelper");
        SetupState s;
        s.tempFolder = temp + L"\\";
        ASSERT_TRUE(HoldTempFolder(s).Ok());
        const std::wstring helperFolder = StripTrailingBackslashes(FolderOf(HelperPath(s)));
        ASSERT_TRUE(CreateDirectoryW(helperFolder.c_str(), nullptr));
        ASSERT_TRUE(platform::WriteFileAtomic(HelperPath(s), c.bytes, err));
        s.helperFolderHold = platform::UniqueHandle(
            CreateFileW(helperFolder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        s.helperHold = platform::UniqueHandle(CreateFileW(HelperPath(s).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(s.helperFolderHold.get() && s.helperHold.get());
        EXPECT_EQ(HelperIsOurs(s), c.ours);
        ReleaseTempFolder(s);
        EXPECT_TRUE(platform::RemoveTree(temp));
    }
}

// A helper that cannot be written where it belongs fails the preparation
// with the folder and the system's reason, which its last page shows.
TEST(SetupHelperCheck, AHelperThatCannotBeWrittenNamesItsFolderAndWhy) {
    const std::wstring temp = platform::MakeTempDirectory(L"mvthelper");
    SetupState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    s.tempFolder = temp + L"\\";
    ASSERT_TRUE(HoldTempFolder(s).Ok());
    // Someone made the helper's folder first: it must be setup's own, fresh.
    const std::wstring helperFolder = StripTrailingBackslashes(FolderOf(HelperPath(s)));
    ASSERT_TRUE(CreateDirectoryW(helperFolder.c_str(), nullptr));
    const platform::Outcome extracted = ExtractToTempFolder(s);
    EXPECT_EQ(extracted.Is(), platform::Ending::Failed);
    EXPECT_EQ(extracted.Shown(), sutxt::kPreparingFailed);
    EXPECT_EQ(extracted.System().code, static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(extracted.Path(), helperFolder);
    EXPECT_EQ(SetupMessage(s, extracted, ToldOn::Page),
              L"Preparing for Installation failed.\r\n\r\n" + helperFolder + L"\r\nSystem error: " +
                  IoErrorText(phrfile::FileErrorNumber(ERROR_ALREADY_EXISTS)) + L"\r\n");
    ReleaseTempFolder(s);
    EXPECT_TRUE(platform::RemoveTree(temp));
}

}  // namespace
