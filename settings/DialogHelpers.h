// Dialog and shell helpers: the portable half (texts, placement arithmetic,
// the rules behind the Win32 helpers). The Win32 helpers themselves are
// declared in DialogHelpersWin.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Path.h"

// Copies n bytes; the blocks may overlap (device-change records are read this way).
void MoveMemoryBlock(void* destination, const void* source, std::size_t n);

// Fills the first "##" of the message with `first` and, when `second` is not
// empty, the next "##" of the message with `second`. Both places are found in
// the message itself, so a value that contains "##" is inserted as it is.
std::wstring FillPlaceholders(const std::wstring& message, const std::wstring& first,
                              const std::wstring& second = {});

// 9999 Bytes, 9.8 KB, 976.6 KB, 1.0 MB, 1.0 GB: one decimal, rounded half up.
std::wstring FormatByteSize(std::uint64_t bytes);

// yyyymmdd_hhmmss
std::wstring FormatTimestamp(int year, int month, int day, int hour, int minute, int second);

// Length of the file opened for reading (sharing read and write), or minus
// the Windows error number. Opens existing files only.
std::int64_t GetFileSize64(const std::wstring& path);

//// Placement ////

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
struct ScreenPoint {
    int x = 0, y = 0;
};

// CenterWindow without a usable parent: the middle of the screen, the
// caption counted into the height.
ScreenPoint CenterOnScreenPos(int windowWidth, int windowHeight, int captionHeight, int screenWidth, int screenHeight);
// CenterWindow over its parent, a little below the middle; never nearer than
// 10 pixels to the top or left edge.
ScreenPoint CenterOverParentPos(const ScreenRect& parent, int windowWidth, int windowHeight);
// Where the centring hook puts a message box over its owner, kept away from
// the screen edges.
ScreenPoint CenterBoxOnOwnerPos(const ScreenRect& owner, int boxWidth, int boxHeight, int screenWidth,
                                int screenHeight);
// The folder dialog: at the owner's left edge, vertically centred over it,
// with the same edge rules.
ScreenPoint BrowseDialogPos(const ScreenRect& owner, int dialogWidth, int dialogHeight, int screenWidth,
                            int screenHeight);

//// Rules ////

// True when the removal mask of a volume names the given drive ("E:" or
// "E:\..."). Each drive letter has its own bit, so a removal of several
// volumes at once is seen whichever of them is ours.
bool UnitMaskHasDrive(std::uint32_t unitMask, const std::wstring& drive);

// The option handed to the shell's format dialog.
unsigned FormatDialogOption(int option, bool quick);
// Drive types that may be offered for formatting: no root directory,
// removable, fixed.
bool FormatDriveTypeAccepted(unsigned driveType);

// Folders the folder dialog never accepts; empty entries are ignored.
struct RefusedFolders {
    std::wstring programFolder, dataFolder, programFilesFolder, windowsFolder;
};
// True when OK must be greyed out for the selection.
bool IsBrowseSelectionRefused(const std::wstring& path, bool isFolder, bool hasSystemAttribute,
                              const RefusedFolders& refused);
