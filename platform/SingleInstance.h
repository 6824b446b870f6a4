// The single-instance scheme of the suite's programs: a named mutex per
// program, a marker in the main dialog's user data and a hidden label
// (CTL_INSTANCE_NAME) holding the mutex name, by which a second start finds
// the first. The main program's window also carries hidden controls and
// private messages (SingleInstanceIds.h) through which a second instance
// hands its command line over.
// The rules here are portable; the Win32 side is SingleInstanceWin.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SingleInstanceIds.h"

namespace instance {

inline constexpr wchar_t kMainMutexName[] = L"mtxMorvantide_3AEB34D2-73BB-4009-890C-B2424AF79BCD";
inline constexpr wchar_t kInitMutexName[] = L"mtxMorvantide-Init_E1596D06-5B05-4ABA-8090-81A96B436835";
inline constexpr wchar_t kSetupMutexName[] = L"mtxMorvantide-Setup_749F1FC9-E703-4956-A9DE-F3469073D4A6";
inline constexpr wchar_t kStarterMutexName[] = L"mtxMorvantide-Starter_F6418D2E-A788-4067-A849-99CFAA241E93";
inline constexpr wchar_t kUninstallMutexName[] = L"mtxMorvantide-Uninstall_5DE8FB08-0EC4-4816-BF42-EBF433C5E975";

// One marker per program, all different, kept in one place so that the
// storing and the searching side can never disagree.
inline constexpr std::uint32_t kMainInstanceMarker = 0x4D56544Du;       // "MVTM"
inline constexpr std::uint32_t kInitInstanceMarker = 0x4D565449u;       // "MVTI"
inline constexpr std::uint32_t kSetupInstanceMarker = 0x4D565453u;      // "MVTS"
inline constexpr std::uint32_t kStarterInstanceMarker = 0x4D565455u;    // "MVTU"
inline constexpr std::uint32_t kUninstallInstanceMarker = 0x4D565458u;  // "MVTX"

// The pair that MSG_EXIT_REQUEST carries; anything else is not an exit request.
inline constexpr std::uint32_t kExitCheckW = 0x6E3D91A7u;
inline constexpr std::uint32_t kExitCheckL = 0x1C58F24Bu;
inline bool IsExitRequestValid(std::uint64_t wParam, std::uint64_t lParam) {
    return wParam == kExitCheckW && lParam == kExitCheckL;
}

inline constexpr std::size_t kMaxNameLength = 260;  // of a mutex name and a control text read back

// The hand-over text of a second start: every item of the command text
// (blanks separate items, double quotes group them and are not part of
// them; an empty item is skipped) in double quotes, joined by blanks.
std::wstring BuildHandOverText(std::wstring_view commandText);

// True when the hand-over text, one leading and one trailing double quote
// removed, reads "/EXIT" in any case.
bool IsExitHandOver(std::wstring_view handOverText);

// True when the whole command text of a first start, blanks and double
// quotes removed from both ends, reads "/EXIT" in any case.
bool IsExitCommand(std::wstring_view commandText);

}  // namespace instance
