#include <windows.h>
#include <shlobj.h>

#include "app/MainStateWin.h"
#include "app/ShortcutsRefresh.h"
#include "app/ShortcutsRefreshWin.h"
#include "platform/File.h"
#include "platform/WorkerThread.h"
#include "settings/FileInfo.h"
#include "settings/IniData.h"

platform::Result<bool> RunShortcutsRefresh(HWND, MainPaths& paths, const C_MVT_INI_DATA& settings,
                                           const cFileInfo& files, int redrawWaitMs) {
    const ShortcutsWanted want{settings.I_DESKTOPLINK() == 1, settings.I_SENDTOLINK() == 1, settings.I_LINKLABEL()};
    ShortcutsPlan plan;
    // Not a window: the caller's window is busy (MainBusy) while this runs,
    // and the worker touches no window and no state but its plan.
    const platform::WorkerOutcome out = platform::RunWorkerAndPump([&] {
        plan = PlanShortcutsRefresh(want, paths, files.FileExists(paths.DesktopLinkPath),
                                    files.FileExists(paths.SendToLinkPath));
        for (const std::wstring& link : plan.remove) {
            std::uint32_t ignored = 0;
            platform::RemoveFile(link, ignored);
        }
        for (const std::wstring& link : plan.write)
            files.CreateShortcut(link, paths.ProgramPath, L"", L"", SW_SHOWNORMAL, L"", L"", 0);
        // The desktop keeps drawing a removed link until the shell is told.
        if (plan.desktopRemoved) SHChangeNotify(SHCNE_ASSOCCHANGED, 0x2000, nullptr, nullptr);
    });
    if (!out.Finished()) return platform::ToOutcome(out);
    paths.DesktopLinkPath = plan.desktopLink;
    paths.SendToLinkPath = plan.sendToLink;
    // The shell redraws the desktop while the window answers.
    if (plan.changed) PauseWithMessages(redrawWaitMs);
    return {platform::Outcome::Done(), plan.changed};
}
