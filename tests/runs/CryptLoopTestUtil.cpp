/*
 * Implements the work-loop test harness and its trace. The constructor readies the engine,
 * settings and English texts and wires them into one CryptRun; Select builds the scan records for
 * one folder object on one drive from real files; Run calls the crypt loop. RunAndTrace runs the
 * harness and turns what the run left into text lines (statistics, per-entry marks, report text
 * and rows, then the folder's files) with the harness folder written as "<dir>". A test
 * constructs, selects, then runs, and must select again before another run to clear the figures.
 */
#include "CryptLoopTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/KeyBlock.h"
#include "platform/File.h"
#include "runs/EndReport.h"

namespace looptest {

bool Exists(const std::wstring& path) { return platform::FileExists(path); }

// Every call is recorded; textShown latches once the chosen text appears and is not reset here.
void RecordingView::SetText(int control, const std::wstring& text) {
    texts.emplace_back(control, text);
    if (!cancelAfterText.empty() && text == cancelAfterText) textShown = true;
}
void RecordingView::SetBar(int control, int percent) {
    bars.emplace_back(control, percent);
    // With no chosen text the bar is armed from the start; with the default cancelAtPercent of
    // 101, a bar of at most 100 percent never cancels.
    const bool armed = cancelAfterText.empty() || textShown;
    if (cancel && armed && control == cancelOnBar && percent >= cancelAtPercent) cancel->store(1);
}

Harness::Harness(const std::wstring& phrase) {
    // Each setup step is expected to return 1; a failure is recorded, but construction goes on.
    EXPECT_EQ(engine.AllocateKeyMemory(), 1);
    std::uint8_t check[8];
    EXPECT_EQ(engine.LoadPad(L"", check), 1);
    UsePhrase(phrase);
    ini.SetDefaults();
    texts.InitLanguages();
    texts.LoadBuiltinTexts();
    // One fixed language keeps report texts alike from run to run, so traces can be compared.
    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    run.engine = &engine;
    run.wipe = &wipe;
    // No free-space wipe unless a test on the scratch drive asks for one:
    // it must never fill the disk the tests run on.
    run.freeSpace = nullptr;
    // run holds pointers into this object, so a copied or moved harness would leave them pointing
    // at the original.
    run.settings = &ini;
    run.texts = &texts;
    run.files = &files;
    run.objects = &objects;
    run.drives = &drives;
    run.totals = &totals;
    run.stats = &stats;
    run.cancel = &cancel;
    run.idleSeconds = &idle;
}

// A dialog session shares the engine, wipe engine, settings and texts, but not the scan records.
void Harness::Bind(RunSession& s) {
    s.bound.engine = &engine;
    s.bound.wipe = &wipe;
    s.bound.settings = &ini;
    s.bound.texts = &texts;
}

void Harness::UsePhrase(const std::wstring& phrase) {
    std::uint8_t check[8];
    SetEnginePassphrase(engine, phrase);
    // The check bytes are filled and then left unused.
    engine.DerivePassphraseKey(check);
}

void Harness::Select(const std::vector<Item>& items, std::int64_t freeBytes, std::uint32_t cluster,
                     std::int32_t driveType, std::int32_t wipeMark, const std::wstring& root) {
    // All three record sets are reset, so each Select replaces the selection instead of adding to
    // it.
    objects.RESET();
    objects.DIMOBJECTS(0, 0, 1);
    objects.SETOBJECT(0, dir, 2, 0, 0, 0);
    drives.RESET();
    drives.DIMDRIVES(0, 0, 1);
    drives.SETDRIVE(0, root, L"NTFS", driveType, cluster, wipeMark, 0);
    drives.SETFREEBYTES(0, freeBytes);
    drives.SETFILECOUNT(0, static_cast<std::int32_t>(items.size()));
    files.RESET();
    const auto n = static_cast<std::int32_t>(items.size());
    std::int64_t total = 0;
    // Entries run from 0 to n - 1, matching the loop below.
    files.DIMFILES(0, n - 1, n, 0, 0, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        // Sizes are read from the disk at selection time, so the files must exist before Select;
        // their sum becomes totalBytes.
        platform::FileSize(items[i].path, size, err);
        total += static_cast<std::int64_t>(size);
        files.SETFILE(i, items[i].path, static_cast<std::int64_t>(size), items[i].kind, items[i].attributes, 0,
                      items[i].code);
    }
    // Only Select clears totals and statistics; Run does not.
    totals = {};
    totals.files = n;
    totals.totalBytes = total;
    stats = {};
}

int Harness::Run(int action) {
    ended = RunCryptLoop(run, action);
    // Only Ending::Failed gives 1; every other ending, a worker failure included, gives 0, so
    // tests needing more read ended.
    return ended.Is() == platform::Ending::Failed ? 1 : 0;
}

RunTrace RunAndTrace(Harness& h, int action, const std::wstring& folder) {
    RunTrace t;
    t.result = h.Run(action);
    const std::wstring listed = folder.empty() ? h.dir : folder;
    // Each occurrence of both folders becomes "<dir>", and the search goes on from where the
    // replacement starts; for example "C:\T\mvt_loop_1\a.txt" with dir "C:\T\mvt_loop_1" becomes
    // "<dir>\a.txt".
    const auto local = [&](std::wstring s) {
        for (const std::wstring& d : {h.dir, listed})
            for (std::size_t at = s.find(d); at != std::wstring::npos; at = s.find(d, at))
                s.replace(at, d.size(), L"<dir>");
        return s;
    };
    const RunStatistics& st = h.stats;
    std::wstring figures;
    // The figures go out in this fixed order, each followed by a blank; two traces compare only if
    // both use the same order.
    for (std::int64_t v :
         {std::int64_t{st.cryptErrors}, std::int64_t{st.corruptFiles}, std::int64_t{st.accessDenied},
          std::int64_t{st.deleteFailed}, std::int64_t{st.wipeFailed}, std::int64_t{st.overwrittenNotDeleted},
          std::int64_t{st.freeSpaceWipeFailed}, std::int64_t{st.noSpace}, std::int64_t{st.invalidExtension},
          std::int64_t{st.pathTooLong}, std::int64_t{st.notFound}, std::int64_t{st.targetExists},
          std::int64_t{st.otherVersion}, std::int64_t{st.otherPad}, std::int64_t{st.otherPassphrase},
          std::int64_t{st.systemFiles}, std::int64_t{st.hiddenFiles}, std::int64_t{st.readOnlyFiles},
          std::int64_t{st.excludedFiles}, std::int64_t{st.alreadyEncrypted}, std::int64_t{st.alreadyDecrypted},
          std::int64_t{st.systemFolders}, std::int64_t{st.excludedFolders}, std::int64_t{st.writeFailed},
          std::int64_t{st.hardLinked}, std::int64_t{st.plaintextLeft}, std::int64_t{st.entries},
          std::int64_t{st.alreadyDone}, std::int64_t{st.refused}, std::int64_t{st.failed}, std::int64_t{st.skipped},
          std::int64_t{st.foreign}, std::int64_t{st.done}, st.bytesDone, std::int64_t{st.fatal}})
        figures += std::to_wstring(v) + L" ";
    t.lines.push_back(L"statistics " + figures);
    for (std::int32_t i = h.files.P_LBOUND(); i <= h.files.P_UBOUND(); ++i)
        t.lines.push_back(L"entry " + std::to_wstring(i) + L": mark " + std::to_wstring(h.files.GETMARK(i)) +
                          L" icon " + std::to_wstring(h.files.GETICON(i)) + L" text " +
                          std::to_wstring(h.files.GETMSGID(i)) + L" processed " +
                          std::to_wstring(h.files.GETPROCESSED(i)) + L" " + local(h.files.GETMSGEXTRA(i)));
    ReportInput in;
    in.files = &h.files;
    in.drives = &h.drives;
    in.stats = &h.stats;
    in.texts = &h.texts;
    in.action = action;
    in.all = true;
    t.lines.push_back(L"report " + local(ReportTotalText(in)));
    for (const ReportRow& row : BuildReportRows(in))
        t.lines.push_back(L"row " + std::to_wstring(static_cast<int>(row.kind)) + L" " +
                          std::to_wstring(static_cast<int>(row.icon)) + L" " + local(row.text) + L" | " +
                          local(row.iconPath) + L" " + std::to_wstring(row.textColor) + L" " +
                          std::to_wstring(row.key.value_or(-999)));
    // The folder afterwards: names and sizes, and the bytes of plain files
    // (a target's bytes differ by its salt from run to run).
    std::vector<std::wstring> names;
    // The iterator's order is not specified, which is why the lines are sorted before they are
    // added.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(listed))) {
        const std::wstring name = entry.path().filename().wstring();
        std::wstring line = L"file " + name + L" " + std::to_wstring(entry.file_size());
        // The suffix check is case-sensitive; a ".mvt" target gets only its size, since its bytes
        // differ from run to run.
        if (name.size() < 4 || name.substr(name.size() - 4) != L".mvt") {
            std::uint32_t sum = 0;
            // The sum wraps in 32 bits, which is defined for unsigned values; bytes {1, 2} give 1
            // * 31 + 2 = 33.
            for (std::uint8_t b : ReadBytes(entry.path().wstring())) sum = sum * 31 + b;
            line += L" " + std::to_wstring(sum);
        }
        names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    t.lines.insert(t.lines.end(), names.begin(), names.end());
    return t;
}

}  // namespace looptest
