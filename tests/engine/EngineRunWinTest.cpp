// File runs against files that another process holds open: Windows sharing
// rules, which the POSIX side does not have.
#include <gtest/gtest.h>

#include <windows.h>

#include "EngineTestUtil.h"
#include "engine/ScEngineConst.h"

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
