/*
 * Tells setup whether the current user is in the Administrators group and how many sessions have a
 * logged-on user. The constructor records once whether the platform is NT. Both queries return 0
 * at once when it is not. Optional entry points are looked up at run time through SystemLibrary,
 * so a missing export gives 0 instead of a load failure.
 */
#include <windows.h>
#include <wtsapi32.h>

#include "settings/SetupInfo.h"
#include "settings/WindowsInfo.h"

C_SETUP_INFO::C_SETUP_INFO() {
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // nt_ is 1 only when the version query succeeds and reports the NT platform; a failed query
    // counts as not NT.
    nt_ = GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
#pragma GCC diagnostic pop
}

int C_SETUP_INFO::IsUserAdmin() const {
    if (!nt_) return 0;
    const SystemLibrary shell(L"shell32.dll");
    using TestFn = BOOL(WINAPI*)(HANDLE, ULONG);
    if (auto test = shell.Find<TestFn>("SHTestTokenMembership")) return test(nullptr, DOMAIN_ALIAS_RID_ADMINS) ? 1 : 0;
    // Not exported by name everywhere (Wine): the same question through
    // the Administrators group's SID.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    // Builds the built-in Administrators SID from two sub-authorities; it is freed after the check
    // whatever the check returns.
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
        return 0;
    BOOL member = FALSE;
    const BOOL ok = CheckTokenMembership(nullptr, admins, &member);
    FreeSid(admins);
    return ok && member ? 1 : 0;
}

int C_SETUP_INFO::LoggedOnSessionCount() const {
    if (!nt_) return 0;
    const SystemLibrary wts(L"wtsapi32.dll");
    using OpenFn = HANDLE(WINAPI*)(LPWSTR);
    using EnumFn = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, PWTS_SESSION_INFOW*, DWORD*);
    using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
    using FreeFn = void(WINAPI*)(PVOID);
    using CloseFn = void(WINAPI*)(HANDLE);
    const auto open = wts.Find<OpenFn>("WTSOpenServerW");
    const auto enumerate = wts.Find<EnumFn>("WTSEnumerateSessionsW");
    const auto query = wts.Find<QueryFn>("WTSQuerySessionInformationW");
    const auto free = wts.Find<FreeFn>("WTSFreeMemory");
    const auto close = wts.Find<CloseFn>("WTSCloseServer");
    if (!open || !enumerate || !query || !free || !close) return 0;
    wchar_t empty[1] = {};
    HANDLE server = open(empty);
    if (!server) return 0;
    int count = 0;
    PWTS_SESSION_INFOW sessions = nullptr;
    DWORD n = 0;
    if (enumerate(server, 0, 1, &sessions, &n) && sessions) {
        for (DWORD i = 0; i < n; ++i) {
            LPWSTR user = nullptr;
            DWORD bytes = 0;
            // Only sessions with a non-empty user name count. Each returned buffer goes back
            // through WTSFreeMemory, and any failure along the way reads as 0.
            if (query(server, sessions[i].SessionId, WTSUserName, &user, &bytes) && user) {
                if (user[0] != L'\0') ++count;
                free(user);
            }
        }
        free(sessions);
    }
    close(server);
    return count;
}
