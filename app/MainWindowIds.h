// The main window's template, its controls and timers, and the main
// program's icons. Included by MainWindow.rc, MainIcons.rc and the code.
#pragma once
#include "platform/SingleInstanceIds.h"

#define IDD_MAIN_WINDOW 9750

// Icon groups of the program file; the runs' dialogs load 905 and 906 by number.
#define IDI_MVT_PROGRAM 500
#define IDI_MVT_PICTURE 904
#define IDI_MVT_RUN 905
#define IDI_MVT_PROGRESS 906

#define IDC_MAIN_GROUP 1001
#define IDB_MAIN_ACTIVATE 1020
#define IDB_MAIN_MANAGE 1021
#define IDB_MAIN_CRYPT_FILE 1022
#define IDB_MAIN_CRYPT_FOLDER 1023
#define IDB_MAIN_FAVORITES 1024
#define IDT_MAIN_VERSION 1120
#define IDT_MAIN_CHANNEL CTL_CHANNEL_LINE
#define IDT_MAIN_PAD 1122
#define IDT_MAIN_DRAGDROP 1123
#define IDT_MAIN_TIMER 1124
#define IDI_MAIN_PICTURE 1127
#define IDC_MAIN_LINE 1128
#define IDB_MAIN_PAD_INFO 1129

#define TIMER_MAIN_PROGRAM 1100
#define TIMER_MAIN_STATUS 1101
#define TIMER_MAIN_START 1102
