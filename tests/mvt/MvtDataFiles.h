// Data folders for the main program: the default PAD, a passphrase file
// with channel A (master) and C, and a settings file. Shared by the tests
// and the start-up benchmark, so it reports failures as a value.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/EngineTestAccess.h"
#include "engine/KeyBlock.h"
#include "engine/PhrFile.h"
#include "engine/ScEngineConst.h"
#include "util/TestFiles.h"

namespace mvttest {

inline constexpr wchar_t kPhraseA[] = L"correct horse";   // master channel A
inline constexpr wchar_t kPhraseC[] = L"battery staple";  // plain channel C

using testutil::Bytes;
using testutil::ReadBytes;
using testutil::WriteBytes;

// The default PAD's bytes and its check value, made once.
struct DefaultPad {
    Bytes bytes;
    std::uint8_t check[8]{};
};
inline const DefaultPad& TheDefaultPad() {
    static const DefaultPad pad = [] {
        DefaultPad p;
        C_MVT_SC_ENGINE e;
        e.AllocateKeyMemory();
        e.LoadPad(L"", p.check);
        const auto tables = EngineTestAccess::KeyTables(e);
        p.bytes.assign(tables.begin(), tables.begin() + C_MVT_SC_ENGINE_CONST::GetPadSize());
        return p;
    }();
    return pad;
}

inline void PhraseCheckOf(const std::wstring& phrase, std::uint8_t check[8]) {
    static C_MVT_SC_ENGINE e;
    static bool ready = false;
    if (!ready) {
        std::uint8_t pad[8];
        e.AllocateKeyMemory();
        e.LoadPad(L"", pad);
        ready = true;
    }
    SetEnginePassphrase(e, phrase);
    e.DerivePassphraseKey(check);
}

// A settings file: UTF-16LE with a mark, the section line, then the lines.
inline bool WriteIni(const std::wstring& folder, const std::wstring& lines) {
    const std::wstring text = L"\xFEFF[Morvantide]\r\n" + lines;
    Bytes b;
    for (wchar_t ch : text) {
        b.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        b.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    return WriteBytes(folder + L"\\mvt.ini", b);
}

// English, no splash, then the lines given (later lines win).
inline bool WriteMvtDataFiles(const std::wstring& folder, const std::wstring& iniLines, bool channelC = true) {
    if (!WriteBytes(folder + L"\\PAD", TheDefaultPad().bytes)) return false;
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(folder + L"\\mvt.phr");
    std::uint8_t padCheck[8];
    std::memcpy(padCheck, TheDefaultPad().check, 8);
    if (phr.CreatePhraseFile(padCheck, C_MVT_PHRFILE::PHR_SLOT_A()) != 0) return false;
    phr.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_A());
    std::uint8_t check[8];
    PhraseCheckOf(kPhraseA, check);
    if (phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_A(), check) != 1) return false;
    if (channelC) {
        PhraseCheckOf(kPhraseC, check);
        if (phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_C(), check) != 1) return false;
    }
    return WriteIni(folder, L"Language=1\r\nViewSplash=0\r\n" + iniLines);
}

}  // namespace mvttest
