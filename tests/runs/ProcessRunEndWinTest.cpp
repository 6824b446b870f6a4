// How a run under the real progress dialog, in this process, ends for its
// user: a work loop whose worker throws or never starts is told as an
// unexpected error, never as done, and every file is still there in one
// form or the other; a run that ends shows the position and the name it
// reached.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CryptLoopTestUtil.h"
#include "app/HandOverWin.h"
#include "platform/File.h"
#include "runs/ProgressDialogIds.h"
#include "ui/UiDriver.h"

using namespace looptest;

namespace {

constexpr ui::Millis kRunTimeout{60000};

// A selection of small files, run through the dialog with Encrypt pressed
// by the user; every message it shows meanwhile is read, handed to
// onMessage while it shows, and answered with OK. The texts of those
// messages, in order.
std::vector<std::wstring> EncryptThroughTheDialog(MainState& state, const std::vector<std::wstring>& files,
                                                  const std::function<void(HWND dialog, const std::wstring&)>&
                                                      onMessage = {}) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    std::wstring selection;
    for (const std::wstring& f : files) selection += (selection.empty() ? L"\"" : L" \"") + f + L"\"";
    state.Run.SetParameterText(selection, RunOrigin::Direct);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        // What the run did shows in its windows and files.
        platform::Ignore(ProcessHandedInPath(state, nullptr));
        done = true;
    });
    HWND d = nullptr;
    const bool waiting = ui::WaitUntil([&] {
        d = ui::FindTopWindow({L"#32770", L"Morvantide", GetCurrentProcessId()});
        return d && ui::FindControl(d, IDB_RUN_ENCRYPT) && IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT));
    });
    EXPECT_TRUE(waiting);
    if (waiting) {
        EXPECT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    }
    std::vector<std::wstring> texts;
    std::set<HWND> answered;
    const bool ended = ui::WaitUntil(
        [&] {
            for (HWND w : ui::FindDialogs(GetCurrentProcessId())) {
                if (w == d || answered.count(w)) continue;
                const auto box = ui::ReadMessageBox(w);
                if (!box) continue;
                answered.insert(w);
                texts.push_back(box->text);
                if (onMessage) onMessage(d, box->text);
                ui::ClickById(w, IDOK);
            }
            return done.load();
        },
        kRunTimeout);
    EXPECT_TRUE(ended);
    if (!ended)
        for (HWND w : ui::FindDialogs(GetCurrentProcessId())) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    gui.join();
    return texts;
}

bool AnyHas(const std::vector<std::wstring>& texts, const std::wstring& part) {
    for (const std::wstring& t : texts)
        if (t.find(part) != std::wstring::npos) return true;
    return false;
}

// The file's data is there: as the file itself, or in its encryption,
// which decrypts to it.
void ExpectKept(Harness& h, const std::wstring& file, const Bytes& data) {
    SCOPED_TRACE(file);
    if (Exists(file)) {
        EXPECT_EQ(ReadBytes(file), data);
        return;
    }
    ASSERT_TRUE(Exists(file + L".mvt"));
    h.ini.I_KILLAFTERDECRYPTFILE(0);
    h.Select({{file + L".mvt"}});
    EXPECT_EQ(h.Run(2), 0);
    EXPECT_EQ(ReadBytes(file), data);
}

// The worker of the work loop throws half-way (the deletion of the second
// source faults on the loop's own thread), or never starts.
TEST(ProcessRunEnd, AFailedWorkerIsToldAsAnUnexpectedErrorAndLosesNothing) {
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "throws half-way" : "never starts");
        Harness h;
        const std::vector<std::wstring> files{h.dir + L"\\a.txt", h.dir + L"\\b.txt"};
        std::vector<Bytes> data;
        for (std::size_t k = 0; k < files.size(); ++k) {
            data.push_back(PatternBytes(100, static_cast<std::uint32_t>(k + 1)));
            WriteBytes(files[k], data.back());
        }
        h.ini.I_VIEWSTATUSMB(0);
        h.ini.I_VIEWMSGREADY(1);
        h.ini.I_KILLAFTERENCRYPTFILE(1);
        h.ini.I_WIPEAFTERENCRYPTFILEPASS(0);
        MainState state;
        h.Bind(state.Run);
        int removals = 0;
        bool ran = false;
        state.Run.bound.cryptWorker = [&](CryptRun& run, const std::function<void()>& loop) {
            if (!starts) return platform::WorkerOutcome{platform::WorkerEnd::NotStarted, ERROR_NOT_ENOUGH_MEMORY};
            run.flushWorkers = 0;
            run.removeFile = [&](const std::wstring& path) -> bool {
                if (++removals == 2) throw std::runtime_error("removal");
                std::uint32_t err = 0;
                return platform::RemoveFile(path, err);
            };
            ran = true;
            return platform::RunWorkerAndPump(loop);
        };
        const std::vector<std::wstring> texts = EncryptThroughTheDialog(state, files);
        EXPECT_TRUE(AnyHas(texts, L"Unexpected error"));
        EXPECT_FALSE(AnyHas(texts, L"Data encrypted."));
        EXPECT_EQ(ran, starts);
        if (starts) {
            EXPECT_EQ(removals, 2);
            EXPECT_FALSE(Exists(files[0]));  // done before the fault
        }
        for (std::size_t k = 0; k < files.size(); ++k) ExpectKept(h, files[k], data[k]);
    }
}

// The display keeps up only every 0.15 s: a run of three small files ends
// on the last one, under its message, not on the first.
TEST(ProcessRunEnd, ARunOfSmallFilesEndsShowingTheLastPositionAndName) {
    Harness h;
    const std::vector<std::wstring> files{h.dir + L"\\a.txt", h.dir + L"\\b.txt", h.dir + L"\\c.txt"};
    for (const std::wstring& f : files) WriteBytes(f, PatternBytes(100, 1));
    h.ini.I_VIEWSTATUSMB(0);
    h.ini.I_VIEWMSGREADY(1);
    h.ini.I_KILLAFTERENCRYPTFILE(0);
    MainState state;
    h.Bind(state.Run);
    std::wstring counter, name;
    const std::vector<std::wstring> texts = EncryptThroughTheDialog(state, files, [&](HWND d, const std::wstring& t) {
        if (t.find(L"Data encrypted.") == std::wstring::npos) return;
        counter = ui::GetText(ui::FindControl(d, IDT_RUN_COUNTER)).value_or(L"");
        name = ui::GetText(ui::FindControl(d, IDT_RUN_NAME)).value_or(L"");
    });
    EXPECT_TRUE(AnyHas(texts, L"Data encrypted."));
    EXPECT_EQ(counter, L"3 / 3");
    EXPECT_EQ(name, L"c.txt");
    for (const std::wstring& f : files) EXPECT_TRUE(Exists(f + L".mvt"));
}

}  // namespace
