/*
 * Builds the message, row and help texts of the passphrase dialogs, and decides what a channel's
 * state means for them. CheckNewPassphrase gives the first reason a new entry is refused.
 * ChannelRowText, ChooseChannel and ChannelBoxFor derive the shown state from the phrase file's
 * active and used slots, with the active channel taking precedence. ComputeProgramCheckValues
 * checksums the program file and, if present, the PAD program, and combines them with
 * CombineProgramCheck.
 */
#include "app/PhraseDialogs.h"

#include <initializer_list>

#include "app/ActivationIds.h"
#include "app/EngineEnds.h"
#include "app/MainTexts.h"
#include "app/PassphraseManagerIds.h"
#include "engine/CheckSum.h"
#include "engine/PhrFile.h"
#include "engine/PhraseThreads.h"
#include "engine/Random.h"
#include "platform/File.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"

std::wstring CountMessage(const C_LANGUAGE& texts, int textId, int count) {
    // The count goes in with a leading space: 8 becomes " 8".
    return FillPlaceholders(texts.GetText(textId), L" " + std::to_wstring(count));
}

std::wstring UnexpectedErrorIn(const C_LANGUAGE& texts, std::wstring_view routine) {
    // Routine "Pro.PhraseCheck" gives the error text followed by " in Pro.PhraseCheck()".
    return texts.GetText(txt::kUnexpectedError) + L" in " + std::wstring(routine) + L"()";
}

std::wstring ChannelMessage(const C_LANGUAGE& texts, int textId, int letter) {
    // The letter is inserted as one character: 67 becomes "C".
    return FillPlaceholders(texts.GetText(textId), std::wstring(1, static_cast<wchar_t>(letter)));
}

std::wstring PasteItemText(const C_LANGUAGE& texts) {
    // The tab separates the item text from its shortcut text.
    return texts.GetText(txt::kPaste) + L"\t" + texts.GetText(txt::kCtrlKey) + L"+V";
}

std::wstring PhraseFileFailure(const C_LANGUAGE& texts, int textId, int letter, const std::wstring& path) {
    // The paired carriage returns separate the channel message, the file path and the save-failure
    // text as paragraphs.
    return ChannelMessage(texts, textId, letter) + L"\r\r" + path + L"\r\r" + texts.GetText(txt::kFileSaveFailed);
}

NewPhraseRefusal CheckNewPassphrase(std::wstring_view first, std::wstring_view second, int minLength) {
    // A mismatch is reported first, even when the entry is also too short.
    if (first != second) return NewPhraseRefusal::Differ;
    // A negative minimum counts as 0, so no entry is then refused as too short.
    if (first.size() < static_cast<std::size_t>(minLength < 0 ? 0 : minLength)) return NewPhraseRefusal::TooShort;
    // The key block takes the Latin-1 form of the text: a character beyond
    // it would silently become another passphrase.
    if (HasNonAnsiText(first)) return NewPhraseRefusal::NonAnsi;
    return NewPhraseRefusal::None;
}

namespace {

// The channels named by PHR_SLOT_A and PHR_SLOT_B show the masterphrase label; every other letter
// shows the passphrase label.
bool IsMasterLetter(int letter) { return letter == C_MVT_PHRFILE::PHR_SLOT_A() || letter == C_MVT_PHRFILE::PHR_SLOT_B(); }
bool IsUsed(const C_MVT_PHRFILE& phrases, int letter) {
    return phrases.GetSlotState(letter) == C_MVT_PHRFILE::PHR_SLOT_USED();
}

std::wstring Joined(const C_LANGUAGE& texts, std::initializer_list<int> ids) {
    std::wstring out;
    for (const int id : ids) {
        // Paragraphs are joined with a blank line between them, with none before the first.
        if (!out.empty()) out += L"\r\r";
        out += texts.GetText(id);
    }
    return out;
}

}  // namespace

ChannelRow ChannelRowText(const C_LANGUAGE& texts, const C_MVT_PHRFILE& phrases, int letter) {
    ChannelRow row;
    row.channel = std::wstring(1, static_cast<wchar_t>(letter)) + L" - " +
                  texts.GetText(IsMasterLetter(letter) ? txt::kMasterphrase : txt::kPassphrase);
    // The active channel is listed as occupied-active even though it is also used.
    row.state = texts.GetText(phrases.GetActiveSlot() == letter ? txt::kOccupiedActive
                              : IsUsed(phrases, letter)         ? txt::kOccupied
                                                                : txt::kFree);
    return row;
}

