// Waiting for an end report as a person would use it: shown, its list
// filled and taking input.
#pragma once
#include <windows.h>

#include <functional>

#include "runs/EndReportIds.h"
#include "ui/UiDriver.h"

namespace reportwin {

// The first report among the windows the query finds, once its list takes
// input; null when none did within the time, or when `over` says that no
// report will come (the program ended).
inline HWND WaitFilledReport(const ui::WindowQuery& q, ui::Millis timeout, const std::function<bool()>& over = {}) {
    HWND found = nullptr;
    ui::WaitUntil(
        [&] {
            for (HWND w : ui::FindTopWindows(q)) {
                const HWND list = ui::FindControl(w, IDC_REPORT_LIST);
                if (list && IsWindowEnabled(list)) {
                    found = w;
                    return true;
                }
            }
            return over && over();
        },
        timeout);
    return found;
}

}  // namespace reportwin
