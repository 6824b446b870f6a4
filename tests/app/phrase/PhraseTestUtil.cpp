/*
 * Builds the shared fixture for the passphrase tests: a data folder with a pattern-filled program
 * file and an mvt.phr holding kPhraseA on channel A and kPhraseC on channel C, a program bound to
 * that folder in English, and helpers that compute a phrase's check value and activate a channel
 * directly. CheckOf reuses one engine across calls, so DataFolder, ActivateDirect and the tests
 * compare check values from the same source.
 */
#include "PhraseTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/KeyBlock.h"
#include "engine/PhraseThreads.h"
#include "util/BoundProgram.h"

namespace phrasetest {

namespace {

Check BuiltInPadCheck(C_MVT_SC_ENGINE& engine) {
    Check pad{};
    EXPECT_EQ(engine.AllocateKeyMemory(), 1);
    EXPECT_EQ(engine.LoadPad(L"", pad.data()), 1);
    return pad;
}

}  // namespace

Check CheckOf(const std::wstring& phrase) {
    // Function-local statics: the engine gets its key memory and pad on the first call only.
    static C_MVT_SC_ENGINE engine;
    static const Check pad = BuiltInPadCheck(engine);
    (void)pad;
    Check check{};
    SetEnginePassphrase(engine, phrase);
    engine.ComputePassphraseCheck(check.data());
    return check;
}

DataFolder::DataFolder(std::size_t programBytes) {
    programFile = dir / L"mvt.exe";
    testutil::WriteBytes(programFile, testutil::PatternBytes(programBytes, 500));
    C_MVT_SC_ENGINE engine;
    const Check pad = BuiltInPadCheck(engine);
    C_MVT_PHRFILE phrases;
    phrases.SetPhraseFileName(PhraseFile());
    const Check a = CheckOf(kPhraseA), c = CheckOf(kPhraseC);
    std::copy(a.begin(), a.end(), phrases.GetPhraseCheckBuffer());
    EXPECT_EQ(phrases.CreatePhraseFile(pad.data(), 'A'), 0);
    // A is made active before C is stored, since changes need an active master channel.
    phrases.SetActiveSlot('A');
    EXPECT_EQ(phrases.StoreSlot('C', c.data()), 1);
}

std::unique_ptr<MainProgram> StartProgram(const DataFolder& folder) {
    // The built-in PAD and the folder's mvt.phr, no channel active yet.
    auto p = testutil::BindProgram(
        folder.dir.path, folder.programFile,
        [&](MainState& s) {
            // The stand-in program file is no program to run: its value is what counts.
            s.Paths.ProgramPath = folder.programFile;
            s.Paths.PadProgramPath = folder.dir / L"Tessivo.exe";
        },
        testutil::Activation{});
    p->Objects.Texts.SetCurrentLanguage(C_LANGUAGE::EnglishIndex());
    EXPECT_TRUE(p->State.AllocateWorkBuffer());
    return p;
}

bool ActivateDirect(MainProgram& program, const std::wstring& phrase) {
    MainObjects& o = program.Objects;
    const Check check = CheckOf(phrase);
    const int letter = o.PhraseFile.FindSlot(check.data());
    // 0 means no slot holds this check value, so the passphrase is unknown.
    if (letter == 0) return false;
    o.PhraseFile.SetActiveSlot(letter);
    std::wstring text = phrase;
    Check derived{};
    // Succeeds only if the engine's init returns 1 and derives the same check value the file
    // holds.
    return RunPhraseInit(o.Engine, text, nullptr, 0, derived.data()) == 1 && derived == check;
}

}  // namespace phrasetest
