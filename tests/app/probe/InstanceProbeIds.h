// Controls of the instance probe: the main window's single-instance
// controls (ids fixed by the scheme) and one visible label that shows what
// the probe received.
#pragma once

#define IDD_INSTANCE_PROBE 100
#define IDT_PROBE_NAME 1000      // CTL_INSTANCE_NAME
#define IDT_PROBE_HANDOVER 1010  // CTL_HANDOVER_TEXT
#define IDX_PROBE_READY 1011     // CTL_READY
#define IDX_PROBE_BUSY 1012      // CTL_HANDOVER_BUSY
#define IDX_PROBE_SHOWN 1013     // CTL_WINDOW_SHOWN
#define IDT_PROBE_CHANNEL 1121   // the channel line
#define IDT_PROBE_RECEIVED 1500  // "handed over: <text>" or "direct: <text>"

#define IDM_PROBE_SHOW 41000     // the tray menu's "Open"

// Exit codes.
#define PROBE_EXIT_FIRST 0       // ran as the first instance and ended
#define PROBE_EXIT_HANDED 10     // found the first instance and handed over
#define PROBE_EXIT_FAILED 3      // the mutex could not be created
#define PROBE_EXIT_PATHS 20      // wrote its paths
