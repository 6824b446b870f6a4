// Path, file and shell-link services of the main program: drive roots, path
// roots, free numbered names, sizes, an exclusive-open test, quoted path
// lists, long and short forms, shortcut files. Stateless. Probes open
// existing files only: asking never creates a file.
#pragma once
#include <cstdint>
#include <string>

class cFileInfo {
  public:
    bool IsDriveRoot(const std::wstring& path) const;
    std::wstring PathRoot(const std::wstring& path) const;
    std::wstring NumberedFreePath(const std::wstring& path) const;
    // Length of the file opened for reading, shared with readers only, or
    // minus the Windows error number (a missing file gives -2).
    std::int64_t FileSize(const std::wstring& path) const;
    int FileSizeAndAttributes(const std::wstring& path, std::int64_t& size, std::uint32_t& attributes) const;
    bool CanOpenFile(const std::wstring& path) const;
    std::wstring QuotedPathList(const std::wstring& folder, const std::wstring& names) const;
    std::wstring OnDiskNamePath(const std::wstring& path) const;
    std::wstring LongPath(const std::wstring& path) const;
    std::wstring ShortPath(const std::wstring& path) const;
    // show: 2 minimised without activation, 3 maximised, anything else normal.
    bool CreateShortcut(const std::wstring& link, const std::wstring& target, const std::wstring& arguments,
                        const std::wstring& folder, int show, const std::wstring& description,
                        const std::wstring& iconFile, int iconIndex) const;
    std::wstring ReadShortcutTarget(const std::wstring& link) const;
    bool FileExists(const std::wstring& path) const;

    //// Rules, kept apart from the queries ////

    // Quotes removed, upper case, "\" appended to a bare "X:".
    static std::wstring DriveRootText(const std::wstring& path);
    // A shortcut's working folder: no trailing "\" except on a drive root.
    static std::wstring ShortcutFolder(std::wstring folder);
    static int ShortcutShowCommand(int show);  // SW_ value stored in the link
};

// Limits of the fields these services fill.
constexpr std::size_t kShortcutArgumentsMax = 1023;
constexpr std::size_t kShortcutDescriptionMax = 254;
constexpr std::size_t kLongPathMax = 519;
