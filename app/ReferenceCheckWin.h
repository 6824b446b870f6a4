// The reference check: the user types a check phrase, the engine derives
// a key state from it over the built-in default PAD (or the user's own,
// as the settings choose), and the keyed checksum of the program file and
// the PAD program is shown for comparison with published values. The
// user's PAD and key state are put back when the dialog closes.
#pragma once
#include <windows.h>

#include <functional>

struct MainProgram;
struct MainResources;

// Where tests step in: called on the dialog's thread once a checksum is
// shown, while the engine holds the check phrase's key.
struct ReferenceCheckProbe {
    std::function<void(HWND dialog)> calculated;
};

// The dialog's end value: 1 after a normal close, 0 when the program must
// end (EndRequested is then set), IDABORT after a fault. After a fault the
// user's PAD and key state are put back and the fault is reported; where
// that fails, EndRequested is set too. Either way no caller goes on with
// other keys than the user's. The fixed font of resources shows the figures.
INT_PTR ShowReferenceCheck(HWND owner, MainProgram& program, const MainResources& resources,
                           const ReferenceCheckProbe* probe = nullptr);
