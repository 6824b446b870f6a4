// The main program as start-up binds it, over a folder of the test's: its
// paths, its data folder and every object bound to them. The test program
// links app.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MainProgram.h"
#include "app/MainState.h"
#include "engine/KeyBlock.h"
#include "platform/File.h"
#ifdef _WIN32
#include "app/MainStateWin.h"
#endif

namespace testutil {

// What a passed activation leaves: the engine's PAD (its check in the
// state, as start-up keeps it) and key, and mvt.phr loaded with a channel
// active.
struct Activation {
    bool padFromFile = false;  // the PAD file at the bound path, as start-up loads it; else the built-in PAD
    std::wstring passphrase;   // the engine's key; empty: none
    // Made active. With a passphrase its check must be stored there; where
    // the data folder has no mvt.phr, a new one holds it in this channel
    // (A or B, the channels a new file can hold).
    int channel = 0;
};

// An mvt.phr that the folder has must load against the PAD: a fault there
// fails the test rather than being written over.
inline void Activate(MainProgram& p, const Activation& a) {
    MainObjects& o = p.Objects;
    std::uint8_t* pad = p.State.PadCheckValue.data();
    ASSERT_EQ(o.Engine.AllocateKeyMemory(), 1);
    ASSERT_EQ(o.Engine.LoadPad(a.padFromFile ? p.State.Paths.PadPath : std::wstring(), pad), 1);
    std::uint8_t check[8]{};
    if (!a.passphrase.empty()) {
        SetEnginePassphrase(o.Engine, a.passphrase);
        o.Engine.DerivePassphraseKey(check);
    }
    if (platform::FileExists(o.PhraseFile.GetPhraseFileName())) {
        ASSERT_EQ(o.PhraseFile.LoadPhraseFile(pad), 0);
    } else if (!a.passphrase.empty() && a.channel) {
        std::copy(check, check + 8, o.PhraseFile.GetPhraseCheckBuffer());
        ASSERT_EQ(o.PhraseFile.CreatePhraseFile(pad, a.channel), 0);
    }
    if (!a.channel) return;
    if (!a.passphrase.empty()) {
        ASSERT_EQ(o.PhraseFile.FindSlot(check), a.channel);
    }
    o.PhraseFile.SetActiveSlot(a.channel);
}

// Paths from `programFile` beside fixed system folders, so that nothing
// depends on the machine; with no program file, from this test program's
// own file as start-up finds it. `beforeBinding` sets what the binding
// copies (the program drive, the USB mode). With `activation`, the bound
// program is activated as above.
inline std::unique_ptr<MainProgram> BindProgram(const std::wstring& dataFolder, const std::wstring& programFile = {},
                                                const std::function<void(MainState&)>& beforeBinding = {},
                                                const std::optional<Activation>& activation = {}) {
    auto p = std::make_unique<MainProgram>();
    MainState& s = p->State;
    if (programFile.empty()) {
#ifdef _WIN32
        FillMainPaths(s, nullptr);
#else
        ADD_FAILURE() << "only a Windows test program has a program file of its own";
#endif
    } else {
        PathSources src;
        src.programFile = programFile;
        src.windowsFolder = L"C:\\Windows";
        src.programFilesFolder = L"C:\\Program Files";
        src.appDataFolder = L"C:\\Users\\u\\AppData\\Roaming\\";
        s.Paths = BuildMainPaths(src);
    }
    SetDataFolder(s.Paths, dataFolder);
    if (beforeBinding) beforeBinding(s);
    BindMainProgram(*p);
    if (activation) Activate(*p, *activation);
    return p;
}

}  // namespace testutil
