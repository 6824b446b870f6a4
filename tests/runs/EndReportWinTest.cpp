// The end report window in this process: its OK button keeps its own id
// (9520), which outside tools may rely on, and is the default button, so
// that Enter closes the report as Esc does. The list view owns its image
// list (it does not share it) and is the only one to release it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "runs/EndReportIds.h"
#include "runs/EndReportWin.h"
#include "ReportWinTestUtil.h"
#include "runs/ScanRecords.h"
#include "ui/DialogState.h"
#include "ui/UiDriver.h"
#include "util/MainTextsTable.h"

namespace {

TEST(EndReportWin, OkKeepsItsIdAndIsTheDefaultSoEnterAndEscBothClose) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    cMvtScanObjectsData files;
    cMvtScanDriveData drives;
    RunStatistics stats;
    files.DIMFILES(0, 0, 1, 30, 0, 0);
    files.SETFILE(0, L"C:\\d\\a.mvt", 10, 1, 0, 0, 0);
    files.SETMSGID(0, txt::kOtherPassphrase);
    files.SETICON(0, static_cast<std::int32_t>(OutcomeIcon::AlreadyOrForeign));
    files.SETMSGEXTRA(0, L"C:\\d\\a.mvt");
    stats.entries = 1;
    stats.otherPassphrase = 1;
    stats.foreign = 1;

    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Esc");
        DialogState dialogs;
        EndReportDialog report{{&files, &drives, &stats, &testutil::MainTexts(), 2, false, false}, &dialogs};
        INT_PTR result = 0;
        std::thread gui([&] { result = ShowEndReportDialog(nullptr, report).ResultOr(IDABORT); });
        // The report fills its list before it takes input: a busy machine's
        // time for that.
        const HWND d = reportwin::WaitFilledReport({L"#32770", L"", GetCurrentProcessId()}, ui::Millis(30000));
        const bool filled = d != nullptr;
        EXPECT_TRUE(filled);
        std::optional<ui::HeldImageList> images;
        if (filled) {
            images.emplace(ui::FindControl(d, IDC_REPORT_LIST));
            EXPECT_TRUE(images->Held());
            EXPECT_TRUE(images->Alive());
            const HWND ok = GetDlgItem(d, 9520);
            EXPECT_NE(ok, nullptr);
            EXPECT_EQ(GetDlgItem(d, IDOK), nullptr);
            // Sent plainly, as DM_GETDEFID below: the report is pumping, and
            // Wine's hung-window test can refuse a bounded send to a thread
            // this young.
            wchar_t label[16] = {};
            GetWindowTextW(ok, label, 16);
            EXPECT_STREQ(label, L"OK");
            EXPECT_TRUE(IsWindowEnabled(ok));
            EXPECT_EQ(GetWindowLongW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            const LRESULT def = SendMessageW(d, DM_GETDEFID, 0, 0);
            EXPECT_EQ(HIWORD(def), DC_HASDEFID);
            EXPECT_EQ(LOWORD(def), 9520);
            // As a person presses the key, the list having the focus.
            PostMessageW(ui::FindControl(d, IDC_REPORT_LIST), WM_KEYDOWN, key, 0);
            EXPECT_TRUE(ui::WaitForWindowGone(d));
        }
        const auto open = [] {
            std::vector<HWND> reports;
            for (HWND w : ui::FindTopWindows({L"#32770", L"", GetCurrentProcessId(), false}))
                if (ui::FindControl(w, IDC_REPORT_LIST)) reports.push_back(w);
            return reports;
        };
        if (!ui::WaitUntil([&] { return open().empty(); }))
            for (HWND w : open()) PostMessageW(w, WM_CLOSE, 0, 0);
        gui.join();
        EXPECT_EQ(result, IDOK);
        if (images) {
            EXPECT_TRUE(images->Alive()) << "the image list was released twice";
        }
    }
}

}  // namespace
