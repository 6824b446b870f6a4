/*
 * Tests cFileInfo against the real Windows file system and shell. Files created in a temporary
 * folder are held open with chosen sharing modes to see what the size and open probes report.
 * Shortcuts written by CreateShortcut are read back two ways: through the shell's IShellLinkW, and
 * from the raw link header for the show command. The last test checks that the shortcut code
 * leaves a thread's COM initialisation as it found it. UnusedDriveLetter and ReadLink are local
 * helpers that serve these checks.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <thread>

#include "WindowsInfoTestUtil.h"
#include "settings/FileInfo.h"

using namespace witest;

namespace {

// Walks from Y down to D and returns the first letter whose bit in GetLogicalDrives is clear. It
// returns 0 when all of them are in use, which DriveRoots asserts against.
wchar_t UnusedDriveLetter() {
    const DWORD used = GetLogicalDrives();
    for (wchar_t c = L'Y'; c >= L'D'; --c)
        if (!((used >> (c - L'A')) & 1u)) return c;
    return 0;
}

struct LinkFields {
    std::wstring path, arguments, folder, description, iconFile;
    int show = 0, iconIndex = 0;
};

LinkFields ReadLink(const std::wstring& link) {
    LinkFields f;
    // ReadLink initialises COM apartment-threaded for its own use and uninitialises it before
    // reading the raw bytes.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* sl = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&sl)))) {
        IPersistFile* pf = nullptr;
        if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
            if (SUCCEEDED(pf->Load(link.c_str(), STGM_READ))) {
                wchar_t buf[2048] = {};
                // The comma copies buf into the field whatever the getter returned. SLGP_RAWPATH
                // asks for the stored path without expanding environment strings.
                sl->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH), f.path = buf;
                sl->GetArguments(buf, 2048), f.arguments = buf;
                sl->GetWorkingDirectory(buf, MAX_PATH), f.folder = buf;
                sl->GetDescription(buf, MAX_PATH), f.description = buf;
                sl->GetIconLocation(buf, MAX_PATH, &f.iconIndex), f.iconFile = buf;
            }
            pf->Release();
        }
        sl->Release();
    }
    CoUninitialize();
    // Wine's link reader drops the show command; the header field holds it
    // (a 32-bit value at offset 0x3C of every shell-link file).
    const std::wstring bytes = ReadWide(link);
    // At least 0x40 bytes are needed to reach offset 0x3C. Only the low two bytes of the
    // little-endian field are combined, which is enough for SW_ show values.
    if (bytes.size() * sizeof(wchar_t) >= 0x40) {
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
        f.show = raw[0x3C] | raw[0x3D] << 8;
    }
    return f;
}

}  // namespace

TEST(FileInfo, DriveRoots) {
    cFileInfo fi;
    // A quoted "c:" counts as a root. The unused letter below fails, so the form alone is not
    // enough.
    EXPECT_TRUE(fi.IsDriveRoot(L"\"c:\""));
    EXPECT_TRUE(fi.IsDriveRoot(L"C:\\"));
    EXPECT_FALSE(fi.IsDriveRoot(L"C:\\windows"));
    const wchar_t free = UnusedDriveLetter();
    ASSERT_NE(free, 0);
    EXPECT_FALSE(fi.IsDriveRoot(std::wstring(1, free) + L":"));
}

TEST(FileInfo, SizesAttributesAndExclusiveOpen) {
    TempDir dir;
    cFileInfo fi;
    ASSERT_TRUE(WriteBytes(dir / L"five.txt", AsBytes("12345")));
    std::int64_t size = -1;
    std::uint32_t attr = 0;
    // A wildcard pattern is accepted: 0 plus the first match's size and attributes, or -1 when
    // nothing matches.
    EXPECT_EQ(fi.FileSizeAndAttributes(dir / L"*.txt", size, attr), 0);
    EXPECT_EQ(size, 5);
    EXPECT_FALSE(attr & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(fi.FileSizeAndAttributes(dir.path, size, attr), 0);
    EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(fi.FileSizeAndAttributes(dir / L"*.doc", size, attr), -1);

    EXPECT_EQ(fi.FileSize(dir / L"five.txt"), 5);
    EXPECT_TRUE(fi.CanOpenFile(dir / L"five.txt"));
    // Someone else holds the file: a reader that shares it with everyone
    // leaves its size known; a writer, or a holder that shares nothing,
    // makes it unknown. The exclusive open fails under every one of them.
    constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        DWORD access, share;
        std::int64_t size;
    } holders[] = {
        {GENERIC_READ, 0, -static_cast<std::int64_t>(ERROR_SHARING_VIOLATION)},
        {GENERIC_READ | GENERIC_WRITE, kAll, -static_cast<std::int64_t>(ERROR_SHARING_VIOLATION)},
        {GENERIC_READ, kAll, 5},
    };
    for (const auto& c : holders) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access << " shared " << c.share);
        // Each holder's handle stays open for both probes and is closed before the next case.
        HANDLE h = CreateFileW((dir / L"five.txt").c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(fi.FileSize(dir / L"five.txt"), c.size);
        EXPECT_FALSE(fi.CanOpenFile(dir / L"five.txt"));
        CloseHandle(h);
    }
    // A missing file gives minus ERROR_FILE_NOT_FOUND. The attribute query confirms that neither
    // probe created it.
    EXPECT_EQ(fi.FileSize(dir / L"none.txt"), -static_cast<std::int64_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(fi.CanOpenFile(dir / L"none.txt"));
    EXPECT_EQ(GetFileAttributesW((dir / L"none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileInfo, ExistenceAndPathForms) {
    TempDir dir;
    cFileInfo fi;
    const std::wstring folder = dir / L"A Long Folder Name";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(folder + L"\\MixedCase.Document.TXT", AsBytes("x")));

    // Folders count with or without a trailing backslash, names match regardless of case, and a
    // drive root exists. The empty text does not.
    EXPECT_TRUE(fi.FileExists(folder));
    EXPECT_TRUE(fi.FileExists(folder + L"\\"));
    EXPECT_TRUE(fi.FileExists(folder + L"\\mixedcase.document.txt"));
    EXPECT_TRUE(fi.FileExists(L"C:\\"));
    EXPECT_FALSE(fi.FileExists(folder + L"\\nothing.txt"));
    EXPECT_FALSE(fi.FileExists(L""));

    // Existing components come back in their on-disk case. A missing final part, or a text without
    // a backslash, is returned unchanged.
    EXPECT_EQ(fi.OnDiskNamePath(folder + L"\\MIXEDCASE.document.txt"), folder + L"\\MixedCase.Document.TXT");
    EXPECT_EQ(fi.OnDiskNamePath(dir / L"a long folder name\\"), folder + L"\\");
    EXPECT_EQ(fi.OnDiskNamePath(folder + L"\\gone.txt"), folder + L"\\gone.txt");
    EXPECT_EQ(fi.OnDiskNamePath(L"nobackslash"), L"nobackslash");

    const std::wstring file = folder + L"\\MixedCase.Document.TXT";
    // The short form must differ and contain '~' for this long name. LongPath maps it back, and
    // missing paths pass through both unchanged.
    const std::wstring shortForm = fi.ShortPath(file);
    EXPECT_NE(shortForm, file);
    EXPECT_NE(shortForm.find(L'~'), std::wstring::npos);
    EXPECT_EQ(fi.LongPath(shortForm), file);
    EXPECT_EQ(fi.ShortPath(folder + L"\\gone.txt"), folder + L"\\gone.txt");
    EXPECT_EQ(fi.LongPath(L"Q:\\no\\such\\path"), L"Q:\\no\\such\\path");
}

TEST(FileInfo, ShortcutRoundTrip) {
    TempDir dir;
    cFileInfo fi;
    const std::wstring link = dir / L"Morvantide.lnk";
    const std::wstring target = L"C:\\windows\\notepad.exe";
    // "/USB ", the quotes and 1000 letters make 1007 characters. The 1024 characters used further
    // down are refused.
    const std::wstring args = L"/USB \"" + std::wstring(1000, L'a') + L"\"";  // near the 1023 limit
    ASSERT_LE(args.size(), kShortcutArgumentsMax);
    // The folder "C:" is stored as "C:\\" and show code 2 as SW_SHOWMINNOACTIVE, matching
    // ShortcutFolder and ShortcutShowCommand.
    ASSERT_TRUE(fi.CreateShortcut(link, target, args, L"C:", 2, L"Encrypt with Morvantide",
                                  L"C:\\windows\\notepad.exe", 1));
    EXPECT_EQ(fi.ReadShortcutTarget(link), target);
    const LinkFields f = ReadLink(link);
    EXPECT_EQ(f.arguments, args);
    EXPECT_EQ(f.folder, L"C:\\");
    EXPECT_EQ(f.show, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(f.description, L"Encrypt with Morvantide");
    EXPECT_EQ(f.iconIndex, 1);

    // This call rewrites the same link. "C:\\windows\\" loses its trailing backslash and code 3
    // becomes SW_SHOWMAXIMIZED.
    ASSERT_TRUE(fi.CreateShortcut(link, target, L"", L"C:\\windows\\", 3, L"", L"", 0));
    EXPECT_EQ(ReadLink(link).show, SW_SHOWMAXIMIZED);
    EXPECT_EQ(ReadLink(link).folder, L"C:\\windows");

    // Texts beyond the link's fields are refused, not cut.
    EXPECT_FALSE(fi.CreateShortcut(dir / L"long.lnk", target, std::wstring(1024, L'x'), L"", 1, L"", L"", 0));
    // A refused shortcut leaves no file, and reading a missing link gives an empty target.
    EXPECT_FALSE(fi.FileExists(dir / L"long.lnk"));
    EXPECT_EQ(fi.ReadShortcutTarget(dir / L"missing.lnk"), L"");
}

TEST(FileInfo, ShortcutLeavesTheThreadsComAsItWas) {
    TempDir dir;
    bool created = false;
    HRESULT after = E_FAIL;
    // An ASSERT inside the lambda returns only from the lambda. created then stays false, so the
    // check below still fails.
    std::thread([&] {
        // This thread already runs COM multithreaded: the shortcut code must
        // neither fail nor take that away.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        created = cFileInfo().CreateShortcut(dir / L"mta.lnk", L"C:\\windows\\notepad.exe", L"", L"", 1, L"", L"", 0);
        // A second CoInitializeEx in the same model returns S_FALSE only while the thread's own
        // initialisation is still in place. Each successful call needs its own CoUninitialize,
        // hence the two calls.
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(after)) CoUninitialize();
        CoUninitialize();
    }).join();
    EXPECT_TRUE(created);
    EXPECT_EQ(after, S_FALSE);  // still initialised by the thread itself
}
