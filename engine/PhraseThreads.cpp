/*
 * Runs the passphrase check and the key derivation on the calling thread, and provides the
 * passphrase wipe and the test for code units above U+00FF. Each Run hands the text to the engine,
 * wipes it where required, then asks the engine for the check value. result_ is 1 only when the
 * engine answers 1. RunPhraseCheck and RunPhraseInit set a thread object up and run it to its end.
 */
#include "engine/PhraseThreads.h"

#include <cstring>

#include "engine/KeyBlock.h"
#include "engine/Random.h"
#include "engine/ScEngine.h"

void phraseCheck_class::Run() {
    result_ = 0;
    SetEnginePassphrase(engine_, phrase_);
    // The text is wiped right after the engine is given it, before the long computation, and only
    // when the flag is 1.
    if (delPhr_ == 1) WipePassphrase(phrase_);
    result_ = engine_.ComputePassphraseCheck(hash_) == 1 ? 1 : 0;
}

void phraseInit_class::Run() {
    result_ = 0;
    SetEnginePassphrase(engine_, phrase_);
    WipePassphrase(phrase_);
    result_ = engine_.DerivePassphraseKey(hash_) == 1 ? 1 : 0;
}

int RunPhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND__* dialog, int view,
                   std::uint8_t hash[8], int overwrite) {
    phraseCheck_class thread(engine, passphraseString);
    thread.P_DLG(dialog);
    thread.P_DLGVIEW(view);
    thread.P_HASH(hash);
    // Only an overwrite value of 1 sets the flag; any other value keeps the text.
    thread.P_DELPHR(overwrite);
    thread.Run();
    return thread.P_RESULT();
}

int RunPhraseInit(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND__* dialog, int view,
                  std::uint8_t hash[8]) {
    phraseInit_class thread(engine, passphraseString);
    thread.P_DLG(dialog);
    thread.P_DLGVIEW(view);
    thread.P_HASH(hash);
    thread.Run();
    return thread.P_RESULT();
}

void WipePassphrase(std::wstring& passphraseString) {
    // A generator of the calling thread's own, seeded here as always.
    RandomGenerator random;
    random.SeedRandomFromClock();
    // Element by element into the string's own buffer: an assignment of a
    // new string could leave the old buffer behind, unwiped.
    for (wchar_t& c : passphraseString) c = static_cast<wchar_t>(random.RandomInRange(1, 65534));
}

int HasNonAnsiText(const void* text, std::ptrdiff_t length, int elementSize) {
    if (!text || elementSize != 2 || length <= 0) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(text);
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        std::uint16_t unit;
        // memcpy reads each unit in native byte order with no alignment needed: U+00E9 passes,
        // while U+20AC returns 1.
        std::memcpy(&unit, bytes + 2 * i, 2);
        if (unit > 0xFF) return 1;
    }
    return 0;
}

int HasNonAnsiText(std::wstring_view text) {
    // The cast to uint32 counts a negative wchar_t as above U+00FF.
    for (const wchar_t c : text)
        if (static_cast<std::uint32_t>(c) > 0xFF) return 1;
    return 0;
}
