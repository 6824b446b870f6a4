// The few system facts that the settings core needs beyond the file seam.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ini {

// Text in the system's ANSI code page (code page 1252 off Windows).
std::wstring AnsiToWide(std::span<const std::uint8_t> bytes);
// The roots of the logical drives ("C:\", ...); none off Windows.
std::vector<std::wstring> LogicalDriveRoots();
// The full form of a path; unchanged off Windows.
std::wstring FullPathName(const std::wstring& path);

// An existing file that is marked read-only (no write permission off Windows).
bool IsReadOnlyFile(const std::wstring& path);

}  // namespace ini
