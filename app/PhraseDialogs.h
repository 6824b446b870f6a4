// The decisions of the passphrase activation and management dialogs: the
// checks of a new passphrase, the texts of the channel list and boxes, the
// messages, the help by control and the program check values. Portable;
// the windows are in Activation_win.cpp and PassphraseManager_win.cpp.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Random.h"  // RandomPrintableText
#include "platform/Outcome.h"
#include "ui/DialogState.h"

class C_LANGUAGE;
class C_MVT_PHRFILE;
class C_MVT_SC_ENGINE;

// The pauses the dialogs make so that a person sees a change (a channel
// turning active, "* TIMEOUT *"). A benchmark sets them to 0.
struct PhraseWaits {
    int settleMs = 150;      // before the activated channel's box is checked
    int stepMs = 250;        // after a box or a list row changed
    int timeoutShowMs = 700; // how long "* TIMEOUT *" stays
    // Runs on the worker just before the activation reads the program file
    // for its check value: a test holds the read there.
    std::function<void()> beforeProgramRead = {};
    // Runs on the worker just before the activation computes the typed
    // passphrase's check value (step 1) and derives its key (step 2): a
    // test makes that step fail there.
    std::function<void(int step)> beforePhraseStep = {};
};

// The time-out of a dialog's passphrase fields, counted by a timer that
// ticks once a second: once more than count + 1 ticks have passed without
// a person's action, the next tick is due and the dialog wipes its fields.
// An action starts the count again, and the program's idle count too; what
// the dialog itself writes into its fields while it wipes them, or as it
// goes, is no action.
class FieldTimeout {
  public:
    FieldTimeout(DialogState& dialogs, int count) : dialogs_(dialogs), count_(count) {}
    void Action() {
        quiet_ = 0;
        if (!wiping_) dialogs_.ResetIdle();
    }
    // One tick: true when the time-out is due; the dialog wipes, then
    // calls Wiped.
    bool Tick() {
        if (quiet_ <= count_) {
            ++quiet_;
            return false;
        }
        wiping_ = true;
        return true;
    }
    void Wiped() {
        quiet_ = 0;
        wiping_ = false;
    }
    // The dialog goes: the wipe of its fields is no action either.
    void Closing() { wiping_ = true; }

  private:
    DialogState& dialogs_;
    int count_;
    int quiet_ = 0;
    bool wiping_ = false;
};

// The maker's web address in the start-up form of the activation dialog.
inline constexpr wchar_t kMakerWebAddress[] = L"www.quorl.example";

// A text with "##" filled by a blank and the number, as the length messages
// show it (" 6", " 64").
std::wstring CountMessage(const C_LANGUAGE& texts, int textId, int count);
// "Unexpected error in Phr.PhraseCheck()": text 235, " in ", the routine.
std::wstring UnexpectedErrorIn(const C_LANGUAGE& texts, std::wstring_view routine);
// A failed store or clear: the message with the channel, the passphrase
// file's path, "The file couldn't be saved.", parted by two carriage returns.
std::wstring PhraseFileFailure(const C_LANGUAGE& texts, int textId, int letter, const std::wstring& path);
// The text with "##" replaced by the channel letter.
std::wstring ChannelMessage(const C_LANGUAGE& texts, int textId, int letter);
// The one item of a passphrase field's menu: "Paste<Tab>Ctrl+V".
std::wstring PasteItemText(const C_LANGUAGE& texts);

//// The management dialog ////

enum class NewPhraseRefusal {
    None,
    Differ,    // the two entries differ: the fields keep their text
    TooShort,  // below the minimum length: the entry is cleared
    NonAnsi,   // a character above U+00FF: the entry is cleared
};
// In this order: a short text that also differs is reported as differing.
NewPhraseRefusal CheckNewPassphrase(std::wstring_view first, std::wstring_view second, int minLength);

struct ChannelRow {
    std::wstring channel;  // "A - Masterphrase", "C - Passphrase"
    std::wstring state;    // "occupied, active", "occupied", "free"
};
ChannelRow ChannelRowText(const C_LANGUAGE& texts, const C_MVT_PHRFILE& phrases, int letter);

// What selecting a channel's row offers.
struct ChannelChoice {
    bool deleteMode = false;
    bool enabled = false;  // button New/Delete
    int buttonText = 0;    // New (93) or Delete (47)
    int message = 0;       // label text, 0 for none
};
ChannelChoice ChooseChannel(const C_MVT_PHRFILE& phrases, int letter);

//// The activation dialog ////

// The state a channel box shows; the values are the button states
// (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE).
enum class ChannelBox { Free = 0, Active = 1, Used = 2 };
ChannelBox ChannelBoxFor(const C_MVT_PHRFILE& phrases, int letter);

// The help tip of a control: the passphrase texts for the channel part,
// the entry hint for the field, the toggle's tip, otherwise "no topic".
std::wstring ActivationHelpText(const C_LANGUAGE& texts, int controlId);
std::wstring ManagerHelpText(const C_LANGUAGE& texts, int controlId);

// The program check value: the program file's own, XOR the PAD program's
// when that file is present.
std::array<std::uint8_t, 8> CombineProgramCheck(std::span<const std::uint8_t, 8> programFile,
                                                std::span<const std::uint8_t, 8> padProgram, bool padProgramPresent);
// The files the program check value covers and the buffer they are read
// through.
struct ProgramCheckFiles {
    std::wstring programPath;
    std::wstring padProgramPath;  // empty: no PAD program
    std::span<std::uint8_t> workBuffer;
};
// The check values of the program file and of the PAD program, and the
// program check value that the about box shows.
struct ProgramCheckValues {
    std::array<std::uint8_t, 8> programFile{};
    std::array<std::uint8_t, 8> padProgram{};  // zero when the PAD program is absent
    bool padProgramPresent = false;
    std::array<std::uint8_t, 8> program{};
};
// Recomputes the values under the engine's active key: Failed with the path
// of a file whose value could not be computed (values keeps its old
// contents then).
platform::Outcome ComputeProgramCheckValues(const ProgramCheckFiles& files, C_MVT_SC_ENGINE& engine,
                                            ProgramCheckValues& values);
