// The reference check: the user types a check phrase, the engine derives
// a key state from it over the built-in default PAD (or the user's own,
// as the settings choose), and the keyed checksum of the program file and
// the PAD program is shown for comparison with published values. The
// user's PAD and key state are put back when the dialog closes.
#pragma once
#include <windows.h>

struct MainProgram;
struct MainResources;

// The dialog's end value, which callers ignore: 1 after a normal close, 0
// when the program must end (EndRequested is then set), IDABORT after a
// fault. The fixed font of resources shows the figures.
INT_PTR ShowReferenceCheck(HWND owner, MainProgram& program, const MainResources& resources);
