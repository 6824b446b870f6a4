// The licence-agreement viewer (the agreement text of the current
// language, read-only) and the about box (version, engine, and on request
// the version figures and the check values of the PAD and the program).
#pragma once
#include <windows.h>

#include "app/InfoTexts.h"

struct MainProgram;
struct MainResources;

// 0 after Esc or a close, IDABORT after a fault.
INT_PTR ShowLicenseAgreement(HWND owner, MainProgram& program, const MainResources& resources);
// programCheck: the program check value of the last activation.
INT_PTR ShowAboutDialog(HWND owner, MainProgram& program, const MainResources& resources,
                        const CheckValue& programCheck);
