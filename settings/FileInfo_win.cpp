/*
 * Implements the Windows side of the path and shortcut services with plain Win32 calls and the
 * shell's link object. Existence, size and on-disk name queries share FindFirst, so each answer
 * comes from the first match of a directory search. Shortcuts are written and read through
 * IShellLinkW and its IPersistFile, each inside a ComScope that spans the call. The ComPtr locals
 * are declared after that scope, so they are released before it ends. Path conversions return the
 * input unchanged when the system call fails or the result would not fit.
 */
#include "settings/FileInfo.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "platform/ComScopeWin.h"
#include "platform/Path.h"
#include "platform/UniqueHandleWin.h"

namespace {

// Owns one interface pointer: out() hands its address to a creating call, and the destructor
// releases it. Copying is deleted, so one pointer is never released by two owners.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    void** out() { return reinterpret_cast<void**>(&p_); }

  private:
    T* p_ = nullptr;
};

// True when the search for path, a name or a pattern, matches anything; fd then holds the first
// match. An empty path is refused before the system is asked, and only fd leaves the function.
bool FindFirst(const std::wstring& path, WIN32_FIND_DATAW& fd) {
    if (path.empty()) return false;
    const platform::UniqueFindHandle f(FindFirstFileW(path.c_str(), &fd));
    return static_cast<bool>(f);
}

// Matches "X:" or "X:\" by shape only: the letter is not checked, so "1:" passes too.
bool IsBareRoot(const std::wstring& p) {
    return (p.size() == 2 && p[1] == L':') || (p.size() == 3 && p[1] == L':' && p[2] == L'\\');
}

}  // namespace

// Compares the normalised text with each root the system lists, e.g. "c:" becomes "C:\" and
// matches the entry "C:\".
bool cFileInfo::IsDriveRoot(const std::wstring& path) const {
    const std::wstring want = DriveRootText(path);
    wchar_t buf[512] = {};
    // The list is a run of NUL-ended strings closed by an empty one. A result above 511 is the
    // size needed, not a length, so the answer is false rather than a search of a cut list.
    DWORD n = GetLogicalDriveStringsW(511, buf);
    if (n == 0 || n > 511) return false;
    for (const wchar_t* p = buf; *p; p += wcslen(p) + 1)
        if (want == p) return true;
    return false;
}

// Reads size and attributes from the directory entry without opening the file. It returns -1 when
// nothing matches and leaves both outputs untouched.
int cFileInfo::FileSizeAndAttributes(const std::wstring& path, std::int64_t& size, std::uint32_t& attributes) const {
    WIN32_FIND_DATAW fd;
    if (!FindFirst(path, fd)) return -1;
    // Joins the two 32-bit halves, e.g. high 1 and low 5 give 4294967301.
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    attributes = fd.dwFileAttributes;
    return 0;
}

// Replaces only the last element with the spelling stored on disk, e.g. readme.TXT may come back
// as ReadMe.txt, and keeps the folder part as FolderOf returns it. Trailing backslashes are
// removed for the search, and a single one is put back afterwards.
std::wstring cFileInfo::OnDiskNamePath(const std::wstring& path) const {
    const bool trailing = !path.empty() && path.back() == L'\\';
    const std::wstring p = StripTrailingBackslashes(path);
    const std::wstring folder = FolderOf(p);
    if (folder.empty()) return path;
    // A pattern would let the search answer with some other name.
    if (NameOf(p).find_first_of(L"*?") != std::wstring::npos) return path;
    WIN32_FIND_DATAW fd;
    if (!FindFirst(p, fd)) return path;
    return folder + fd.cFileName + (trailing ? L"\\" : L"");
}

// On success n is the length without the NUL; when the buffer is short it is the size needed. Any
// n above kLongPathMax therefore returns the input as it is.
std::wstring cFileInfo::LongPath(const std::wstring& path) const {
    wchar_t buf[kLongPathMax + 1] = {};
    DWORD n = GetLongPathNameW(path.c_str(), buf, kLongPathMax + 1);
    if (n == 0 || n > kLongPathMax) return path;
    return std::wstring(buf, n);
}

// Same contract with MAX_PATH: a result of MAX_PATH or more is a needed size. Such a result, or an
// error, gives the input back.
std::wstring cFileInfo::ShortPath(const std::wstring& path) const {
    wchar_t buf[MAX_PATH] = {};
    DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return path;
    return std::wstring(buf, n);
}

bool cFileInfo::CreateShortcut(const std::wstring& link, const std::wstring& target, const std::wstring& arguments,
                               const std::wstring& folder, int show, const std::wstring& description,
                               const std::wstring& iconFile, int iconIndex) const {
    // Longer texts do not fit the link's fields; cutting them would store a
    // different command, so such a link is not written at all.
    if (arguments.size() > kShortcutArgumentsMax || description.size() > kShortcutDescriptionMax ||
        target.size() >= MAX_PATH || link.size() >= MAX_PATH)
        return false;
    ComScope com;
    ComPtr<IShellLinkW> sl;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, sl.out())))
        return false;
    // The setter results are not checked; only creating the object, finding IPersistFile and
    // saving decide the result.
    sl->SetPath(target.c_str());
    sl->SetArguments(arguments.c_str());
    sl->SetWorkingDirectory(ShortcutFolder(folder).c_str());
    sl->SetShowCmd(ShortcutShowCommand(show));
    sl->SetDescription(description.c_str());
    sl->SetIconLocation(iconFile.c_str(), iconIndex);
    ComPtr<IPersistFile> pf;
    if (FAILED(sl->QueryInterface(IID_IPersistFile, pf.out()))) return false;
    return SUCCEEDED(pf->Save(link.c_str(), TRUE));
}

// Returns empty when COM cannot create the link object, the file cannot be loaded, or no path can
// be read.
std::wstring cFileInfo::ReadShortcutTarget(const std::wstring& link) const {
    ComScope com;
    ComPtr<IShellLinkW> sl;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, sl.out())))
        return {};
    ComPtr<IPersistFile> pf;
    if (FAILED(sl->QueryInterface(IID_IPersistFile, pf.out())) || FAILED(pf->Load(link.c_str(), STGM_READ)))
        return {};
    wchar_t buf[MAX_PATH] = {};
    // The stored path as it is, without resolving the link or asking the network.
    if (FAILED(sl->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    // wcsnlen bounds the length by the buffer even when no NUL was written.
    return std::wstring(buf, wcsnlen(buf, MAX_PATH));
}

bool cFileInfo::FileExists(const std::wstring& path) const {
    if (path.empty()) return false;
    // A directory search finds no drive root; ask its attributes instead.
    if (IsBareRoot(path)) {
        std::wstring root = path.size() == 2 ? path + L"\\" : path;
        return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // A name with * or ? counts as existing when anything matches it.
    std::wstring p = path;
    // One trailing backslash is dropped, so "C:\Dir\" is searched as "C:\Dir"; a path of a single
    // "\" keeps it.
    if (p.size() > 1 && p.back() == L'\\') p.pop_back();
    WIN32_FIND_DATAW fd;
    return FindFirst(p, fd);
}