ChannelChoice ChooseChannel(const C_MVT_PHRFILE& phrases, int letter) {
    ChannelChoice c;
    if (IsUsed(phrases, letter)) {
        c.deleteMode = true;
        c.buttonText = txt::kDelete;
        const bool active = phrases.GetActiveSlot() == letter;
        // A used channel offers Delete, but the active one stays disabled with the
        // fixed-masterphrase message.
        c.enabled = !active;
        if (active) c.message = txt::kActiveMasterphraseFixed;
    } else {
        c.buttonText = txt::kNew;
        c.enabled = true;
    }
    return c;
}

ChannelBox ChannelBoxFor(const C_MVT_PHRFILE& phrases, int letter) {
    if (phrases.GetActiveSlot() == letter) return ChannelBox::Active;
    return IsUsed(phrases, letter) ? ChannelBox::Used : ChannelBox::Free;
}

std::wstring ActivationHelpText(const C_LANGUAGE& texts, int controlId) {
    // The letter and box ranges assume the ids for A to H are consecutive.
    const bool channelPart = controlId == IDG_ACT_CHANNELS ||
                             (controlId >= IDT_ACT_LETTER_A && controlId <= IDT_ACT_LETTER_H) ||
                             (controlId >= IDX_ACT_BOX_A && controlId <= IDX_ACT_BOX_H);
    if (channelPart) return Joined(texts, {txt::kAboutPassphrases, txt::kPassphraseExample, txt::kPassphraseIsKey});
    if (controlId == IDE_ACT_PHRASE || controlId == IDT_ACT_PROMPT) return texts.GetText(txt::kEnterExistingPassphrase);
    if (controlId == IDB_ACT_SHOW) return texts.GetText(txt::kTipAbcButton);
    return texts.GetText(txt::kNoHelpTopic);
}

std::wstring ManagerHelpText(const C_LANGUAGE& texts, int controlId) {
    switch (controlId) {
        case IDC_MGR_CHANNELS:
            return Joined(texts, {txt::kAboutPassphrases, txt::kPassphraseExample, txt::kPassphraseIsKey});
        case IDE_MGR_PHRASE:
        case IDE_MGR_CONFIRM:
        case IDT_MGR_ENTER:
        case IDT_MGR_CONFIRM: return Joined(texts, {txt::kAboutPassphrases, txt::kPassphraseExample});
        case IDB_MGR_SHOW: return texts.GetText(txt::kTipAbcButton);
    }
    return texts.GetText(txt::kNoHelpTopic);
}

std::array<std::uint8_t, 8> CombineProgramCheck(std::span<const std::uint8_t, 8> programFile,
                                                std::span<const std::uint8_t, 8> padProgram, bool padProgramPresent) {
    std::array<std::uint8_t, 8> out{};
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(programFile[i] ^ (padProgramPresent ? padProgram[i] : 0));
    return out;
}

platform::Outcome ComputeProgramCheckValues(const ProgramCheckFiles& files, C_MVT_SC_ENGINE& engine,
                                            ProgramCheckValues& values) {
    std::array<std::uint8_t, 8> file{}, pad{};
    // A failing checksum returns at once and leaves values untouched; values is written only after
    // every checksum has succeeded.
    if (platform::Outcome r = engineends::CheckSum(engine, files.workBuffer, files.programPath, file.data()); !r.Ok())
        return r;
    // Tested now: the PAD program may have come or gone since start-up.
    const bool present = !files.padProgramPath.empty() && platform::FileExists(files.padProgramPath);
    if (present) {
        if (platform::Outcome r = engineends::CheckSum(engine, files.workBuffer, files.padProgramPath, pad.data());
            !r.Ok())
            return r;
    }
    values.programFile = file;
    values.padProgramPresent = present;
    values.padProgram = present ? pad : std::array<std::uint8_t, 8>{};
    values.program = CombineProgramCheck(file, pad, present);
    return platform::Outcome::Done();
}
