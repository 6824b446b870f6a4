// Passphrase check and key derivation, as two thread classes. Deriving from
// a passphrase takes hundreds of thousands of table reads, so the dialogs
// never run it on the GUI thread: they call the launchers of
// ui/PhraseThreadsWin.h, which run a thread class on a worker while the
// caller's windows keep answering. The engine knows no windows and pumps
// no messages: it offers the plain run, for a caller that is a worker
// already (init's run) and for the tests.
//
// The threads read the program's passphrase text (the program passes its
// PassphraseString in) and overwrite it with random characters after use,
// in its own buffer, so that no copy of the passphrase stays behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class C_MVT_SC_ENGINE;
struct HWND__;  // the type windows.h names HWND

// What both thread classes are set with and hand back.
class PhraseThread {
  public:
    PhraseThread(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString) : engine_(engine), phrase_(passphraseString) {}

    void P_DLG(HWND__* dialog) { dialog_ = dialog; }  // stored only
    void P_DLGVIEW(int view) { view_ = view == 1 ? 1 : 0; }
    void P_HASH(std::uint8_t* hash) { hash_ = hash; }  // receives 8 bytes
    int P_RESULT() const { return result_; }

  protected:
    C_MVT_SC_ENGINE& engine_;
    std::wstring& phrase_;
    HWND__* dialog_ = nullptr;
    int view_ = 0;
    std::uint8_t* hash_ = nullptr;
    int result_ = 0;
};

// Computes the passphrase check value of the text without touching the
// engine's key state.
class phraseCheck_class : public PhraseThread {
  public:
    using PhraseThread::PhraseThread;
    void P_DELPHR(int overwrite) { delPhr_ = overwrite == 1 ? 1 : 0; }

    void Run();  // the thread method

  private:
    int delPhr_ = 0;
};

// Derives the engine's key state from the text and returns the same check
// value; always overwrites the text.
class phraseInit_class : public PhraseThread {
  public:
    using PhraseThread::PhraseThread;

    void Run();
};

// Run the thread class to its end on the calling thread; 1 when the check
// value (and for RunPhraseInit the key state) was computed, else 0.
// Without an overwrite flag the check thread overwrites the text.
int RunPhraseCheck(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND__* dialog, int view,
                   std::uint8_t hash[8], int overwrite = 1);
int RunPhraseInit(C_MVT_SC_ENGINE& engine, std::wstring& passphraseString, HWND__* dialog, int view,
                  std::uint8_t hash[8]);

// Reseeds the generator from the clock and overwrites every code unit of
// the text, in place, with a random code 1..65534; the length stays.
void WipePassphrase(std::wstring& passphraseString);

// 1 when one of the first length UTF-16 code units at text is above
// U+00FF; 0 otherwise, and 0 unless elementSize is 2 and length positive.
int HasNonAnsiText(const void* text, std::ptrdiff_t length, int elementSize);
// The same for a text of the program's own strings.
int HasNonAnsiText(std::wstring_view text);
