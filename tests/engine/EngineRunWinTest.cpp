// File runs against files that another process holds open: Windows sharing
// rules, which the POSIX side does not have.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "EngineTestUtil.h"
#include "engine/FileFormat.h"
#include "engine/ScEngineConst.h"
#include "platform/File.h"

namespace {

using E = C_MVT_SC_ENGINE_ERROR;

struct Held {
    HANDLE h;
    explicit Held(const std::wstring& path, DWORD access = GENERIC_READ, DWORD share = 0)
        : h(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Held() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
};

}  // namespace

TEST(EngineRunWin, FilesHeldByAnotherProcess) {
    TempDir dir;
    WriteBytes(dir / L"PAD", PatternBytes(3293184, 3));
    WriteBytes(dir / L"a.txt", PatternBytes(100, 1));
    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    std::uint8_t check[8];
    // A reader that shares the PAD with everyone (a backup tool, a scanner)
    // leaves it loadable; one that may write it or shares nothing does not.
    constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        DWORD access, share;
        int want;
    } holders[] = {
        {GENERIC_READ, 0, -51},
        {GENERIC_READ | GENERIC_WRITE, kAll, -51},
        {GENERIC_READ, kAll, 1},
    };
    for (const auto& c : holders) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access << " shared " << c.share);
        Held pad(dir / L"PAD", c.access, c.share);
        ASSERT_NE(pad.h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(e.LoadPad(dir / L"PAD", check), c.want);
        if (c.want < 0) {
            EXPECT_EQ(e.GetLastWinError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        }
    }
    ASSERT_EQ(e.LoadPad(dir / L"PAD", check), 1);
    ActivatePhrase(e, L"secret");
    {
        Held source(dir / L"a.txt");
        EXPECT_EQ(RunEncrypt(e, dir / L"a.txt"), E::SCERR_SOURCE_ACCESS());
        EXPECT_FALSE(Exists(dir / L"a.txt.mvt"));
    }
    ASSERT_EQ(RunEncrypt(e, dir / L"a.txt", dir / L"a.mvt"), 0);
    {
        Held source(dir / L"a.mvt");
        EXPECT_EQ(RunDecrypt(e, dir / L"a.mvt", dir / L"b.txt"), E::SCERR_SOURCE_ACCESS());
        EXPECT_FALSE(Exists(dir / L"b.txt"));
    }
    // While the run holds its source, nobody else can open it.
    std::uint64_t size = 100;
    e.InitHeader(8, 0);
    ASSERT_EQ(e.EncryptOpen(dir / L"a.txt", dir / L"c.mvt", size, 4096), 0);
    Held other(dir / L"a.txt");
    EXPECT_EQ(other.h, INVALID_HANDLE_VALUE);
    e.EncryptFinish(1);
}

// A temporary name fits wherever the real name fits: a target whose name
// takes the whole path a run allows, at a drive's root, and a short name
// at the end of such a path, where only the long form of the temporary
// name reaches. Each is encrypted and decrypted back.
TEST(EngineRunWin, TargetsAsLongAsThePathAllows) {
    C_MVT_SC_ENGINE e;
    PrepareEngine(e, L"", L"secret");
    const Bytes plain = PatternBytes(3000, 5);
    const std::wstring tag = L"mvt" + std::to_wstring(GetCurrentProcessId()) + L"_";
    std::wstring deep = L"C:\\" + tag + L"\\";
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(deep, err)) << err;
    deep += std::wstring(246 - 1 - deep.size(), L'd') + L"\\";
    ASSERT_EQ(deep.size(), 246u);
    ASSERT_TRUE(platform::CreateDirectories(deep, err)) << err;
    struct Case {
        std::wstring folder;
        std::size_t name;  // of the target of each run
    };
    std::vector<Case> cases;
    for (std::size_t n = 249; n <= 252; ++n) cases.push_back({L"C:\\", n});
    cases.push_back({deep, 9});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder.size() << " + " << c.name);
        // At the root the process's tag keeps test programs apart; the deep folder is its own.
        const std::size_t stemSize = c.name - 8;
        const std::wstring stem =
            stemSize > tag.size() ? tag + std::wstring(stemSize - tag.size(), L'n') : std::wstring(stemSize, L'a');
        const std::wstring plainPath = c.folder + stem + L".txt", encrypted = plainPath + L".mvt";
        const std::wstring renamed = c.folder + stem + L"0000.mvt", back = c.folder + stem + L"0000.txt";
        ASSERT_EQ(encrypted.size(), c.folder.size() + c.name);
        ASSERT_LE(encrypted.size(), 255u);
        ASSERT_EQ(back.size(), encrypted.size());
        WriteBytes(plainPath, plain);
        EXPECT_EQ(RunEncrypt(e, plainPath), 0);
        EXPECT_TRUE(Exists(encrypted));
        EXPECT_TRUE(CopyFileW(encrypted.c_str(), renamed.c_str(), TRUE));
        EXPECT_EQ(RunDecrypt(e, renamed), 0);
        EXPECT_EQ(ReadBytes(back), plain);
        EXPECT_FALSE(Exists(mvtformat::RunTempName(encrypted, mvtformat::TempKind::Target, 0)));
        EXPECT_FALSE(Exists(mvtformat::RunTempName(back, mvtformat::TempKind::Target, 0)));
        for (const std::wstring& p : {plainPath, encrypted, renamed, back}) platform::RemoveFile(p, err);
    }
    platform::RemoveTree(L"C:\\" + tag);
}
