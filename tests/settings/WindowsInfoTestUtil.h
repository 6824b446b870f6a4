// Helpers of the Win32 tests of the system-information and dialog helpers.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "util/TestFiles.h"

namespace witest {

using testutil::AsBytes;
using testutil::TempDir;
using testutil::WriteBytes;

std::wstring ReadWide(const std::wstring& path);  // UTF-16 file content
std::wstring ProgramFolder();                     // of the running test program, without "\"

// Polls `ready` while pumping this thread's messages; false at the deadline.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// First visible top-level window of this process with the class and caption
// (an empty value matches any).
HWND FindOwnWindow(const std::wstring& className, const std::wstring& caption);
std::wstring WindowText(HWND w);

// A drive letter of the Wine prefix mapped to a folder for the duration of
// a test, with the drive type that Wine reports for it (2 removable, 5
// CD-ROM...). Set up through Wine's mount manager, the way its own
// configuration tool defines drives; nothing outside the folder is touched.
class WineDrive {
  public:
    WineDrive(const std::wstring& folder, unsigned driveType);
    ~WineDrive();
    WineDrive(const WineDrive&) = delete;
    WineDrive& operator=(const WineDrive&) = delete;
    bool Ok() const { return letter_ != 0; }
    wchar_t Letter() const { return letter_; }
    std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

  private:
    wchar_t letter_ = 0;
};

}  // namespace witest
#endif
