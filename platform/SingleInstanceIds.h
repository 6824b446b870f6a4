// Control and message numbers of the main program's single-instance scheme:
// the hidden controls of its main window that a second start reads or
// writes, and the private messages between two instances. Included by the
// code and by the resource scripts of every window that carries them.
#pragma once

#define CTL_INSTANCE_NAME 1000   // label holding the mutex name
#define CTL_HANDOVER_TEXT 1010   // label that receives a handed-over text
#define CTL_READY 1011           // check box: the window has finished its start
#define CTL_HANDOVER_BUSY 1012   // check box: a handed-in text is being processed
#define CTL_WINDOW_SHOWN 1013    // check box: the window is shown, not in the tray
#define CTL_CHANNEL_LINE 1121    // label with the active channel

#define MSG_EXIT_REQUEST 2019
#define MSG_SHOW_FROM_TRAY 2020
#define MSG_HANDOVER 2021
#define MSG_RUN_HANDOVER 2023    // posted by the main window to itself
