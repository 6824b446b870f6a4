// The passphrase entry fields of the activation and management dialogs and
// of init's first passphrase.
// Nothing typed leaves a field: its own context menu gives way to one
// "Paste" item, copy, cut, clear and undo are refused (undo would bring a
// wiped text back), and the clipboard is wiped once a paste has arrived.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

// The command of the field's one menu item.
inline constexpr UINT kPassphrasePasteCommand = 384;

// What a field's procedure reaches of its dialog. The dialog owns it; it
// outlives the field.
struct PassphraseEditHost {
    std::wstring pasteItem;            // the menu item's text in the program's language
    std::function<void()> userAction;  // the dialog clears its idle counts
    bool pasted = false;               // a paste runs; cleared once the clipboard is wiped
};

// Hooks the field (ui/ControlHookWin.h) with the rules above, once; the
// field gets its own procedure back when it is destroyed.
void SubclassPassphraseEdit(HWND field, PassphraseEditHost& host);

// Destroys the field and creates it again, empty, in the same place with the
// same styles, font, limit and password character, subclassed again: a new
// field also has no undo buffer. Returns the new field.
HWND RecreatePassphraseEdit(HWND dialog, int id, PassphraseEditHost& host, int limit);

// The field's text in a string of exactly its length (the caller wipes it).
std::wstring ReadPassphraseField(HWND field);
// Overwrites the field with `length` random printable characters, then
// empties it.
void WipePassphraseField(HWND field, int length);
// '*' when masked, else the text shows in clear.
void SetPassphraseFieldMasked(HWND field, bool masked);

// After a paste: the clipboard's text is replaced by random printable
// characters of the same length, then the clipboard is emptied.
void WipeClipboardText(HWND owner);
