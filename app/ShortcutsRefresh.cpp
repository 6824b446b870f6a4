/*
 * Plans the shortcut refresh without touching disk. It builds the link paths of the wanted name,
 * removes an existing link that is unwanted or renamed, and writes every wanted link again.
 */
#include "app/ShortcutsRefresh.h"

#include "app/MainState.h"
#include "platform/Path.h"

ShortcutsPlan PlanShortcutsRefresh(const ShortcutsWanted& want, const MainPaths& paths, bool desktopLinkExists,
                                   bool sendToLinkExists) {
    MainPaths next = paths;
    BuildLinkPaths(next, want.label);
    ShortcutsPlan plan;
    plan.desktopLink = next.DesktopLinkPath;
    plan.sendToLink = next.SendToLinkPath;
    // Names are compared in lower case, so a link renamed from a.lnk to A.lnk is kept, while a
    // rename to b.lnk removes it. A link that does not exist or has no path is never removed.
    const auto stale = [](bool wanted, const std::wstring& newLink, const std::wstring& current, bool exists) {
        return exists && !current.empty() && (!wanted || LowerPath(newLink) != LowerPath(current));
    };
    if (stale(want.desktop, plan.desktopLink, paths.DesktopLinkPath, desktopLinkExists)) {
        plan.remove.push_back(paths.DesktopLinkPath);
        plan.desktopRemoved = plan.changed = true;
    }
    if (stale(want.sendTo, plan.sendToLink, paths.SendToLinkPath, sendToLinkExists)) {
        plan.remove.push_back(paths.SendToLinkPath);
        plan.changed = true;
    }
    if (want.desktop) plan.write.push_back(plan.desktopLink);
    if (want.sendTo) plan.write.push_back(plan.sendToLink);
    if (!plan.write.empty()) plan.changed = true;
    return plan;
}
