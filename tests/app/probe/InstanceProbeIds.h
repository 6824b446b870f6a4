// Controls of the instance probe: the main window's single-instance
// controls (platform/SingleInstanceIds.h) and one visible label that shows
// what the probe received.
#pragma once

#include "platform/SingleInstanceIds.h"

#define IDD_INSTANCE_PROBE 100
#define IDT_PROBE_RECEIVED 1500  // "handed over: <text>" or "direct: <text>"

#define IDM_PROBE_SHOW 41000     // the tray menu's "Open"

// Exit codes.
#define PROBE_EXIT_FIRST 0       // ran as the first instance and ended
#define PROBE_EXIT_HANDED 10     // found the first instance and handed over
#define PROBE_EXIT_FAILED 3      // the mutex could not be created
#define PROBE_EXIT_PATHS 20      // wrote its paths
