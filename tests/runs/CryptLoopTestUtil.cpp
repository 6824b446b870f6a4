#include "CryptLoopTestUtil.h"

#include <gtest/gtest.h>

#include "engine/KeyBlock.h"
#include "platform/File.h"

namespace looptest {

bool Exists(const std::wstring& path) { return platform::FileExists(path); }

void RecordingView::SetText(int control, const std::wstring& text) { texts.emplace_back(control, text); }
void RecordingView::SetBar(int control, int percent) {
    bars.emplace_back(control, percent);
    if (cancel && control == cancelOnBar && percent >= cancelAtPercent) cancel->store(1);
}

Harness::Harness(const std::wstring& phrase) {
    EXPECT_EQ(engine.AllocateKeyMemory(), 1);
    std::uint8_t check[8];
    EXPECT_EQ(engine.LoadPad(L"", check), 1);
    UsePhrase(phrase);
    ini.SetDefaults();
    texts.InitLanguages();
    texts.LoadBuiltinTexts();
    texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    run.engine = &engine;
    run.wipe = &wipe;
    // No free-space wipe unless a test on the scratch drive asks for one:
    // it must never fill the disk the tests run on.
    run.freeSpace = nullptr;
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

void Harness::Bind(RunSession& s) {
    s.bound.engine = &engine;
    s.bound.wipe = &wipe;
    s.bound.settings = &ini;
    s.bound.texts = &texts;
}

void Harness::UsePhrase(const std::wstring& phrase) {
    std::uint8_t check[8];
    SetEnginePassphrase(engine, phrase);
    engine.DerivePassphraseKey(check);
}

void Harness::Select(const std::vector<Item>& items, std::int64_t freeBytes, std::uint32_t cluster,
                     std::int32_t driveType, std::int32_t wipeMark, const std::wstring& root) {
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
    files.DIMFILES(0, n - 1, n, 0, 0, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        platform::FileSize(items[i].path, size, err);
        total += static_cast<std::int64_t>(size);
        files.SETFILE(i, items[i].path, static_cast<std::int64_t>(size), items[i].kind, items[i].attributes, 0,
                      items[i].code);
    }
    totals = {};
    totals.files = n;
    totals.totalBytes = total;
    stats = {};
}

int Harness::Run(int action) { return RunCryptLoop(run, action); }

}  // namespace looptest
