// Control ids of the probe program, shared with the tests that drive it.
#pragma once

#define IDD_PROBE 100
#define IDT_PROBE_FOLDER 101
#define IDE_PROBE_NAME 102
#define IDX_PROBE_AGREE 103
#define IDC_PROBE_MODE 104
#define IDL_PROBE_FILES 105
#define IDB_PROBE_ASK 106
#define IDT_PROBE_ANSWER 107

// The probe's exit code: 100 when the box is ticked, plus 10 times the chosen
// mode, plus the number of ticked files.
#define PROBE_EXIT_AGREE 100
#define PROBE_EXIT_MODE 10
